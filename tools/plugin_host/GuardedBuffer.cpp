/*
 * Lays each channel out as guard, block and guard in one vector, refills that layout for every
 * block handed out, and afterwards compares the bits outside the block with the marker.
 */
#include "GuardedBuffer.h"

#include <cstring>

float GuardedBuffer::marker()
{
    // A signalling NaN with a payload of its own: no arithmetic result has these bits.
    const juce::uint32 bits = 0x7fa5c3e1u;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

GuardedBuffer::GuardedBuffer (int numChannels, int maxBlock) : maxBlockSize (juce::jmax (1, maxBlock))
{
    for (int channel = 0; channel < juce::jmax (1, numChannels); ++channel)
    {
        storage.emplace_back ((size_t) (maxBlockSize + 2 * guardSamples));
        // Growing the outer vector moves the inner ones without relocating their samples, so
        // pointers stored earlier stay valid.
        channels.push_back (storage.back().data() + guardSamples);
    }
}

juce::AudioBuffer<float> GuardedBuffer::block (int numSamples)
{
    jassert (numSamples >= 0 && numSamples <= maxBlockSize);
    lastBlockSize = juce::jlimit (0, maxBlockSize, numSamples);
    const auto value = marker();

    for (auto& channel : storage)
    {
        std::fill (channel.begin(), channel.end(), value);
        std::fill_n (channel.begin() + guardSamples, lastBlockSize, 0.0f);
    }

    return { channels.data(), (int) channels.size(), lastBlockSize };
}

bool GuardedBuffer::guardsIntact() const
{
    const auto expected = marker();

    // Compares bits because a NaN never equals itself. After a block of 100 with a maximum of 512,
    // indices 0 to 63 and 164 to 639 are checked.
    for (const auto& channel : storage)
        for (size_t i = 0; i < channel.size(); ++i)
            if ((i < (size_t) guardSamples || i >= (size_t) (guardSamples + lastBlockSize))
                && std::memcmp (&channel[i], &expected, sizeof (float)) != 0)
                return false;

    return true;
}
