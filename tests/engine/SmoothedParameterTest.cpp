/*
 * Checks a parameter that glides linearly to each new value and weights a blend of two signals
 * with it: v squared for the destination, 1 - v for the source. A value passed to setValue waits
 * until the next blend makes it the ramp's target, while prepare and reset jump to it at once. The
 * tests follow that path from placing the ramp, through the weights and the steps per sample, to a
 * value set on another thread and a check for allocations and locks. Each test calls prepare
 * before it blends.
 */
#include "plugin/engine/SmoothedParameter.h"

#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
// numChannels channels of numSamples samples, every channel holding the same values.
struct Block
{
    Block (uint32_t numChannels, uint32_t numSamples, float base, float slope)
        : samples (numChannels, std::vector<float> (numSamples)), pointers (numChannels)
    {
        for (uint32_t c = 0; c < numChannels; ++c)
        {
            pointers[c] = samples[c].data();

            for (uint32_t i = 0; i < numSamples; ++i)
                samples[c][i] = base + slope * (float) i;
        }
    }

    // Reads the length from the first channel, so the block needs at least one; a test without
    // channels lowers the count in the view instead.
    BlockView view() { return { pointers.data(), (uint32_t) pointers.size(), 0, (uint32_t) samples[0].size() }; }

    std::vector<std::vector<float>> samples;
    // Points into samples. A copied Block keeps pointers to the original's samples, so only the
    // samples of a copy may be used, not its view.
    std::vector<float*> pointers;
};
} // namespace

TEST (SmoothedParameter, PrepareAndResetPlaceTheRampOnTheCurrentValue)
{
    SmoothedParameter parameter (0.25f);
    parameter.prepare (48000.0);

    EXPECT_FALSE (parameter.getRamp().isSmoothing());
    EXPECT_EQ (parameter.getRamp().getCurrentValue(), 0.25f);
    EXPECT_EQ (parameter.getRamp().getTargetValue(), 0.25f);

    // 30 ms ramps: 1440 steps at 48 kHz.
    parameter.getRamp().setTargetValue (1.0f);
    int steps = 0;

    // The step that lands on the target also ends the smoothing, so the count is the exact ramp
    // length.
    while (parameter.getRamp().isSmoothing())
    {
        parameter.getRamp().getNextValue();
        ++steps;
    }

    EXPECT_EQ (steps, 1440);

    parameter.setValue (0.75f);
    // Sends the ramp from 1 towards 0 while the set value is 0.75, so only a reset that goes back
    // to the set value passes.
    parameter.getRamp().setTargetValue (0.0f);
    parameter.reset();
    EXPECT_FALSE (parameter.getRamp().isSmoothing());
    EXPECT_EQ (parameter.getRamp().getCurrentValue(), 0.75f);
}

TEST (SmoothedParameter, BlendWeightsAreTheSquareAndTheComplement)
{
    struct Case { float v; float destinationWeight; float sourceWeight; };
    // All these weights are exact in binary, so the blend can be compared with ASSERT_EQ. For v =
    // 0.75, sample 4 is 0.5625 × 1.5 + 0.25 × -2.5 = 0.21875.
    const Case cases[] = { { 1.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.5f, 0.25f, 0.5f }, { 0.75f, 0.5625f, 0.25f } };

    for (const auto& c : cases)
    {
        SmoothedParameter parameter (c.v);
        parameter.prepare (48000.0);

        // The source has more channels and samples than the destination, whose extent alone
        // decides what is blended.
        Block destination (2, 64, 0.5f, 0.25f), source (3, 80, -3.0f, 0.125f);
        const Block original = destination;
        auto view = destination.view();
        parameter.blend (view, source.view());

        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < 64; ++i)
                ASSERT_EQ (destination.samples[ch][i],
                           c.destinationWeight * original.samples[ch][i] + c.sourceWeight * source.samples[ch][i])
                    << "v = " << c.v << ", channel " << ch << ", sample " << i;
    }
}

TEST (SmoothedParameter, BlendRampsEveryChannelAlikeFromThePresentValue)
{
    SmoothedParameter parameter (1.0f);
    parameter.prepare (1000.0); // 30 steps
    parameter.setValue (0.0f);

    Block destination (3, 40, 2.0f, 0.0f), source (3, 40, 4.0f, 0.0f);
    auto view = destination.view();
    parameter.blend (view, source.view());

    for (uint32_t i = 0; i < 40; ++i)
    {
        // The ramp steps before the first sample is weighted: sample 0 has v = 29/30, sample 28
        // has 1/30, and sample 29 takes the 30th step, onto 0. At sample 14, v = 0.5 gives 0.25 ×
        // 2 + 0.5 × 4 = 2.5.
        const float v = i < 29 ? 1.0f - (float) (i + 1) * (1.0f / 30.0f) : 0.0f;
        const float expected = v * v * 2.0f + (1.0f - v) * 4.0f;

        for (uint32_t c = 0; c < 3; ++c)
            ASSERT_NEAR (destination.samples[c][i], expected, 1.0e-5f) << "channel " << c << ", sample " << i;

        // Exact equality, unlike the tolerance above: every channel must use the same ramp values,
        // not continue the ramp where the previous channel left it.
        EXPECT_EQ (destination.samples[1][i], destination.samples[0][i]);
        EXPECT_EQ (destination.samples[2][i], destination.samples[0][i]);
    }

    EXPECT_EQ (destination.samples[0][39], 4.0f) << "past the ramp the source alone";
    EXPECT_FALSE (parameter.getRamp().isSmoothing());
}

TEST (SmoothedParameter, BlendAdvancesTheRampOneBlockAndNotAtAllWithoutChannels)
{
    for (uint32_t numChannels : { 0u, 1u, 2u })
    {
        SmoothedParameter parameter (0.0f);
        parameter.prepare (48000.0);
        parameter.setValue (1.0f);

        // setValue has not touched the ramp yet, so this copy still rests on 0 and needs its
        // target set by hand.
        LinearRamp expected = parameter.getRamp();
        expected.setTargetValue (1.0f);

        // With channels the ramp moves 32 steps however many there are; without them it takes the
        // new target but stays where it is.
        if (numChannels > 0)
            for (int i = 0; i < 32; ++i)
                expected.getNextValue();

        Block destination (2, 32, 0.0f, 1.0f), source (2, 32, 1.0f, 0.0f);
        auto view = destination.view();
        view.numChannels = numChannels;
        parameter.blend (view, source.view());

        EXPECT_TRUE (parameter.getRamp().isSmoothing());
        EXPECT_EQ (parameter.getRamp().getTargetValue(), 1.0f) << numChannels << " channels";
        EXPECT_EQ (parameter.getRamp().getCurrentValue(), expected.getCurrentValue()) << numChannels << " channels";
    }
}

TEST (SmoothedParameter, ValueHandedOverFromAnotherThreadReachesTheNextBlock)
{
    SmoothedParameter parameter (0.0f);
    parameter.prepare (48000.0);

    std::thread listener ([&parameter] { parameter.setValue (0.5f); });
    // Joining before the blend orders the write ahead of the read, so the result does not depend
    // on thread timing.
    listener.join();

    Block destination (1, 8, 0.0f, 0.0f), source (1, 8, 0.0f, 0.0f);
    auto view = destination.view();
    parameter.blend (view, source.view());
    EXPECT_EQ (parameter.getRamp().getTargetValue(), 0.5f);
}

TEST (SmoothedParameter, BlendAndSetValueNeedNoAllocationOrLock)
{
    SmoothedParameter parameter (0.0f);
    parameter.prepare (48000.0);
    Block destination (2, 512, 0.0f, 0.001f), source (2, 512, 1.0f, 0.0f);
    auto view = destination.view();

    // Created after the blocks and the parameter, whose own allocations would otherwise be
    // counted.
    testing_support::RealtimeMonitor monitor;

    for (int block = 0; block < 200; ++block)
    {
        parameter.setValue ((float) (block % 7) / 7.0f);
        parameter.blend (view, source.view()); // smoothing and idle blocks alike
    }

    parameter.reset();

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
}
