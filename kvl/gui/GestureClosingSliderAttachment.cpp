#include "GestureClosingSliderAttachment.h"

namespace kvl
{
GestureClosingSliderAttachment::GestureClosingSliderAttachment (juce::AudioProcessorValueTreeState& apvts,
                                                                const juce::String& parameterId, juce::Slider& sliderToUse)
    : slider (sliderToUse),
      parameter (apvts.getParameter (parameterId)),
      attachment (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, sliderToUse))
{
    // The framework's attachment holds nothing for an unknown identifier: nothing to follow.
    if (parameter == nullptr)
        return;

    // The framework's attachment will end a gesture when a drag already under way ends.
    if (slider.getThumbBeingDragged() >= 0)
    {
        parameter->beginChangeGesture();
        gestureOpen = true;
    }

    slider.addListener (this);
}

GestureClosingSliderAttachment::~GestureClosingSliderAttachment()
{
    if (parameter == nullptr)
        return;

    slider.removeListener (this);
    attachment.reset();

    if (gestureOpen)
        parameter->endChangeGesture();
}

void GestureClosingSliderAttachment::sliderDragStarted (juce::Slider*) { gestureOpen = true; }

void GestureClosingSliderAttachment::sliderDragEnded (juce::Slider*) { gestureOpen = false; }
} // namespace kvl
