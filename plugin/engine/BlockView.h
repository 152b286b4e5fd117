#pragma once

#include <cstdint>

class LinearRamp;

namespace juce
{
template <typename Type>
class AudioBuffer;
}

/** A non-owning view of a block of audio channels.

    Sample i of channel c lies at channels[c][startSample + i]. Every operation works on the
    samples from startSample on, in every channel, and neither allocates nor locks.
*/
struct BlockView
{
    float* const* channels = nullptr;
    uint32_t numChannels = 0;
    uint32_t startSample = 0;
    uint32_t numSamples = 0;

    /** The view of a framework buffer: its write pointers, all its channels, start 0 and all its samples. */
    static BlockView of (juce::AudioBuffer<float>& buffer) noexcept;

    /** For each channel of the source, copies the source's numSamples samples into this view. */
    void copyFrom (const BlockView& source) const noexcept;

    /** For each channel of the source, adds the source's numSamples samples to this view. */
    void add (const BlockView& source) const noexcept;

    /** Sets every sample of the view to 0. */
    void clear() const noexcept;

    /** Multiplies every sample of the view by a constant gain. */
    void multiplyBy (float gain) const noexcept;

    /** Multiplies the samples by the successive values of the ramp. Every channel sees the same
        sequence of gains; the ramp ends advanced by numSamples steps (not at all when the view
        has no channels). An idle ramp multiplies by its target.
    */
    void multiplyBy (LinearRamp& ramp) const noexcept;
};
