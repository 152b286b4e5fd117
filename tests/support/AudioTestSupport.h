#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
inline double fromDecibels (double dB) { return std::pow (10.0, dB / 20.0); }

// ---------------------------------------------------------------------------------------------
// Level tolerances, all derived here.
//
// The reciprocal (fastReciprocal, plugin/engine/FastMath.h) reaches levels by two paths, and by
// no other (the ballistics use linearMantissaExp2; fastPow2 divides truly):
//  - the gain computer's 1 / (1 + d), once per sample: its relative error moves the gain, and so
//    the audio level, by as much wherever the gain holds or falls (the sliding minimum, the
//    followers and the averages keep a relative error of their input; a recovering gain may
//    also recover at another speed, see goldenToleranceDb);
//  - fastLog2's term −1.72588 / a, a = mantissa + 0.35208872 in [0.852, 1.352): behind the
//    gain-reduction and output-peak meters only, never the audio.
// A metered level takes both: on one processor the error's sign can differ between the two
// arguments, so the worst case is the sum of their sizes.

// The reciprocal's documented relative error: on x86-64 the estimate instruction's, whose low
// bits differ between processor makers (so no check expects them); on 64-bit Arm the refined
// estimate's; elsewhere a true division's rounding.
inline constexpr double estimateRelativeError = 1.5 / 4096.0; // the x86-64 instruction's
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr double reciprocalRelativeError = estimateRelativeError;
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr double reciprocalRelativeError = 1.2e-7;
#else
inline constexpr double reciprocalRelativeError = 0x1p-24;
#endif

// The gain computer's path: the audio level moves by at most this (the larger side, 1 − bound).
inline const double reciprocalErrorDb = -toDecibels (1.0 - reciprocalRelativeError);

// fastLog2's path: 1.72588 × |1 / a − r (a)| <= 1.72588 × bound / a, largest at the smallest
// argument 0.5 + 0.35208872 (0.00074 at most on x86-64), in log2 units; the meters read
// log2 × 6.0206 dB.
inline constexpr double meterDbPerLog2 = 6.0206;
inline constexpr double log2ReciprocalError = 1.72588 * reciprocalRelativeError / (0.5 + 0.35208872);
inline constexpr double log2ReciprocalErrorDb = meterDbPerLog2 * log2ReciprocalError;

// fastLog2's own error with an exact reciprocal (1.1e-4) and fastPow2's (7e-5 relative), as
// documented with them.
inline constexpr double fastLog2ErrorDb = meterDbPerLog2 * 1.1e-4;
inline const double fastPow2ErrorDb = toDecibels (1.0 + 7.0e-5);

// A meter's reading of a level the engine did not make (the output peak of a dry signal).
inline constexpr double meterReadingToleranceDb = log2ReciprocalErrorDb + fastLog2ErrorDb;

/** How far the gain may stray from the level law, apart from the reciprocal, where a detector
    held at full scale from a reset at the given rate and Compress amount has taken the gain
    from 1 down to c = 1 / g at once (g = 10^(−Compress / 20)), or where the gain stays within
    [c, 1] whatever its history (c = 1 covers Compress 0).

    - The make-up carries 0.999999 and fastPow2 of Compress and of Trim, each 1 + 2^-15 at 0 dB
      (fastPow2 is 2^p × (1 + 2^-15) at every whole p). A full-scale detector cancels the
      detection scale's error (it divides the gain by the same fastPow2 value); a quieter
      detector at Compress 0 does not.
    - Roundings of a float, u = 2^-24 each: the reciprocal, the detection (exact at full scale),
      the make-up's two products, the gain times make-up, the gain stage: 6 u.
    - The two averaging stages (plugin/engine/MovingAverage.h, lengths L1 + L2 = N + 1 for a
      lookahead of N) keep float running sums of up to M = N + 1 gains; every addition rounds by
      at most u of its sum, and a window mean takes the last L additions and three more
      roundings (the sum, the difference, the scale; and 1 / L itself): at most
      u × ((L + 3) × S / L + 1) of the gain, S the largest sum. The first stage's sums hold
      the gains c alone (its prefill sums, whole numbers, are exact) but for one addition of the
      prefill total M: S = M × c, plus u × M × (1 + c) / L1 once. The second stage takes the
      first's outputs as they fall from 1 to c over L1 samples: S = L1 × (1 + c) / 2 + M × c.
      Right after a large fall the sums still hold the earlier gains, up to g times the gain
      held now: this is what reaches a few thousandths of a dB at 384 kHz and Compress −36 dB
      with an exact reciprocal.
*/
inline double levelLawErrorDb (double sampleRate, double compressDb)
{
    constexpr double u = 0x1p-24;
    const double n = std::max (1.0, std::floor (sampleRate * 64.0 / 44100.0));
    const double m = n + 1.0;
    const double c = std::pow (10.0, compressDb / 20.0);
    // CompressorCore::stageLengthsFor: floor (0.58224 and 0.41776 of N − 1), plus 1 to 2 each.
    const double l1Shortest = std::max (1.0, 0.58224186169 * (n - 1.0));
    const double l1Longest = 0.58224186169 * (n - 1.0) + 2.0;
    const double l2Shortest = std::max (1.0, 0.41775813831 * (n - 1.0));

    const double first = ((l1Shortest + 3.0) / l1Shortest * m * c + m * (1.0 + c) / l1Shortest) / c + 1.0;
    const double secondSum = l1Longest * (1.0 + c) / 2.0 + m * c;
    const double second = (l2Shortest + 3.0) / l2Shortest * secondSum / c + 1.0;

    return 2.0 * toDecibels (1.0 + 0x1p-15) - toDecibels (0.999999) + toDecibels (1.0 + u * (6.0 + first + second));
}

// The audio level where the law says unity (a full-scale detector, or Compress 0): the level
// law's own error and the gain computer's reciprocal.
inline double unityToleranceDb (double sampleRate, double compressDb)
{
    return levelLawErrorDb (sampleRate, compressDb) + reciprocalErrorDb;
}

// The gain-reduction meter's reading of the reduction it shows: the audio path's error (as at
// unity), fastLog2's reciprocal term and its own error, and fastPow2's in the detection scale.
inline double gainReductionToleranceDb (double sampleRate, double compressDb)
{
    return unityToleranceDb (sampleRate, compressDb) + meterReadingToleranceDb + fastPow2ErrorDb;
}

/** The gain that a sine of amplitude a and the given frequency gets where the detector never
    comes near full scale: the whole make-up, 0.999999 × g × the Trim gain, lowered by
    1 / (1 + s × a), s = g − 1. Besides the level law's error (as at unity) and the reciprocal:
    fastPow2's in the make-up's two factors and in s, and the sine's sampled peak, which the
    detector holds over the lookahead (at least one period): as low as a × cos (π × frequency /
    rate).
*/
inline double quietGainToleranceDb (double sampleRate, double compressDb, double amplitude, double frequency)
{
    const double s = std::pow (10.0, -compressDb / 20.0) - 1.0;
    const double sampledPeak = amplitude * std::cos (3.141592653589793 * frequency / sampleRate);
    return unityToleranceDb (sampleRate, compressDb) + 3.0 * fastPow2ErrorDb
           + toDecibels ((1.0 + s * amplitude) / (1.0 + s * sampledPeak));
}

// A golden render's stretch level (dB RMS over a sixteenth of a render of programme, recorded to
// 0.0001 dB on x86-64) carries the reciprocal of the machine that recorded it and that of the
// machine under test. A stretch level moves by more than the gain computer's bound, because the fast
// follower's release share depends on the followers' own values (Ballistics): a gain off by the
// bound also recovers at another speed. The edge runs move a stretch level by up to 1.42 times
// the bound against an exact reciprocal (0.0045 dB, 48 kHz at Compress -24 dB): a measured
// figure, not a derived one; 1.5 times is allowed for each machine.
inline constexpr double releaseSensitivity = 1.5;
inline const double goldenToleranceDb =
    releaseSensitivity * (-toDecibels (1.0 - estimateRelativeError) + reciprocalErrorDb) + 0.00005;

// The sample rates a DAW runs at, up to the highest the engine takes.
inline constexpr double hostRates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

// Block lengths a host may take in turn, short and long, odd and even.
inline const std::vector<int> irregularBlocks { 1, 7, 64, 511, 3, 512, 100, 2, 333 };

/** Sample i of a channel of a stereo signal whose detector level, max (|L|, |R|), is exactly 1
    at every sample: the two channels take turns, segment by segment, at full scale while the
    other is at half scale, and the signs change every two segments so that there is no DC.
*/
inline float fullScaleInTurns (int channel, int i, int segment)
{
    const int k = i / segment;
    const float sign = (k / 2) % 2 == 0 ? 1.0f : -1.0f;
    const bool loud = (k % 2 == 0) == (channel == 0);
    return (channel == 0 ? sign : -sign) * (loud ? 1.0f : 0.5f);
}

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
