/*
 * Delays each channel by exchanging its samples with a ring as long as the delay. forEachStretch
 * cuts the block where a channel's ring wraps and hands each piece to a lambda, the only thing in
 * which process and processWithGains differ. Positions carry over between blocks, so block sizes
 * may vary freely.
 */
#include "WholeSampleDelay.h"

#include <algorithm>
#include <cstddef>

void WholeSampleDelay::prepare (uint32_t newNumChannels, uint32_t delaySamples)
{
    // Release first, so that the old and the new rings are never held at once.
    ring.reset();
    positions.reset();
    // Stays 0 until both allocations succeed, so if one throws, processing touches no channel.
    numChannels = 0;

    // With a delay of 0 each stretch would have length 0 and the loop in forEachStretch would
    // never end.
    delay = std::max<uint32_t> (delaySamples, 1);
    ring.reset (new float[static_cast<std::size_t> (newNumChannels) * delay]);
    positions.reset (new uint32_t[newNumChannels]);
    numChannels = newNumChannels;
    reset();
}

void WholeSampleDelay::reset() noexcept
{
    std::fill_n (ring.get(), static_cast<std::size_t> (numChannels) * delay, 0.0f);
    std::fill_n (positions.get(), numChannels, 0u);
}

template <typename Stretch>
void WholeSampleDelay::forEachStretch (const BlockView& block, Stretch&& stretch) noexcept
{
    const uint32_t channels = std::min (block.numChannels, numChannels);

    for (uint32_t c = 0; c < channels; ++c)
    {
        float* cells = ring.get() + static_cast<std::size_t> (c) * delay;
        float* samples = block.channels[c] + block.startSample;
        uint32_t position = positions[c];
        uint32_t done = 0;

        while (done < block.numSamples)
        {
            // With delay 5, position 3 and 8 samples the stretches are 2, 5 and 1 long, leaving
            // position 1.
            const uint32_t length = std::min (block.numSamples - done, delay - position);
            stretch (cells + position, samples + done, done, length);
            done += length;
            position += length;

            if (position == delay)
                position = 0;
        }

        positions[c] = position;
    }
}

void WholeSampleDelay::process (const BlockView& block) noexcept
{
    forEachStretch (block, [] (float* __restrict cells, float* __restrict samples, uint32_t, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i)
        {
            const float delayed = cells[i];
            cells[i] = samples[i];
            samples[i] = delayed;
        }
    });
}

void WholeSampleDelay::processWithGains (const BlockView& block, const float* gains) noexcept
{
    forEachStretch (block, [gains] (float* __restrict cells, float* __restrict samples, uint32_t offset, uint32_t length) {
        const float* __restrict g = gains + offset;

        for (uint32_t i = 0; i < length; ++i)
        {
            const float delayed = cells[i];
            // The ring keeps the input unscaled; the gain applies as a sample leaves.
            cells[i] = samples[i];
            samples[i] = delayed * g[i];
        }
    });
}
