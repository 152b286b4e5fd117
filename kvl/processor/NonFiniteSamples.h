#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvl
{
/** Whether any of the samples is a NaN or an infinity. A branch-free pass over the bits,
    cheap enough to run on every block. */
bool containsNonFinite (const float* samples, int numSamples) noexcept;
bool containsNonFinite (const double* samples, int numSamples) noexcept;

/** Replaces every NaN and infinity in every channel of the buffer by 0 and leaves every
    other sample as it is, bit for bit (negative zero and denormals included). A channel is
    rewritten only when its scan finds something; nothing is allocated or locked. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept;
void silenceNonFiniteSamples (juce::AudioBuffer<double>& buffer) noexcept;
} // namespace kvl
