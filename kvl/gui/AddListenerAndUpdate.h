#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** Registers the listener (when not null) with the control and tells it the control's
    current state at once, then runs the control's own change callback, so that both start
    out up to date.

    Slider: the listener's sliderValueChanged, then onValueChange.
    Button: the listener's buttonClicked and buttonStateChanged, then onClick and onStateChange.
    Combo box: the listener's comboBoxChanged, then onChange.
*/
void addListenerAndUpdate (juce::Slider& slider, juce::Slider::Listener* listener);
void addListenerAndUpdate (juce::Button& button, juce::Button::Listener* listener);
void addListenerAndUpdate (juce::ComboBox& comboBox, juce::ComboBox::Listener* listener);
} // namespace kvl
