/*
 * Checks the storage behind a BlockView: one array that holds the channels end to end. setSize
 * provides zeroed storage and lays out the channel pointers, while setActiveSize just changes the
 * counts that getView reports. The tests write and read through the view, and fetch it again after
 * a change of size because a view keeps the pointers and counts it was made with.
 */
#include "plugin/engine/ChannelBuffer.h"

#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

namespace
{
// The view is passed by value, but its pointers lead to the buffer's storage, so the values stay
// there after the call.
void fill (BlockView view, float value)
{
    for (uint32_t c = 0; c < view.numChannels; ++c)
        for (uint32_t i = 0; i < view.numSamples; ++i)
            view.channels[c][view.startSample + i] = value;
}

// An empty view also gives true, so the counts need checks of their own.
bool allZero (BlockView view)
{
    for (uint32_t c = 0; c < view.numChannels; ++c)
        for (uint32_t i = 0; i < view.numSamples; ++i)
            if (view.channels[c][view.startSample + i] != 0.0f)
                return false;

    return true;
}
} // namespace

TEST (ChannelBuffer, StartsEmpty)
{
    ChannelBuffer buffer;
    const auto view = buffer.getView();

    EXPECT_EQ (view.channels, nullptr);
    EXPECT_EQ (view.numChannels, 0u);
    EXPECT_EQ (view.numSamples, 0u);
}

TEST (ChannelBuffer, HoldsItsChannelsOneAfterAnotherInOneZeroedArray)
{
    ChannelBuffer buffer;
    buffer.setSize (3, 100);
    const auto view = buffer.getView();

    EXPECT_EQ (buffer.getNumChannels(), 3u);
    EXPECT_EQ (buffer.getNumSamples(), 100u);
    EXPECT_EQ (view.numChannels, 3u);
    EXPECT_EQ (view.startSample, 0u);
    EXPECT_EQ (view.numSamples, 100u);
    EXPECT_EQ (view.channels[1], view.channels[0] + 100);
    EXPECT_EQ (view.channels[2], view.channels[0] + 200);
    EXPECT_TRUE (allZero (view));
}

TEST (ChannelBuffer, SetSizeAlwaysGivesFreshlyZeroedStorage)
{
    ChannelBuffer buffer;
    buffer.setSize (2, 64);
    fill (buffer.getView(), 0.5f);

    // Reusing the storage without clearing it would leave the 0.5 from above in place.
    buffer.setSize (2, 64); // same dimensions
    EXPECT_TRUE (allZero (buffer.getView()));

    fill (buffer.getView(), -1.0f);
    buffer.setSize (4, 32); // same number of samples in all
    EXPECT_TRUE (allZero (buffer.getView()));
    // The channels now lie 32 samples apart instead of 64, so channel 3 starts at 3 × 32 = 96.
    EXPECT_EQ (buffer.getView().channels[3], buffer.getView().channels[0] + 96);
}

TEST (ChannelBuffer, WithoutChannelsKeepsTheSampleCount)
{
    ChannelBuffer buffer;
    buffer.setSize (2, 16);
    buffer.setSize (0, 512);
    const auto view = buffer.getView();

    EXPECT_EQ (view.channels, nullptr);
    EXPECT_EQ (view.numChannels, 0u);
    // A sample count above zero does not mean that there is anything to read: the channel pointers
    // are null here.
    EXPECT_EQ (view.numSamples, 512u);
}

TEST (ChannelBuffer, ActiveSizeChangesTheCountsOnly)
{
    ChannelBuffer buffer;
    buffer.setSize (4, 256);
    const auto full = buffer.getView();
    fill (full, 0.25f);

    {
        // The inner scope limits the counting to setActiveSize, which must work without memory or
        // locks.
        testing_support::RealtimeMonitor monitor;
        buffer.setActiveSize (2, 100);
        EXPECT_EQ (monitor.allocations(), 0u);
        EXPECT_EQ (monitor.locks(), 0u);
    }

    const auto active = buffer.getView();
    EXPECT_EQ (active.channels, full.channels);
    EXPECT_EQ (active.numChannels, 2u);
    EXPECT_EQ (active.numSamples, 100u);
    // The distance between channels is still the 256 samples of setSize, not the 100 that are
    // active.
    EXPECT_EQ (active.channels[1], full.channels[0] + 256) << "channels stay where setSize put them";
    EXPECT_EQ (active.channels[1][99], 0.25f) << "nothing is cleared";

    buffer.setActiveSize (4, 256);
    // The last sample of the last channel was outside the active size and comes back unchanged
    // once the full counts are restored.
    EXPECT_EQ (buffer.getView().channels[3][255], 0.25f);
}
