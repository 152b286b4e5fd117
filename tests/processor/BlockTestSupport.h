#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace processor_test
{
/** A block whose every sample is non-zero and distinct, with a NaN, a denormal, a negative
    zero and an infinity at the start of each channel: values that arithmetic or a careless
    copy would change. */
template <typename Sample>
juce::AudioBuffer<Sample> makeTestBlock (int numChannels, int numSamples)
{
    juce::AudioBuffer<Sample> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            data[i] = static_cast<Sample> (((channel + 1) * 0.1 + i * 0.001) * ((i % 2) != 0 ? -1.0 : 1.0));

        if (numSamples >= 4)
        {
            data[0] = std::numeric_limits<Sample>::quiet_NaN();
            data[1] = std::numeric_limits<Sample>::denorm_min();
            data[2] = static_cast<Sample> (-0.0);
            data[3] = std::numeric_limits<Sample>::infinity();
        }
    }

    return buffer;
}

/** The block with every NaN and infinity replaced by 0, as the processor base hands it on:
    written with std::isfinite, independently of the base's own bit test. */
template <typename Sample>
juce::AudioBuffer<Sample> withNonFiniteAsZero (juce::AudioBuffer<Sample> buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                buffer.setSample (channel, i, Sample (0));

    return buffer;
}

template <typename Sample>
bool channelHasSameBits (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b, int channel)
{
    return a.getNumSamples() == b.getNumSamples()
        && std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                        sizeof (Sample) * static_cast<std::size_t> (a.getNumSamples())) == 0;
}

template <typename Sample>
bool hasSameBits (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b)
{
    if (a.getNumChannels() != b.getNumChannels())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (! channelHasSameBits (a, b, channel))
            return false;

    return true;
}

template <typename Sample>
bool channelIsSilent (const juce::AudioBuffer<Sample>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (data[i] != Sample (0))
            return false;

    return true;
}
} // namespace processor_test
