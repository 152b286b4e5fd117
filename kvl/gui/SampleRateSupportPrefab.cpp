#include "SampleRateSupportPrefab.h"

#include "MyColours.h"

#include "kvl/processor/SampleRateSupport.h"

namespace kvl
{
SampleRateSupportPrefab::SampleRateSupportPrefab (ProcessorSpec& spec, double maxSampleRateToUse)
    : juce::Label ({}, {}),
      ProcessorSpecListener (spec),
      maxSampleRate (maxSampleRateToUse)
{
    setText ("UNSUPPORTED SAMPLE RATE", juce::dontSendNotification);
    setColour (juce::Label::backgroundColourId, MyColours::background);
    setJustificationType (juce::Justification::centred);
    notifyCurrentSpec();
}

SampleRateSupportPrefab::~SampleRateSupportPrefab() = default;

void SampleRateSupportPrefab::sampleRateChanged (double newSampleRate)
{
    // The processor's own rule, so that the notice shows exactly while the audio passes
    // through: the limit itself is supported; NaN, the infinities and negative rates are not.
    // 0 is what the spec holds before the host has prepared anything, and says nothing yet.
    setVisible (newSampleRate != 0.0 && ! isSupportedSampleRate (newSampleRate, maxSampleRate));
}
} // namespace kvl
