/*
 * Builds the golden renders' input sample by sample from closed-form sines and one running integer
 * generator, so equal rates give equal noise.
 */
#include "GoldenRenderCases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace golden_render
{
juce::AudioBuffer<float> testSignal (double rate)
{
    const int length = static_cast<int> (signalSeconds * rate);
    juce::AudioBuffer<float> signal (2, length);
    std::uint32_t state = 12345u;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double syllable = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 4.0 * t);
        // The burst sits on the third syllable, whose envelope peaks at 0.625 s; the sum stays
        // within 0.2 × 4 × 0.5 + 0.01 = 0.41.
        const double burst = (t > 0.55 && t < 0.7) ? 4.0 : 1.0;
        // The cap keeps the top partial below half the rate: 3200 Hz at 8000 Hz.
        const double voiced = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 180.0 * t)
                            + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 540.0 * t)
                            + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * std::min (3700.0, 0.4 * rate) * t);

        // The generator steps once per channel and sample, channel by channel, so that the two
        // channels get different noise.
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
        {
            // Unsigned wrap-around modulo 2^32 is well defined, so the sequence is identical
            // everywhere.
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<double> (state >> 8) / 16777216.0 - 0.5) * 0.02;
            signal.setSample (channel, i, static_cast<float> (0.2 * burst * syllable * voiced + noise));
        }
    }

    return signal;
}
} // namespace golden_render
