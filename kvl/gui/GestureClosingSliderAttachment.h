#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kvl
{
/** The framework's slider attachment, with the gesture of an interrupted drag ended.

    The framework's attachment begins a host gesture when a drag of its slider starts and ends
    it when the drag ends; destroyed in between (an editor closed by its host while the mouse
    button is still down), it leaves the gesture open for good. This one ends exactly that
    gesture when it goes while the drag is still open, and nothing otherwise. Attached to a
    slider that is already being dragged, it opens a gesture for the rest of that drag, which
    the framework's attachment ends with the drag, so that begins and ends still pair up. */
class GestureClosingSliderAttachment : private juce::Slider::Listener
{
public:
    GestureClosingSliderAttachment (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId,
                                    juce::Slider& slider);
    ~GestureClosingSliderAttachment() override;

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (GestureClosingSliderAttachment)
};
} // namespace kvl
