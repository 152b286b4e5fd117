/*
 * Brings a newly wired control's observers up to date by calling them directly instead of through
 * the control, so listeners registered earlier hear nothing. A null listener skips only the
 * listener's half.
 */
#include "AddListenerAndUpdate.h"

namespace kvl
{
namespace
{
void callIfSet (const std::function<void()>& callback)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (callback != nullptr)
        callback();
}
} // namespace

void addListenerAndUpdate (juce::Slider& slider, juce::Slider::Listener* listener)
{
    if (listener != nullptr)
    {
        slider.addListener (listener);
        listener->sliderValueChanged (&slider);
    }

    callIfSet (slider.onValueChange);
}

void addListenerAndUpdate (juce::Button& button, juce::Button::Listener* listener)
{
    if (listener != nullptr)
    {
        button.addListener (listener);
        // Runs without any click, so a listener that acts on clicks acts once at registration.
        listener->buttonClicked (&button);
        listener->buttonStateChanged (&button);
    }

    callIfSet (button.onClick);
    callIfSet (button.onStateChange);
}

void addListenerAndUpdate (juce::ComboBox& comboBox, juce::ComboBox::Listener* listener)
{
    if (listener != nullptr)
    {
        comboBox.addListener (listener);
        listener->comboBoxChanged (&comboBox);
    }

    callIfSet (comboBox.onChange);
}
} // namespace kvl
