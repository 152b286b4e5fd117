#pragma once

#include "kvl/processor/ProcessorSpecListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A notice that covers an editor while its processor runs at a sample rate the product does
    not support: an opaque label reading "UNSUPPORTED SAMPLE RATE" that shows itself exactly
    while the published sample rate fails isSupportedSampleRate against the limit (above it,
    or not a number above 0), apart from the 0 published before the first preparation.

    The owner adds it as a hidden child (addChildComponent) and gives it the area to cover;
    the notice alone decides whether it is visible: once when it is built, then on every
    sample-rate change message (message thread). It must not outlive the ProcessorSpec.
*/
class SampleRateSupportPrefab : public juce::Label,
                                public ProcessorSpecListener
{
public:
    SampleRateSupportPrefab (ProcessorSpec& spec, double maxSampleRate);
    ~SampleRateSupportPrefab() override;

    void sampleRateChanged (double newSampleRate) override;

private:
    const double maxSampleRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRateSupportPrefab)
};
} // namespace kvl
