#include "SampleRateSupportPrefab.h"

#include "MyColours.h"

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
    // Strict: the limit itself is supported, and a rate that is not a number compares false.
    setVisible (newSampleRate > maxSampleRate);
}
} // namespace kvl
