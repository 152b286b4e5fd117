/*
 * Moves the ramp towards the handed-over value and mixes two blocks with its gains. Both blends
 * retarget the ramp once per block, then use per-sample gains while it moves or constant ones
 * while it rests. blend makes that choice itself and writes into destination; blendOnto leaves it
 * to blendWith and writes into source.
 */
#include "SmoothedParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr double rampLengthSeconds = 0.03;
}

void SmoothedParameter::prepare (double sampleRate) noexcept
{
    ramp.reset (sampleRate, rampLengthSeconds);
    ramp.setCurrentAndTargetValue (value.load (std::memory_order_acquire));
}

void SmoothedParameter::reset() noexcept
{
    ramp.setCurrentAndTargetValue (value.load (std::memory_order_acquire));
}

void SmoothedParameter::blend (BlockView& destination, const BlockView& source) noexcept
{
    ramp.setTargetValue (value.load (std::memory_order_acquire));

    if (ramp.isSmoothing())
    {
        // Each channel replays the ramp from this copy; the last channel's pass leaves it advanced
        // by one block.
        const LinearRamp atStart = ramp;

        for (uint32_t c = 0; c < destination.numChannels; ++c)
        {
            ramp = atStart;
            float* dest = destination.channels[c] + destination.startSample;
            const float* src = source.channels[c] + source.startSample;

            for (uint32_t i = 0; i < destination.numSamples; ++i)
            {
                const float v = ramp.getNextValue();
                dest[i] = v * v * dest[i] + (1.0f - v) * src[i];
            }
        }

        return;
    }

    const float v = ramp.getTargetValue();
    // Must precede the add, or the source's share would be scaled by v² too.
    destination.multiplyBy (v * v);

    for (uint32_t c = 0; c < destination.numChannels; ++c)
        juce::FloatVectorOperations::addWithMultiply (destination.channels[c] + destination.startSample,
                                                      source.channels[c] + source.startSample,
                                                      1.0f - v,
                                                      size_t { destination.numSamples });
}

void SmoothedParameter::blendOnto (const BlockView& wet, const BlockView& source) noexcept
{
    blendWith ([&] (auto atStart) {
        auto weights = atStart;

        for (uint32_t c = 0; c < source.numChannels; ++c)
        {
            weights = atStart;
            // __restrict requires that wet and source share no samples.
            const float* __restrict w = wet.channels[c] + wet.startSample;
            float* __restrict s = source.channels[c] + source.startSample;

            for (uint32_t i = 0; i < source.numSamples; ++i)
            {
                const auto [destinationWeight, sourceWeight] = weights.next();
                s[i] = w[i] * destinationWeight + s[i] * sourceWeight;
            }
        }

        // blendWith keeps the ramp held in here; returning atStart would repeat this block's gains
        // in the next.
        return weights;
    });
}
