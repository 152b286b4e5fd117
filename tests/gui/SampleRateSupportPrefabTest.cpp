// The sample-rate notice: hidden up to and at the limit, shown above it and at any rate that
// is not a number above 0 (apart from the 0 of a spec never prepared), following the processor
// spec's change messages and starting from the rate published when it is built.

#include "KitTestHelpers.h"

#include "kvl/gui/MyColours.h"
#include "kvl/gui/SampleRateSupportPrefab.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (SampleRateSupportPrefab, FollowsTheSpecsSampleRateAgainstTheLimit)
{
    kvl::ProcessorSpec spec;
    kvl::SampleRateSupportPrefab notice (spec, 384000.0);

    EXPECT_EQ (notice.getText(), "UNSUPPORTED SAMPLE RATE");
    EXPECT_EQ (notice.findColour (juce::Label::backgroundColourId), kvl::MyColours::background);
    EXPECT_EQ (notice.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (notice.isVisible()) << "a spec never prepared publishes 0";

    const struct
    {
        double rate;
        bool shown;
    } cases[] = {
        { 44100.0, false }, { 384000.0, false }, { 384000.0001, true }, { 768000.0, true },
        { 48000.0, false }, { 705600.0, true }, { std::numeric_limits<double>::quiet_NaN(), true },
        { 1.0e9, true }, { 384000.0, false }, { std::numeric_limits<double>::infinity(), true },
        { 22050.0, false }, { -std::numeric_limits<double>::infinity(), true }, { -48000.0, true },
        { 0.0, false }, { 1.0, false },
    };

    for (const auto& c : cases)
    {
        spec.setSampleRate (c.rate);
        kit_test::pump (20);
        EXPECT_EQ (notice.isVisible(), c.shown) << "at " << c.rate << " Hz";
    }
}

TEST (SampleRateSupportPrefab, BuiltWhileTheRateIsTooHighShowsAtOnce)
{
    kvl::ProcessorSpec spec;
    spec.setSampleRate (768000.0);

    kvl::SampleRateSupportPrefab notice (spec, 384000.0);
    EXPECT_TRUE (notice.isVisible());

    spec.setSampleRate (96000.0);
    kit_test::pump (20);
    EXPECT_FALSE (notice.isVisible());
}
} // namespace
