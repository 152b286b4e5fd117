#pragma once

#include "plugin/DrellinAudioProcessor.h"
#include "kvl/gui/AttachmentSet.h"
#include "kvl/gui/LinearMeterSlider.h"
#include "kvl/gui/MainFooterPrefab.h"
#include "kvl/gui/MyAudioProcessorEditor.h"
#include "kvl/gui/ParameterLinker.h"
#include "kvl/gui/PathButton.h"
#include "kvl/gui/SampleRateSupportPrefab.h"
#include "kvl/gui/SliderMarks.h"
#include "kvl/gui/TextBoxSlider.h"

/** Drellin's editor: a fixed 240 x 377 panel with the Compress and Trim meter sliders and
    their scales, the link button between them, the HF Sens and Mix value boxes, the footer
    with the bypass button, and the sample-rate notice over everything but the footer.

    A 30 Hz timer moves the gain-reduction and output meters towards the processor's latest
    values, or empties them while Bypass is on. Message thread only.
*/
class DrellinAudioProcessorEditor : public kvl::MyAudioProcessorEditor,
                                    public juce::Timer
{
public:
    explicit DrellinAudioProcessorEditor (DrellinAudioProcessor& processor);
    ~DrellinAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    friend struct DrellinEditorTestAccess;

    kvl::LinearMeterSlider compSlider;
    kvl::LinearMeterSlider trimSlider;
    kvl::TextBoxSlider hfSensSlider;
    kvl::TextBoxSlider mixSlider;
    kvl::ParameterLinker<kvl::PathButton> linkButton;
    juce::Label compLabel, trimLabel, hfSensLabel, mixLabel;
    kvl::SliderMarks compMarks, trimMarks;
    kvl::MainFooterPrefab footer;
    kvl::SampleRateSupportPrefab sampleRateNotice;
    kvl::AttachmentSet attachmentSet;
    DrellinAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrellinAudioProcessorEditor)
};
