// The HF detector seen from outside: the blend (1 − h) × input + 2 × h² × highpass (input), the
// high-pass response and coefficients, the 30 ms linear ramp of h, reset, per-channel filter
// state, block-split invariance and real-time safety.

#include "EngineTestSupport.h"
#include "RealtimeMonitor.h"

#include "plugin/engine/HfDetector.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using engine_test::viewOf;

std::unique_ptr<HfDetector> makeDetector (double sampleRate, float sensitivity, int maximumBlockSize, int numChannels)
{
    auto detector = std::make_unique<HfDetector>();
    detector->setSensitivity (sensitivity);
    detector->prepare ({ sampleRate, static_cast<juce::uint32> (maximumBlockSize), static_cast<juce::uint32> (numChannels) });
    return detector;
}

// Runs samples [start, start + count) of input through the detector in blocks of blockSize
// (the last may be shorter), writing the detector signal into the same samples of output.
void processInBlocks (HfDetector& detector, juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                      int blockSize, int start = 0, int count = -1)
{
    if (count < 0)
        count = input.getNumSamples() - start;

    for (int offset = start; offset < start + count; offset += blockSize)
    {
        const int n = std::min (blockSize, start + count - offset);
        auto out = viewOf (output, offset, n);
        detector.process (viewOf (input, offset, n), out);
    }
}

// The detector signal of a whole input, through an already prepared detector.
juce::AudioBuffer<float> detect (HfDetector& detector, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> in (input);
    juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
    out.clear();
    processInBlocks (detector, in, out, blockSize);
    return out;
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, int64_t seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

    return buffer;
}

juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (1, numSamples);

    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

    return buffer;
}

juce::AudioBuffer<float> channel (const juce::AudioBuffer<float>& source, int c)
{
    juce::AudioBuffer<float> one (1, source.getNumSamples());
    one.copyFrom (0, 0, source, c, 0, source.getNumSamples());
    return one;
}

bool channelHasSameBits (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return a.getNumSamples() == b.getNumSamples()
        && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB), sizeof (float) * static_cast<size_t> (a.getNumSamples())) == 0;
}

void expectSameBits (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    ASSERT_EQ (expected.getNumChannels(), actual.getNumChannels());

    for (int c = 0; c < expected.getNumChannels(); ++c)
        EXPECT_TRUE (channelHasSameBits (expected, c, actual, c)) << "channel " << c;
}

// Amplitude of the component at the given frequency over a window of whole periods.
double amplitudeAt (const juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, int start, int numSamples)
{
    double sinSum = 0.0;
    double cosSum = 0.0;

    for (int i = start; i < start + numSamples; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        sinSum += buffer.getSample (0, i) * std::sin (phase);
        cosSum += buffer.getSample (0, i) * std::cos (phase);
    }

    return 2.0 * std::hypot (sinSum, cosSum) / numSamples;
}

// The first 64 samples of the detector signal for a unit impulse, at full sensitivity.
juce::AudioBuffer<float> fullSensitivityImpulseResponse (double sampleRate)
{
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    auto detector = makeDetector (sampleRate, 1.0f, 64, 1);
    return detect (*detector, impulse, 64);
}

// The prewarped corner: K = tan (π × 3400 / rate).
double cornerFactor (double sampleRate) { return std::tan (juce::MathConstants<double>::pi * 3400.0 / sampleRate); }

//==============================================================================
TEST (HfDetector, ZeroSensitivityPassesTheInputUnchanged)
{
    auto detector = makeDetector (48000.0, 0.0f, 512, 3);
    const auto input = noise (3, 4000, 1);
    const auto output = detect (*detector, input, 300);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (HfDetector, FullSensitivityFollowsTheHighPassResponse)
{
    // At h = 1 the detector is twice a first-order high-pass with its −3 dB point at 3400 Hz:
    // gain 2 × Ω / sqrt (Ω² + K²) with Ω = tan (π f / rate). A low sine almost vanishes, the
    // corner passes at √2, and the top of the band comes out at nearly twice its level.
    const struct
    {
        double sampleRate;
        double frequency;
    } rows[] = {
        { 48000.0, 100.0 }, { 48000.0, 1000.0 }, { 48000.0, 3400.0 }, { 48000.0, 10000.0 }, { 48000.0, 20000.0 },
        { 44100.0, 100.0 }, { 44100.0, 3400.0 }, { 44100.0, 15000.0 },
        { 96000.0, 3400.0 }, { 96000.0, 40000.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.frequency << " Hz at " << row.sampleRate << " Hz");

        const int settle = static_cast<int> (row.sampleRate / 10);
        const int window = static_cast<int> (row.sampleRate); // one second: whole periods
        const auto input = sine (row.frequency, row.sampleRate, settle + window, 0.5f);

        auto detector = makeDetector (row.sampleRate, 1.0f, 4096, 1);
        const auto output = detect (*detector, input, 4096);

        const double omega = std::tan (juce::MathConstants<double>::pi * row.frequency / row.sampleRate);
        const double k = cornerFactor (row.sampleRate);
        const double expectedGain = 2.0 * omega / std::sqrt (omega * omega + k * k);
        const double gain = amplitudeAt (output, row.frequency, row.sampleRate, settle, window) / 0.5;

        EXPECT_NEAR (gain, expectedGain, 1.0e-3 * expectedGain);

        if (row.frequency == 3400.0)
        {
            EXPECT_NEAR (gain, std::sqrt (2.0), 2.0e-3);
        }

        if (row.frequency == 100.0)
        {
            EXPECT_LT (gain, 0.07);
        }
    }

    // At half the sample rate the high-pass has gain 1: the detector is exactly twice the input
    // once the start has died away.
    juce::AudioBuffer<float> nyquist (1, 2000);
    for (int i = 0; i < 2000; ++i)
        nyquist.setSample (0, i, i % 2 == 0 ? 0.3f : -0.3f);

    auto detector = makeDetector (48000.0, 1.0f, 2000, 1);
    const auto output = detect (*detector, nyquist, 2000);

    for (int i = 200; i < 2000; ++i)
        ASSERT_NEAR (output.getSample (0, i), 2.0f * nyquist.getSample (0, i), 1.0e-5) << "sample " << i;
}

TEST (HfDetector, ImpulseResponseShowsTheFilterCoefficients)
{
    // With y = b × x − s, s = b × x + a × y and h = 1, an impulse gives 2b, −2b (1 + a),
    // 2ab (1 + a), ...: b = first / 2 and a = −third / second, with b = 1 / (1 + K) and
    // a = (K − 1) / (K + 1).
    const struct
    {
        double sampleRate;
        double b;
        double a;
    } rows[] = {
        { 48000.0, 0.81548, -0.63095 },
        { 44100.0, 1.0 / (1.0 + cornerFactor (44100.0)), (cornerFactor (44100.0) - 1.0) / (cornerFactor (44100.0) + 1.0) },
        { 96000.0, 1.0 / (1.0 + cornerFactor (96000.0)), (cornerFactor (96000.0) - 1.0) / (cornerFactor (96000.0) + 1.0) },
        { 192000.0, 1.0 / (1.0 + cornerFactor (192000.0)), (cornerFactor (192000.0) - 1.0) / (cornerFactor (192000.0) + 1.0) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz");

        const auto output = fullSensitivityImpulseResponse (row.sampleRate);

        const double first = output.getSample (0, 0);
        const double second = output.getSample (0, 1);
        const double third = output.getSample (0, 2);

        EXPECT_NEAR (first / 2.0, row.b, 1.0e-5);
        EXPECT_NEAR (-third / second, row.a, 1.0e-5);
        EXPECT_NEAR (second, -2.0 * row.b * (1.0 + row.a), 1.0e-5);

        // Each further sample is the previous one times −a: one pole, nothing else.
        const double a = -third / second;
        for (int i = 3; i < 12; ++i)
            EXPECT_NEAR (output.getSample (0, i), -a * output.getSample (0, i - 1), 1.0e-6) << "sample " << i;
    }
}

TEST (HfDetector, CornerIsHeldBelowHalfTheSampleRateAtLowRates)
{
    // Below 6800 Hz the 3400 Hz corner would sit at or above half the rate, where the
    // designed recursion diverges. The corner is held at 0.45 × the rate there: the filter
    // stays a stable high-pass (pole inside the unit circle) and full-scale noise stays
    // bounded. From 7556 Hz up the design is untouched (8000 Hz keeps its own corner).
    const struct
    {
        double sampleRate;
        double cornerHz;
    } rows[] = {
        { 500.0, 225.0 }, { 700.0, 315.0 }, { 6000.0, 2700.0 }, { 6800.0, 3060.0 }, { 8000.0, 3400.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz");

        const auto response = fullSensitivityImpulseResponse (row.sampleRate);

        const double k = std::tan (juce::MathConstants<double>::pi * row.cornerHz / row.sampleRate);
        const double a = -response.getSample (0, 2) / response.getSample (0, 1);
        EXPECT_NEAR (response.getSample (0, 0) / 2.0, 1.0 / (1.0 + k), 1.0e-4);
        EXPECT_NEAR (a, (k - 1.0) / (k + 1.0), 1.0e-4);
        EXPECT_LT (std::abs (a), 1.0);

        const auto input = noise (2, 20000, 3);
        auto loud = makeDetector (row.sampleRate, 1.0f, 512, 2);
        const auto output = detect (*loud, input, 512);
        EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), 2.0f * 2.0f / (1.0f - static_cast<float> (std::abs (a))));
    }
}

TEST (HfDetector, ConstantInputSettlesAtTheUnfilteredShare)
{
    for (const float h : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (const float level : { 1.0f, -0.3f })
        {
            SCOPED_TRACE (testing::Message() << "h = " << h << ", constant " << level);

            juce::AudioBuffer<float> input (2, 3000);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (input.getWritePointer (c), level, 3000);

            auto detector = makeDetector (48000.0, h, 512, 2);
            const auto output = detect (*detector, input, 512);

            // The high-passed part starts at 2h² × b × constant and dies away.
            EXPECT_NEAR (output.getSample (0, 0), (1.0f - h) * level + 2.0f * h * h * 0.81548f * level, 1.0e-4);

            for (int c = 0; c < 2; ++c)
                for (int i = 500; i < 3000; ++i)
                    ASSERT_NEAR (output.getSample (c, i), (1.0f - h) * level, 1.0e-6) << "channel " << c << ", sample " << i;
        }
}

//==============================================================================
TEST (HfDetector, SensitivityRampsLinearlyOverThirtyMillisecondsInEveryChannel)
{
    // With a settled constant input the high-passed part is 0, so the detector signal is
    // (1 − h) × the constant and shows h sample by sample.
    const struct
    {
        double sampleRate;
        int steps;
    } rows[] = { { 48000.0, 1440 }, { 44100.0, 1323 } };

    constexpr int blockSize = 100;
    const float levels[] = { 1.0f, 0.5f, -2.0f };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz");

        constexpr int settle = 1000;
        constexpr int secondChange = settle + 600;
        const int length = secondChange + row.steps + 500;

        juce::AudioBuffer<float> input (3, length);
        for (int c = 0; c < 3; ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), levels[c], length);

        juce::AudioBuffer<float> output (3, length);
        output.clear();

        auto detector = makeDetector (row.sampleRate, 0.2f, blockSize, 3);
        processInBlocks (*detector, input, output, blockSize, 0, settle);
        detector->setSensitivity (0.8f);
        processInBlocks (*detector, input, output, blockSize, settle, secondChange - settle);
        detector->setSensitivity (0.1f); // within the ramp: a new ramp from the present h
        processInBlocks (*detector, input, output, blockSize, secondChange, length - secondChange);

        // Every channel has the same h at every sample (the constants are powers of two apart).
        for (int c = 1; c < 3; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (output.getSample (c, i) / levels[c], output.getSample (0, i)) << "channel " << c << ", sample " << i;

        const auto h = [&] (int i) { return 1.0 - output.getSample (0, i); };

        for (int i = 500; i < settle; ++i)
            ASSERT_NEAR (h (i), 0.2, 1.0e-6) << "sample " << i;

        // The first ramp: from 0.2 towards 0.8, one step per sample from the first sample of the
        // block after the change.
        for (int i = settle; i < secondChange; ++i)
            ASSERT_NEAR (h (i), 0.2 + 0.6 * (i - settle + 1) / row.steps, 5.0e-5) << "sample " << (i - settle) << " of the first ramp";

        // The second ramp starts from where the first one had got to and takes the full length.
        const double from = h (secondChange - 1);
        for (int i = secondChange; i < length; ++i)
        {
            const int k = i - secondChange + 1;
            const double expected = k >= row.steps ? 0.1 : from + (0.1 - from) * k / row.steps;
            ASSERT_NEAR (h (i), expected, 5.0e-5) << "sample " << (k - 1) << " of the second ramp";
        }

        EXPECT_NEAR (h (secondChange + row.steps - 1), 0.1, 1.0e-6);
    }
}

TEST (HfDetector, ResetClearsTheFilterAndJumpsTheSensitivity)
{
    const auto history = noise (2, 1000, 10);
    const auto input = noise (2, 3000, 11);

    // Mid-ramp, with filter state from the history.
    auto detector = makeDetector (48000.0, 0.9f, 512, 2);
    detector->setSensitivity (0.2f);
    (void) detect (*detector, history, 500);
    detector->setSensitivity (0.6f);

    detector->reset();
    const auto afterReset = detect (*detector, input, 512);

    auto fresh = makeDetector (48000.0, 0.6f, 512, 2);
    expectSameBits (detect (*fresh, input, 512), afterReset);

    // h really is 0.6 from the first sample: a constant input gives 0.4 × the constant at once
    // apart from the high-passed part, which starts from a cleared state.
    juce::AudioBuffer<float> ones (1, 8);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 8);
    auto single = makeDetector (48000.0, 1.0f, 8, 1);
    (void) detect (*single, noise (1, 8, 12), 8);
    single->setSensitivity (0.6f);
    single->reset();
    const auto step = detect (*single, ones, 8);
    EXPECT_NEAR (step.getSample (0, 0), 0.4 + 2.0 * 0.36 * 0.81548, 1.0e-4);
}

TEST (HfDetector, EveryChannelHasItsOwnFilterState)
{
    // Every channel of a wide block comes out as it would on its own; channels 0 and 1 of a
    // wide block equal those of a two-channel block. The sensitivity ramps meanwhile.
    constexpr int length = 3000;
    const auto input = noise (5, length, 20);

    const auto wideRun = [&] (int numChannels)
    {
        juce::AudioBuffer<float> in (numChannels, length);
        for (int c = 0; c < numChannels; ++c)
            in.copyFrom (c, 0, input, c, 0, length);

        auto detector = makeDetector (48000.0, 0.1f, 256, 5);
        detector->setSensitivity (0.9f);
        return detect (*detector, in, 256);
    };

    std::vector<juce::AudioBuffer<float>> alone;
    for (int c = 0; c < 5; ++c)
    {
        auto detector = makeDetector (48000.0, 0.1f, 256, 1);
        detector->setSensitivity (0.9f);
        alone.push_back (detect (*detector, channel (input, c), 256));
    }

    for (int numChannels = 1; numChannels <= 5; ++numChannels)
    {
        const auto wide = wideRun (numChannels);

        for (int c = 0; c < numChannels; ++c)
            EXPECT_TRUE (channelHasSameBits (wide, c, alone[static_cast<size_t> (c)], 0))
                << numChannels << " channels: channel " << c << " differs from its run alone";
    }

    const auto two = wideRun (2);
    const auto four = wideRun (4);
    EXPECT_TRUE (channelHasSameBits (two, 0, four, 0));
    EXPECT_TRUE (channelHasSameBits (two, 1, four, 1));
}

TEST (HfDetector, OutputDoesNotDependOnHowTheAudioIsSplitIntoBlocks)
{
    constexpr int length = 5000;
    const auto input = noise (3, length, 30);

    // The sensitivity changes after prepare, so that its ramp runs across block boundaries.
    const auto renderSplit = [&] (int blockSize)
    {
        auto detector = makeDetector (48000.0, 0.0f, length, 3);
        detector->setSensitivity (0.7f);
        return detect (*detector, input, blockSize);
    };

    const auto whole = renderSplit (length);

    for (const int blockSize : { 1, 7, 64, 500, 1440 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        expectSameBits (whole, renderSplit (blockSize));
    }
}

TEST (HfDetector, ProcessAllocatesNothingAndTakesNoLock)
{
    constexpr int length = 4096;
    auto detector = makeDetector (48000.0, 0.5f, 512, 3);
    auto input = noise (3, length, 40);
    juce::AudioBuffer<float> output (3, length);

    const auto work = [&]
    {
        int offset = 0;
        int round = 0;

        for (const int n : { 512, 0, 1, 7, 512, 300, 64, 512 })
        {
            detector->setSensitivity (round % 2 == 0 ? 1.0f : 0.25f);
            const uint32_t numChannels = static_cast<uint32_t> (1 + round % 3);
            BlockView out { output.getArrayOfWritePointers(), numChannels, static_cast<uint32_t> (offset), static_cast<uint32_t> (n) };
            detector->process ({ input.getArrayOfWritePointers(), numChannels, static_cast<uint32_t> (offset), static_cast<uint32_t> (n) }, out);
            offset += n;
            ++round;
        }
    };

    testing_support::expectRealtimeSafe (work);
}
} // namespace
