/*
 * Checks the operations of a view onto part of some channel buffers: copy, add, clear, a fixed
 * gain and a gain ramp. A view holds the channel pointers, a channel count, a start sample and a
 * length, and owns no samples. TestBlock supplies the storage, with numbered values inside the
 * view and a guard value around it, so that a write outside the range shows up. The ramp tests
 * copy the LinearRamp before use, because multiplyBy advances the one it is given, and take the
 * expected gains from the copy.
 */
#include "plugin/engine/BlockView.h"
#include "plugin/engine/LinearRamp.h"

#include <RealtimeMonitor.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// The view covers samples 5 to 15 of each channel, which leaves 5 guard samples before it and 8
// after it.
constexpr uint32_t storedSamples = 24;
constexpr uint32_t start = 5;
constexpr uint32_t length = 11;
constexpr float guard = 1000.0f; // outside the view, must never change

// Three channels of storedSamples samples, with a view of `length` samples from `start`.
struct TestBlock
{
    // Sample i of channel c holds base + 10c + i: with a base of 500, sample 3 of channel 2 is
    // 523. The results can thus be worked out from the indices.
    explicit TestBlock (float base)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            samples[c].assign (storedSamples, guard);
            // Taken after assign, which allocates the storage. The vectors must not be resized
            // later, and a copied TestBlock would still point into the original.
            pointers[c] = samples[c].data();

            for (uint32_t i = 0; i < length; ++i)
                samples[c][start + i] = base + (float) (10 * c + i);
        }
    }

    // Fewer channels than 3 selects the first ones. The view is valid for as long as this block
    // lives.
    BlockView view (uint32_t numChannels = 3) { return { pointers.data(), numChannels, start, length }; }
    float at (uint32_t c, uint32_t i) const { return samples[c][start + i]; }

    bool guardsIntact() const
    {
        for (const auto& channel : samples)
            for (uint32_t i = 0; i < storedSamples; ++i)
                if ((i < start || i >= start + length) && channel[i] != guard)
                    return false;

        return true;
    }

    std::array<std::vector<float>, 3> samples;
    std::array<float*, 3> pointers {};
};
} // namespace

TEST (BlockView, OfAFrameworkBufferCoversAllOfIt)
{
    juce::AudioBuffer<float> buffer (3, 77);
    const auto view = BlockView::of (buffer);

    // The view uses the buffer's own pointer array, so writes through it land in the buffer.
    EXPECT_EQ (view.channels, buffer.getArrayOfWritePointers());
    EXPECT_EQ (view.numChannels, 3u);
    EXPECT_EQ (view.startSample, 0u);
    EXPECT_EQ (view.numSamples, 77u);
}

TEST (BlockView, CopyAddClearAndGainWorkFromTheStartSampleOnly)
{
    {
        TestBlock destination (0.0f), source (500.0f);
        destination.view().copyFrom (source.view());

        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < length; ++i)
                ASSERT_EQ (destination.at (c, i), source.at (c, i));

        EXPECT_TRUE (destination.guardsIntact());
    }
    {
        TestBlock destination (0.0f), source (500.0f);
        destination.view().add (source.view());

        // Both blocks carry the same numbering, so it counts twice: sample 3 of channel 1 is 13 +
        // 513 = 526.
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < length; ++i)
                ASSERT_EQ (destination.at (c, i), 500.0f + 2.0f * (float) (10 * c + i));

        EXPECT_TRUE (destination.guardsIntact());
    }
    {
        TestBlock block (1.0f);
        block.view().clear();

        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < length; ++i)
                ASSERT_EQ (block.at (c, i), 0.0f);

        EXPECT_TRUE (block.guardsIntact());
    }
    {
        TestBlock block (1.0f);
        block.view().multiplyBy (-0.5f);

        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < length; ++i)
                ASSERT_EQ (block.at (c, i), -0.5f * (1.0f + (float) (10 * c + i)));

        EXPECT_TRUE (block.guardsIntact());
    }
}

TEST (BlockView, CopyAndAddTakeTheSourceChannels)
{
    TestBlock destination (0.0f), source (500.0f);
    // The source is smaller than the destination in both directions, and its counts decide how
    // much is copied and added.
    auto sourceView = source.view (2);
    sourceView.startSample = 0; // the two views need not start at the same sample
    sourceView.numSamples = 4;

    destination.view().copyFrom (sourceView);
    destination.view().add (sourceView);

    for (uint32_t c = 0; c < 3; ++c)
    {
        for (uint32_t i = 0; i < length; ++i)
        {
            // Samples 0 to 3 of the source lie before its usual start and hold the guard value, so
            // the copy gives 1000 and the add 2000. The rest of the destination keeps its
            // numbering.
            const float expected = c < 2 && i < 4 ? 2.0f * source.samples[c][i] : (float) (10 * c + i);
            ASSERT_EQ (destination.at (c, i), expected) << "channel " << c << ", sample " << i;
        }
    }

    EXPECT_TRUE (destination.guardsIntact());
}

TEST (BlockView, RampGivesEveryChannelTheSameGainsAndAdvancesOneBlock)
{
    LinearRamp ramp;
    ramp.reset (1000.0, 0.007); // 7 steps: the target is reached inside the 11-sample block
    ramp.setCurrentAndTargetValue (1.0f);
    ramp.setTargetValue (0.3f);

    // A copy with the same state; its 11 calls leave the ramp under test where it was.
    LinearRamp expectedGains = ramp;
    std::array<float, length> gains {};

    for (auto& g : gains)
        g = expectedGains.getNextValue();

    TestBlock block (1.0f);
    TestBlock reference (1.0f);
    block.view().multiplyBy (ramp);

    // Multiplies the untouched reference by the same gain for all three channels. A ramp that ran
    // on from channel to channel would give channel 1 the target from its first sample.
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < length; ++i)
            ASSERT_EQ (block.at (c, i), reference.at (c, i) * gains[i]) << "channel " << c << ", sample " << i;

    // The first gain is already one step along, about 0.9, so the seventh, at index 6, is exactly
    // the target.
    EXPECT_EQ (gains[6], 0.3f);
    EXPECT_EQ (gains[10], 0.3f) << "the target holds for the rest of the block";
    EXPECT_TRUE (block.guardsIntact());
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.3f);
}

TEST (BlockView, RampAdvancesByTheBlockLengthWhateverTheChannelCount)
{
    for (uint32_t numChannels : { 0u, 1u, 3u })
    {
        LinearRamp ramp;
        ramp.reset (48000.0, 0.03);
        ramp.setCurrentAndTargetValue (0.0f);
        ramp.setTargetValue (1.0f);

        LinearRamp expected = ramp;

        // Without channels the ramp is expected to stay where it is, not to advance by the block
        // length.
        if (numChannels > 0)
            for (uint32_t i = 0; i < length; ++i)
                expected.getNextValue();

        TestBlock block (1.0f);
        block.view (numChannels).multiplyBy (ramp);

        // The ramp has 1440 steps, so it is still moving after 11. Advancing once per channel
        // would put it at 33 / 1440 instead of 11 / 1440 for three channels.
        EXPECT_EQ (ramp.getCurrentValue(), expected.getCurrentValue()) << numChannels << " channels";
        // Comes after the check of the current value because getNextValue moves both ramps on by a
        // step.
        EXPECT_EQ (ramp.getNextValue(), expected.getNextValue()) << numChannels << " channels";
        EXPECT_TRUE (block.guardsIntact());
    }
}

TEST (BlockView, IdleRampMultipliesByItsTarget)
{
    LinearRamp ramp;
    // Sets both ends to 2, so there is no distance left to cover and the whole block gets one
    // gain.
    ramp.setCurrentAndTargetValue (2.0f);

    TestBlock block (1.0f);
    block.view().multiplyBy (ramp);

    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < length; ++i)
            ASSERT_EQ (block.at (c, i), 2.0f * (1.0f + (float) (10 * c + i)));
}

TEST (BlockView, OperationsNeedNoAllocationOrLock)
{
    TestBlock destination (0.0f), source (1.0f);
    LinearRamp ramp;
    ramp.reset (48000.0, 0.03);
    ramp.setTargetValue (1.0f);

    // The blocks allocate their vectors, so they have to exist before the counting starts.
    testing_support::RealtimeMonitor monitor;

    destination.view().copyFrom (source.view());
    destination.view().add (source.view());
    destination.view().multiplyBy (0.5f);
    destination.view().multiplyBy (ramp);
    destination.view().clear();

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
}
