#pragma once

#include "kvl/gui/TextBoxSlider.h"

namespace kvl
{
// A value box with a minus and a plus step button at its right; the buttons repeat while held.
class TextBoxSliderWithButtons : public juce::Component, private juce::Button::Listener
{
public:
    TextBoxSliderWithButtons();

    // The amount by which each button click moves the value.
    void setStep (double newStep) noexcept { step = newStep; }

    void resized() override;

    TextBoxSlider slider;
    juce::TextButton plusButton;
    juce::TextButton minusButton;

private:
    void buttonClicked (juce::Button*) override;

    double step = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBoxSliderWithButtons)
};
} // namespace kvl
