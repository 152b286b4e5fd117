/*
 * Places a value box beside two step buttons and turns each click, repeated ones included, into a
 * change of the slider's value by the current step.
 */
#include "kvl/gui/TextBoxSliderWithButtons.h"

namespace kvl
{
TextBoxSliderWithButtons::TextBoxSliderWithButtons()
{
    plusButton.setButtonText ("+");
    minusButton.setButtonText (juce::String::fromUTF8 ("\xe2\x88\x92")); // U+2212 MINUS SIGN
    for (auto* button : { &plusButton, &minusButton })
    {
        // A held button repeats after 350 ms, then every 18 ms; -1 keeps that rate from speeding
        // up.
        button->setRepeatSpeed (350, 18, -1);
        button->addListener (this);
    }
    addAndMakeVisible (slider);
    addAndMakeVisible (plusButton);
    addAndMakeVisible (minusButton);
    plusButton.setAccessible (false);
    minusButton.setAccessible (false);
}

void TextBoxSliderWithButtons::resized()
{
    auto bounds = getLocalBounds();
    const auto buttonWidth = getHeight() + 3;
    // Each removal shrinks bounds, so at 100 by 20 plus gets x 77 to 100, minus 54 to 77 and the
    // slider the remaining 54.
    plusButton.setBounds (bounds.removeFromRight (juce::jmin (buttonWidth, bounds.getWidth())));
    minusButton.setBounds (bounds.removeFromRight (juce::jmin (buttonWidth, bounds.getWidth())));
    slider.setBounds (bounds);
}

// The framework limits the value to the slider's range.
void TextBoxSliderWithButtons::buttonClicked (juce::Button* button)
{
    if (button == &plusButton)
        slider.setValue (slider.getValue() + step, juce::sendNotificationAsync);
    else if (button == &minusButton)
        slider.setValue (slider.getValue() - step, juce::sendNotificationAsync);
}
} // namespace kvl
