/*
 * Runs each operation channel by channel on the caller's own sample memory, offsetting every
 * channel pointer by its view's start, so that slices of a longer buffer work like whole blocks.
 */
#include "BlockView.h"

#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

using Vector = juce::FloatVectorOperations;

BlockView BlockView::of (juce::AudioBuffer<float>& buffer) noexcept
{
    return { buffer.getArrayOfWritePointers(),
             static_cast<uint32_t> (buffer.getNumChannels()),
             0,
             static_cast<uint32_t> (buffer.getNumSamples()) };
}

// The counts come from the source alone: this view needs at least as many channels and samples,
// and any beyond them keep their content.
void BlockView::copyFrom (const BlockView& source) const noexcept
{
    for (uint32_t c = 0; c < source.numChannels; ++c)
        Vector::copy (channels[c] + startSample, source.channels[c] + source.startSample, size_t { source.numSamples });
}

void BlockView::add (const BlockView& source) const noexcept
{
    for (uint32_t c = 0; c < source.numChannels; ++c)
        Vector::add (channels[c] + startSample, source.channels[c] + source.startSample, size_t { source.numSamples });
}

void BlockView::clear() const noexcept
{
    for (uint32_t c = 0; c < numChannels; ++c)
        Vector::clear (channels[c] + startSample, size_t { numSamples });
}

void BlockView::multiplyBy (float gain) const noexcept
{
    for (uint32_t c = 0; c < numChannels; ++c)
        Vector::multiply (channels[c] + startSample, gain, size_t { numSamples });
}

void BlockView::multiplyBy (LinearRamp& ramp) const noexcept
{
    if (! ramp.isSmoothing())
    {
        multiplyBy (ramp.getTargetValue());
        return;
    }

    const LinearRamp atStart = ramp;

    for (uint32_t c = 0; c < numChannels; ++c)
    {
        // Without this rewind the second channel would continue where the first ended: in a block
        // of 64 samples its gains would start 64 steps late, and a stereo ramp would finish in
        // half its time.
        ramp = atStart;
        float* samples = channels[c] + startSample;

        for (uint32_t i = 0; i < numSamples; ++i)
            samples[i] *= ramp.getNextValue();
    }
}
