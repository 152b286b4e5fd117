#include "ValueTreeAttachments.h"

#include "kvl/processor/FloatComparison.h"

namespace kvl::detail
{
void SliderBindingTraits::apply (juce::Slider& slider, const juce::var& value)
{
    // A value that differs from the slider's only by rounding leaves the slider alone and
    // tells nobody, as newer framework versions' sliders do on their own.
    const auto newValue = static_cast<double> (value);

    if (! approximatelyEqual (newValue, slider.getValue()))
        slider.setValue (newValue, juce::sendNotificationSync);
}

void ButtonBindingTraits::apply (juce::Button& button, const juce::var& value)
{
    button.setToggleState (static_cast<bool> (value), juce::sendNotificationSync);
}

void ComboBoxBindingTraits::apply (juce::ComboBox& comboBox, const juce::var& value)
{
    comboBox.setSelectedId (static_cast<int> (value), juce::sendNotificationSync);
}
} // namespace kvl::detail
