#pragma once

#include <cmath>

namespace testing_support
{
// Relative error bound of the reciprocal that the gain computer applies to every sample. On
// x86-64 it is a processor estimate whose low bits differ between processor makers, so level
// checks allow for this bound and never expect its exact bits.
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr double reciprocalRelativeError = 1.5 / 4096.0;
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr double reciprocalRelativeError = 1.2e-7;
#else
inline constexpr double reciprocalRelativeError = 1.0e-7;
#endif

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
inline double fromDecibels (double dB) { return std::pow (10.0, dB / 20.0); }

// The reciprocal's bound in decibels.
inline const double reciprocalErrorDb = toDecibels (1.0 + reciprocalRelativeError);

// The level law's own tolerance with an exact reciprocal, widened by the reciprocal's bound.
inline const double unityToleranceDb = 0.001 + reciprocalErrorDb;

// The engine's lookahead (and so its latency) at a sample rate: 64 samples at 44.1 kHz.
inline int lookaheadAt (double rate) { return (int) std::floor (rate * 64.0 / 44100.0); }

// The bypass crossfade's length at a sample rate: 50 ms.
inline int fadeLengthAt (double rate) { return (int) std::floor (0.05 * rate); }

// Whether every sample of an audio buffer (juce::AudioBuffer) is a finite number.
template <typename Buffer>
bool allFinite (const Buffer& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
} // namespace testing_support
