// The compressor core seen from outside: the lookahead and stage lengths per sample rate, the
// level law (a full-scale detector held at unity, silence raised by the whole make-up gain),
// the alignment of the gain with the delayed audio, the 30 ms glides of Compress and Trim,
// the gain-reduction value, reset, empty blocks, block-split invariance and real-time safety.
//
// The per-sample reciprocal is a processor estimate on x86-64 whose low bits differ between
// processor makers: level checks allow for its documented error bound and never expect exact
// bits; comparisons between two renders on the same machine are bit for bit.

#include "AudioTestSupport.h"
#include "EngineTestSupport.h"
#include "RealtimeMonitor.h"

#include "plugin/engine/CompressorCore.h"
#include "plugin/engine/FastMath.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
using engine_test::viewOf;
using testing_support::fromDecibels;
using testing_support::reciprocalErrorDb;
using testing_support::toDecibels;
using testing_support::gainReductionToleranceDb;
using testing_support::unityToleranceDb;

struct CoreSettings
{
    double sampleRate = 48000.0;
    float comp = 0.0f;
    float trim = 0.0f;
    int maximumBlockSize = 8192;
    int numChannels = 2;
};

std::unique_ptr<CompressorCore> makeCore (const CoreSettings& settings)
{
    auto core = std::make_unique<CompressorCore>();
    core->setComp (settings.comp);
    core->setTrim (settings.trim);
    core->prepare ({ settings.sampleRate,
                     static_cast<juce::uint32> (settings.maximumBlockSize),
                     static_cast<juce::uint32> (settings.numChannels) });
    return core;
}

// Processes main (in place) with the side signal, samples [start, start + count) in blocks of
// blockSize (the last one may be shorter), through views that start inside the buffers.
void processInBlocks (CompressorCore& core, juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& side,
                      int blockSize, int start = 0, int count = -1)
{
    if (count < 0)
        count = main.getNumSamples() - start;

    for (int offset = start; offset < start + count; offset += blockSize)
    {
        const int n = std::min (blockSize, start + count - offset);
        core.process (viewOf (main, offset, n), viewOf (side, offset, n));
    }
}

// The wet signal of a freshly prepared core for main and side, rendered in blocks of blockSize.
juce::AudioBuffer<float> render (const CoreSettings& settings, const juce::AudioBuffer<float>& main,
                                 const juce::AudioBuffer<float>& side, int blockSize)
{
    auto core = makeCore (settings);
    juce::AudioBuffer<float> wet (main);
    juce::AudioBuffer<float> sideCopy (side);
    processInBlocks (*core, wet, sideCopy, blockSize);
    return wet;
}

juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

    return buffer;
}

// Magnitude 1 in every sample, with alternating sign: the detector must take absolute values.
juce::AudioBuffer<float> fullScaleAlternating (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (i + c) % 2 == 0 ? 1.0f : -1.0f);

    return buffer;
}

// Noise whose magnitude stays within [0.1, 0.9] × amplitude, so that ratios to it are safe.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, int64_t seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = amplitude * (0.1f + 0.8f * random.nextFloat());
            buffer.setSample (c, i, random.nextBool() ? magnitude : -magnitude);
        }

    return buffer;
}

// Noise in bursts of changing level, from near silence to full scale: attack, hold and release
// all take part.
juce::AudioBuffer<float> burstyNoise (int numChannels, int numSamples, int64_t seed)
{
    static constexpr float levels[] = { 0.02f, 1.0f, 0.3f, 0.0f, 0.8f, 0.05f, 0.6f };
    auto buffer = noise (numChannels, numSamples, seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, buffer.getSample (c, i) * levels[((i + 311 * c) / 700) % std::size (levels)]);

    return buffer;
}

// Expects identical bits in every sample, naming the first difference.
void expectSameBits (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    ASSERT_EQ (expected.getNumChannels(), actual.getNumChannels());
    ASSERT_EQ (expected.getNumSamples(), actual.getNumSamples());

    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (expected.getReadPointer (c) + i, actual.getReadPointer (c) + i, sizeof (float)) != 0)
            {
                ADD_FAILURE() << "first difference in channel " << c << " at sample " << i << ": expected "
                              << expected.getSample (c, i) << ", got " << actual.getSample (c, i);
                return;
            }
}

//==============================================================================
struct RateRow
{
    double sampleRate;
    int lookahead;
    uint64_t firstLength;
    uint64_t secondLength;
};

const RateRow rateTable[] = {
    { 8000.0, 11, 7, 5 },
    { 22050.0, 32, 19, 14 },
    { 44100.0, 64, 38, 27 },
    { 48000.0, 69, 41, 29 },
    { 88200.0, 128, 75, 54 },
    { 96000.0, 139, 81, 59 },
    { 176400.0, 256, 149, 108 },
    { 192000.0, 278, 162, 117 },
    { 352800.0, 512, 299, 214 },
    { 384000.0, 557, 325, 233 },
};

TEST (CompressorCore, LatencyAndStageLengthsFollowTheRateTable)
{
    for (const auto& row : rateTable)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz");

        EXPECT_EQ (CompressorCore::lookaheadFor (row.sampleRate), static_cast<uint64_t> (row.lookahead));

        const auto [l1, l2] = CompressorCore::stageLengthsFor (static_cast<uint64_t> (row.lookahead));
        EXPECT_EQ (l1, row.firstLength);
        EXPECT_EQ (l2, row.secondLength);

        // The reported latency is the delay that the audio really takes: an impulse at Compress 0
        // comes out exactly N samples late and nowhere else.
        auto core = makeCore ({ row.sampleRate, 0.0f, 0.0f, 2048, 2 });
        EXPECT_EQ (core->getLatencySamples(), row.lookahead);

        juce::AudioBuffer<float> main (2, 2048);
        main.clear();
        main.setSample (0, 0, 1.0f);
        main.setSample (1, 5, -0.5f);
        auto side = constant (1, 2048, 0.0f);
        core->process (viewOf (main, 0, 2048), viewOf (side, 0, 2048));

        for (int i = 0; i < 2048; ++i)
        {
            if (i == row.lookahead)
                EXPECT_NEAR (main.getSample (0, i), 1.0, 1.0e-3);
            else if (main.getSample (0, i) != 0.0f)
                ADD_FAILURE() << "channel 0 carries " << main.getSample (0, i) << " at sample " << i;

            if (i == row.lookahead + 5)
                EXPECT_NEAR (main.getSample (1, i), -0.5, 1.0e-3);
            else if (main.getSample (1, i) != 0.0f)
                ADD_FAILURE() << "channel 1 carries " << main.getSample (1, i) << " at sample " << i;
        }
    }
}

TEST (CompressorCore, StageLengthsSpanTheLookaheadInTheFixedProportion)
{
    for (uint64_t n = 1; n <= 5000; ++n)
    {
        const auto [l1, l2] = CompressorCore::stageLengthsFor (n);
        const double f = static_cast<double> (n - 1);

        ASSERT_EQ (l1 + l2, n + 1) << "n = " << n;
        ASSERT_GE (l1, 1u) << "n = " << n;
        ASSERT_GE (l2, 1u) << "n = " << n;
        // Each stage holds its share of the span, rounded one way or the other.
        ASSERT_LT (std::abs (static_cast<double> (l1 - 1) - f * 0.58224186169), 1.0) << "n = " << n;
        ASSERT_LT (std::abs (static_cast<double> (l2 - 1) - f * 0.41775813831), 1.0) << "n = " << n;
    }
}

//==============================================================================
TEST (CompressorCore, LookaheadIsHeldAtOneSampleBelowTheLowestRate)
{
    const struct
    {
        double sampleRate;
        uint64_t lookahead;
    } rows[] = {
        { 0.0, 1 }, { 8.0, 1 }, { 500.0, 1 }, { 689.0625, 1 }, { 1378.12, 1 }, { 1378.125, 2 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (CompressorCore::lookaheadFor (row.sampleRate), row.lookahead) << row.sampleRate << " Hz";

    EXPECT_EQ (CompressorCore::stageLengthsFor (1), std::make_pair (uint64_t { 1 }, uint64_t { 1 }));
}

TEST (CompressorCore, ProcessesSanelyAtRatesWithTheShortestLookahead)
{
    constexpr int length = 4000;

    for (const double sampleRate : { 0.0, 8.0, 500.0, 689.0625, 1000.0 })
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        EXPECT_EQ (makeCore ({ sampleRate, 0.0f, 0.0f, length, 2 })->getLatencySamples(), 1);

        // Compress 0 passes the input, one sample late.
        const auto input = noise (2, length, 11, 0.9f);
        const auto passed = render ({ sampleRate, 0.0f, 0.0f, length, 2 }, input, burstyNoise (2, length, 12), 64);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (passed.getSample (c, 0), 0.0f);

            for (int i = 1; i < length; ++i)
                ASSERT_NEAR (toDecibels (passed.getSample (c, i) / input.getSample (c, i - 1)), 0.0, unityToleranceDb (sampleRate, 0.0))
                    << "channel " << c << ", sample " << i;
        }

        // The level law holds: a full-scale detector keeps unity, silence gets the whole make-up gain.
        const auto held = render ({ sampleRate, -24.0f, 0.0f, length, 2 }, constant (1, length, 0.5f),
                                  fullScaleAlternating (2, length), 64);
        EXPECT_NEAR (toDecibels (held.getSample (0, length - 1) / 0.5), 0.0, unityToleranceDb (sampleRate, -24.0));

        const auto raised = render ({ sampleRate, -24.0f, 0.0f, length, 2 }, constant (1, length, 0.01f),
                                    constant (2, length, 0.0f), 64);
        EXPECT_NEAR (toDecibels (raised.getSample (0, length - 1) / 0.01), 24.0, 0.01);

        // Heavy compression of bursty material stays finite and bounded.
        const auto squeezed = render ({ sampleRate, -36.0f, 0.0f, length, 2 }, burstyNoise (2, length, 13),
                                      burstyNoise (2, length, 13), 7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const float sample = squeezed.getSample (c, i);
                ASSERT_TRUE (std::isfinite (sample)) << "channel " << c << ", sample " << i;
                ASSERT_LE (std::abs (sample), 64.0f) << "channel " << c << ", sample " << i;
            }
    }
}

//==============================================================================
TEST (CompressorCore, CompressZeroPassesTheInputDelayedByTheLookahead)
{
    constexpr int length = 6000;
    constexpr int lookahead = 69;

    const struct
    {
        const char* name;
        juce::AudioBuffer<float> side;
    } sides[] = {
        { "silent side", constant (2, length, 0.0f) },
        { "side at -12 dBFS", constant (2, length, 0.25f) },
        { "full-scale side", fullScaleAlternating (2, length) },
        { "noise side peaking at full scale", noise (2, length, 21) },
        { "bursty side", burstyNoise (2, length, 22) },
    };

    const auto input = noise (2, length, 20, 0.95f);

    for (const auto& row : sides)
    {
        SCOPED_TRACE (row.name);
        const auto wet = render ({ 48000.0, 0.0f, 0.0f, 512, 2 }, input, row.side, 512);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < lookahead; ++i)
                ASSERT_EQ (wet.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;

            for (int i = lookahead; i < length; ++i)
                ASSERT_NEAR (toDecibels (wet.getSample (c, i) / input.getSample (c, i - lookahead)), 0.0, unityToleranceDb (48000.0, 0.0))
                    << "channel " << c << ", sample " << i;
        }
    }
}

TEST (CompressorCore, FullScaleDetectorIsHeldAtUnityForEveryCompressAmount)
{
    constexpr int length = 1024;
    double worstDb = 0.0;
    double worstMeterDb = 0.0;

    for (float comp = 0.0f; comp >= -36.0f; comp -= 0.75f)
    {
        SCOPED_TRACE (testing::Message() << "Compress " << comp << " dB");

        auto core = makeCore ({ 48000.0, comp, 0.0f, length, 2 });
        auto main = constant (2, length, 0.5f);
        auto side = fullScaleAlternating (2, length);

        // Settle (the cascade spans N samples after the first), then measure a whole block.
        core->process (viewOf (main, 0, length), viewOf (side, 0, length));
        main = constant (2, length, 0.5f);
        core->process (viewOf (main, 0, length), viewOf (side, 0, length));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const double netDb = toDecibels (main.getSample (c, i) / 0.5);
                worstDb = std::max (worstDb, std::abs (netDb));
                ASSERT_NEAR (netDb, 0.0, unityToleranceDb (48000.0, comp)) << "channel " << c << ", sample " << i;
            }

        // Before the make-up gain, the detector held at full scale reads as the Compress amount.
        EXPECT_NEAR (core->getGainReductionDb(), comp, gainReductionToleranceDb (48000.0, comp));
        worstMeterDb = std::max (worstMeterDb, std::abs ((double) core->getGainReductionDb() - comp));
    }

    std::cout << "[          ] largest deviation from unity: " << worstDb << " dB (allowed "
              << unityToleranceDb (48000.0, -36.0) << " dB at Compress -36 dB); of the reduction read: "
              << worstMeterDb << " dB (allowed " << gainReductionToleranceDb (48000.0, -36.0) << " dB)\n";
}

TEST (CompressorCore, SilentDetectorGivesTheWholeMakeUpGain)
{
    constexpr int length = 1024;
    // Compress and Trim each reach the gain through the fast base-2 power (7e-5 relative).
    const double toleranceDb = 2.0 * toDecibels (1.0 + 7.0e-5) + reciprocalErrorDb + 1.0e-4;

    const struct
    {
        float comp;
        float trim;
    } rows[] = {
        { 0.0f, 0.0f }, { -36.0f, 0.0f }, { -12.0f, -6.0f }, { -36.0f, -36.0f },
        { 0.0f, -36.0f }, { -20.5f, -3.25f }, { -0.1f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "Compress " << row.comp << " dB, Trim " << row.trim << " dB");

        auto core = makeCore ({ 48000.0, row.comp, row.trim, length, 2 });
        auto main = constant (2, length, 0.001f);
        auto side = constant (2, length, 0.0f);
        core->process (viewOf (main, 0, length), viewOf (side, 0, length));

        const double expectedDb = toDecibels (0.999999 * fromDecibels (-row.comp) * fromDecibels (row.trim));

        for (int c = 0; c < 2; ++c)
            for (int i = 2 * 69; i < length; ++i)
                ASSERT_NEAR (toDecibels (main.getSample (c, i) / 0.001), expectedDb, toleranceDb)
                    << "channel " << c << ", sample " << i;

        // No reduction: the value sits at 0 dB apart from the reciprocal's and logarithm's error.
        EXPECT_NEAR (core->getGainReductionDb(), 0.0, gainReductionToleranceDb (48000.0, 0.0));
    }
}

//==============================================================================
TEST (CompressorCore, OnlyTheFirstTwoSideChannelsCount)
{
    constexpr int length = 5000;
    const CoreSettings settings { 48000.0, -24.0f, -3.0f, 256, 2 };
    const auto main = noise (2, length, 30);
    const auto twoChannels = burstyNoise (2, length, 31);

    // A third channel, however loud, changes nothing.
    juce::AudioBuffer<float> threeChannels (3, length);
    threeChannels.copyFrom (0, 0, twoChannels, 0, 0, length);
    threeChannels.copyFrom (1, 0, twoChannels, 1, 0, length);
    const auto loud = fullScaleAlternating (1, length);
    threeChannels.copyFrom (2, 0, loud, 0, 0, length);
    threeChannels.applyGain (2, 0, length, 8.0f);

    const auto reference = render (settings, main, twoChannels, 256);
    expectSameBits (reference, render (settings, main, threeChannels, 256));

    // The second channel does count: the same side without it compresses differently.
    juce::AudioBuffer<float> firstOnly (1, length);
    firstOnly.copyFrom (0, 0, twoChannels, 0, 0, length);
    const auto withoutSecond = render (settings, main, firstOnly, 256);
    EXPECT_FALSE (std::memcmp (reference.getReadPointer (0), withoutSecond.getReadPointer (0), sizeof (float) * length) == 0);

    // A one-channel side uses its own magnitude: the same as that channel beside a quieter one,
    // and the same for the inverted channel.
    juce::AudioBuffer<float> withQuieterSecond (2, length);
    withQuieterSecond.copyFrom (0, 0, firstOnly, 0, 0, length);
    withQuieterSecond.copyFrom (1, 0, firstOnly.getReadPointer (0), length, -0.5f);
    expectSameBits (render (settings, main, withQuieterSecond, 256), withoutSecond);

    juce::AudioBuffer<float> inverted (firstOnly);
    inverted.applyGain (-1.0f);
    expectSameBits (withoutSecond, render (settings, main, inverted, 256));
}

TEST (CompressorCore, SideWithoutChannelsCountsAsSilence)
{
    constexpr int length = 2000;
    const auto input = noise (2, length, 35);

    auto core = makeCore ({ 48000.0, -30.0f, 0.0f, 256, 2 });
    juce::AudioBuffer<float> wet (input);

    for (int offset = 0; offset < length; offset += 250)
        core->process (viewOf (wet, offset, 250), { nullptr, 0, 0, 250 });

    expectSameBits (render ({ 48000.0, -30.0f, 0.0f, 256, 2 }, input, constant (1, length, 0.0f), 250), wet);
}

//==============================================================================
TEST (CompressorCore, ReductionArrivesOverTheLookaheadBeforeTheLoudSample)
{
    // The detector jumps from silence to full scale at time T. The gain starts falling at T,
    // while the output still carries audio from T − N, and follows the cascade of the two
    // averages (a box of L1 samples convolved with a box of L2), so that it is fully reduced at
    // T + N − 1: the loud sample, leaving at T + N, and the one before it get the whole reduction.
    for (const auto& row : rateTable)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz");

        const int n = row.lookahead;
        const int t = 4 * n + 3;
        const int length = t + 3 * n;

        auto main = constant (1, length, 0.5f);
        auto side = constant (1, length, 0.0f);
        juce::FloatVectorOperations::fill (side.getWritePointer (0) + t, 1.0f, length - t);

        // Trim balances the make-up gain, so that the net gain stays near 1.
        auto core = makeCore ({ row.sampleRate, -24.0f, -24.0f, length, 2 });
        core->process (viewOf (main, 0, length), viewOf (side, 0, length));

        const auto gain = [&] (int i) { return static_cast<double> (main.getSample (0, i)) / 0.5; };
        const double quiet = gain (t - 1);
        const double reduced = gain (length - 1);
        EXPECT_NEAR (toDecibels (reduced / quiet), -24.0, 0.02);

        // Cumulative weight of the cascade after k + 1 samples.
        std::vector<double> kernel (static_cast<size_t> (n), 0.0);
        for (uint64_t i = 0; i < row.firstLength; ++i)
            for (uint64_t j = 0; j < row.secondLength; ++j)
                kernel[i + j] += 1.0 / static_cast<double> (row.firstLength * row.secondLength);

        double weight = 0.0;

        for (int i = t - n; i < length; ++i)
        {
            if (i >= t && i - t < n)
                weight += kernel[static_cast<size_t> (i - t)];

            const double expected = quiet - (quiet - reduced) * (i >= t + n - 1 ? 1.0 : weight);
            ASSERT_NEAR (gain (i), expected, 1.0e-5) << "sample T + " << (i - t);
        }
    }
}

TEST (CompressorCore, ReleaseDependsOnHowLongTheDetectorWasLoud)
{
    // A single full-scale detector sample is held for the lookahead, so the loud sample leaves
    // with the whole reduction, and the gain recovers within a few samples after the hold. After
    // a long loud passage the slow follower has come down too and the recovery takes far longer.
    constexpr int n = 69;
    constexpr int t = 500;
    constexpr int length = t + 3 * n;
    const CoreSettings settings { 48000.0, -24.0f, -24.0f, 48000 + length, 2 };

    const auto gainAt = [] (const juce::AudioBuffer<float>& wet, int i) { return wet.getSample (0, i) / 0.5; };

    {
        auto core = makeCore (settings);
        auto main = constant (1, length, 0.5f);
        auto side = constant (1, length, 0.0f);
        side.setSample (0, t, -1.0f);
        core->process (viewOf (main, 0, length), viewOf (side, 0, length));

        const double quiet = gainAt (main, t - 1);
        EXPECT_NEAR (toDecibels (gainAt (main, t + n - 1) / quiet), -24.0, 0.02);
        EXPECT_NEAR (toDecibels (gainAt (main, t + n) / quiet), -24.0, 0.25) << "the loud sample itself";
        EXPECT_NEAR (toDecibels (gainAt (main, t + 2 * n + 20) / quiet), 0.0, 0.1) << "recovered soon after the hold";

        // The value is the block's smallest gain, not its last one; a silent block reads no reduction.
        EXPECT_NEAR (core->getGainReductionDb(), -24.0f, 0.05);
        auto nextMain = constant (1, 256, 0.5f);
        auto nextSide = constant (1, 256, 0.0f);
        core->process (viewOf (nextMain, 0, 256), viewOf (nextSide, 0, 256));
        EXPECT_NEAR (core->getGainReductionDb(), 0.0f, 0.1);
    }

    {
        constexpr int loud = 48000;
        auto core = makeCore (settings);
        auto main = constant (1, loud + length, 0.5f);
        auto side = constant (1, loud + length, 0.0f);
        juce::FloatVectorOperations::fill (side.getWritePointer (0) + t, 1.0f, loud);
        core->process (viewOf (main, 0, loud + length), viewOf (side, 0, loud + length));

        const double quiet = gainAt (main, t - 1);
        const int end = t + loud;
        EXPECT_NEAR (toDecibels (gainAt (main, end + n - 1) / quiet), -24.0, 0.02);
        EXPECT_LT (toDecibels (gainAt (main, end + 2 * n + 20) / quiet), -12.0) << "still held down after the hold";
    }
}

//==============================================================================
TEST (CompressorCore, ResetRestartsFromSilenceAndUnityGain)
{
    constexpr int length = 3000;
    constexpr int lookahead = 69;
    const CoreSettings settings { 48000.0, -18.0f, -2.0f, 512, 2 };
    const auto history = burstyNoise (2, length, 40);
    const auto input = noise (2, length, 41);
    const auto side = burstyNoise (2, length, 42);

    auto core = makeCore (settings);
    juce::AudioBuffer<float> used (history);
    juce::AudioBuffer<float> usedSide (history);
    processInBlocks (*core, used, usedSide, 512);

    const float reductionBefore = core->getGainReductionDb();
    ASSERT_LT (reductionBefore, -1.0f);

    core->reset();
    EXPECT_EQ (core->getGainReductionDb(), reductionBefore);

    juce::AudioBuffer<float> wet (input);
    juce::AudioBuffer<float> wetSide (side);
    processInBlocks (*core, wet, wetSide, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < lookahead; ++i)
            ASSERT_EQ (wet.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;

    // Nothing of the history survives: the core continues as a freshly prepared one.
    expectSameBits (render (settings, input, side, 512), wet);
}

TEST (CompressorCore, ResetDuringAGlideJumpsToTheTargets)
{
    constexpr int length = 3000;
    const auto input = noise (2, length, 45);
    const auto side = burstyNoise (2, length, 46);

    auto core = makeCore ({ 48000.0, -6.0f, 0.0f, 512, 2 });
    core->setComp (-30.0f);
    core->setTrim (-4.0f);
    juce::AudioBuffer<float> warmUp (input);
    juce::AudioBuffer<float> warmUpSide (side);
    processInBlocks (*core, warmUp, warmUpSide, 100, 0, 300);

    core->reset();
    juce::AudioBuffer<float> wet (input);
    juce::AudioBuffer<float> wetSide (side);
    processInBlocks (*core, wet, wetSide, 512);

    expectSameBits (render ({ 48000.0, -30.0f, -4.0f, 512, 2 }, input, side, 512), wet);
}

TEST (CompressorCore, PreparingAgainStartsAfresh)
{
    constexpr int length = 3000;
    const auto input = noise (3, length, 47);
    const auto side = burstyNoise (2, length, 48);

    auto core = makeCore ({ 96000.0, -12.0f, 0.0f, 256, 2 });
    juce::AudioBuffer<float> used (burstyNoise (2, length, 49));
    juce::AudioBuffer<float> usedSide (side);
    processInBlocks (*core, used, usedSide, 256);
    core->setComp (-20.0f);

    core->prepare ({ 48000.0, 1024, 3 });
    EXPECT_EQ (core->getLatencySamples(), 69);

    juce::AudioBuffer<float> wet (input);
    juce::AudioBuffer<float> wetSide (side);
    processInBlocks (*core, wet, wetSide, 1024);

    expectSameBits (render ({ 48000.0, -20.0f, 0.0f, 1024, 3 }, input, side, 1024), wet);
}

//==============================================================================
// The detection scale s and the make-up gain glide from their old to their new values by a
// constant factor per sample, over floor (0.03 × rate) samples from the first sample of the
// block after the change: value (k) = old × (new / old)^(k / steps) for k = 1 .. steps.
double glide (double from, double to, int k, int steps)
{
    if (k <= 0)
        return from;

    if (k >= steps)
        return to;

    return from * std::pow (to / from, static_cast<double> (k) / static_cast<double> (steps));
}

TEST (CompressorCore, MakeUpGainGlidesLinearlyInDecibels)
{
    const struct
    {
        double sampleRate;
        int steps;
        float comp0, trim0, comp1, trim1;
    } rows[] = {
        { 48000.0, 1440, -6.0f, 0.0f, -30.0f, 0.0f },
        { 48000.0, 1440, -30.0f, 0.0f, 0.0f, -12.0f },
        { 44100.0, 1323, 0.0f, 0.0f, -36.0f, 0.0f },
        { 44100.0, 1323, -10.0f, -36.0f, -10.0f, 0.0f },
        { 96000.0, 2880, -3.0f, -3.0f, -15.0f, -9.0f },
    };

    constexpr int blockSize = 256;
    constexpr int change = 2 * blockSize;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz: Compress " << row.comp0 << " -> " << row.comp1
                                         << " dB, Trim " << row.trim0 << " -> " << row.trim1 << " dB");

        // With a silent detector the gain before make-up is the same whatever the Compress
        // amount, so the ratio of two renders is the ratio of their make-up gains.
        const int length = change + row.steps + 2 * blockSize;
        const auto side = constant (1, length, 0.0f);

        auto held = makeCore ({ row.sampleRate, row.comp0, row.trim0, blockSize, 2 });
        auto changed = makeCore ({ row.sampleRate, row.comp0, row.trim0, blockSize, 2 });
        auto heldWet = constant (2, length, 0.25f);
        auto changedWet = constant (2, length, 0.25f);
        auto heldSide = side;
        auto changedSide = side;

        processInBlocks (*held, heldWet, heldSide, blockSize);
        processInBlocks (*changed, changedWet, changedSide, blockSize, 0, change);
        changed->setComp (row.comp1);
        changed->setTrim (row.trim1);
        processInBlocks (*changed, changedWet, changedSide, blockSize, change, length - change);

        const auto ratioDb = [&] (int c, int i)
        { return toDecibels (static_cast<double> (changedWet.getSample (c, i)) / heldWet.getSample (c, i)); };

        const double finalDb = ratioDb (0, length - 1);
        EXPECT_NEAR (finalDb, (row.comp0 - row.comp1) + (row.trim1 - row.trim0), 0.003);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < change; ++i)
                ASSERT_EQ (changedWet.getSample (c, i), heldWet.getSample (c, i)) << "channel " << c << ", sample " << i;

            for (int i = change; i < length; ++i)
            {
                const int k = i - change + 1;
                const double expected = finalDb * std::min (1.0, static_cast<double> (k) / row.steps);
                ASSERT_NEAR (ratioDb (c, i), expected, 0.003) << "channel " << c << ", step " << k;
            }
        }
    }
}

TEST (CompressorCore, DetectionScaleGlidesWithTheMakeUpGain)
{
    // A full-scale detector and a Compress amount that grows: the raw gain 1 / (1 + s) falls
    // sample by sample, so the sliding minimum and the fast follower pass it on unchanged and
    // the applied gain is the cascade average of 1 / (1 + s) over the last N samples, times the
    // make-up gain. Both glides are modelled from their end points; a glide of another shape,
    // length or start shows as a deviation of tenths of a dB or more.
    const struct
    {
        double sampleRate;
        int steps;
        float comp0, comp1;
    } rows[] = {
        { 48000.0, 1440, -6.0f, -30.0f },
        { 48000.0, 1440, 0.0f, -36.0f },
        { 44100.0, 1323, -12.0f, -18.0f },
    };

    constexpr int blockSize = 128;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz: Compress " << row.comp0 << " -> " << row.comp1 << " dB");

        const int n = static_cast<int> (CompressorCore::lookaheadFor (row.sampleRate));
        const auto [l1, l2] = CompressorCore::stageLengthsFor (static_cast<uint64_t> (n));
        const int change = 8 * blockSize;
        const int length = change + row.steps + 4 * blockSize;

        auto core = makeCore ({ row.sampleRate, row.comp0, 0.0f, blockSize, 2 });
        auto wet = constant (1, length, 0.25f);
        auto side = fullScaleAlternating (2, length);
        processInBlocks (*core, wet, side, blockSize, 0, change);
        core->setComp (row.comp1);
        processInBlocks (*core, wet, side, blockSize, change, length - change);

        // End points as the core forms them: g = 2^(−Compress × log2 (10) / 20) by the fast
        // power, s = g − 1 (2^−15 at Compress 0), make-up 0.999999 × g × the Trim gain at 0 dB.
        const double trimGain = fastPow2 (0.0f);
        const double g0 = fastPow2 (-0.1660964f * row.comp0);
        const double g1 = fastPow2 (-0.1660964f * row.comp1);
        const double s0 = static_cast<double> (static_cast<float> (g0) - 1.0f);
        const double s1 = static_cast<double> (static_cast<float> (g1) - 1.0f);

        std::vector<double> raw (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
            raw[static_cast<size_t> (i)] = 1.0 / (1.0 + glide (s0, s1, i - change + 1, row.steps));

        for (int i = change - 2 * n; i < length; ++i)
        {
            double cascade = 0.0;

            for (uint64_t a = 0; a < l1; ++a)
                for (uint64_t b = 0; b < l2; ++b)
                    cascade += raw[static_cast<size_t> (i) - a - b];

            cascade /= static_cast<double> (l1 * l2);

            const double makeUp = glide (0.999999 * g0 * trimGain, 0.999999 * g1 * trimGain, i - change + 1, row.steps);
            const double expectedDb = toDecibels (makeUp * cascade);

            // The glides accumulate a per-step factor in single precision (about 1.7e-4 at most).
            ASSERT_NEAR (toDecibels (wet.getSample (0, i) / 0.25), expectedDb, 0.003 + reciprocalErrorDb)
                << "sample " << (i - change) << " after the change";
        }
    }
}

TEST (CompressorCore, SettingTheSameValuesAgainChangesNothing)
{
    constexpr int length = 4000;
    const auto input = noise (2, length, 50);
    const auto side = burstyNoise (2, length, 51);

    const auto renderWithRepeats = [&] (bool repeat)
    {
        auto core = makeCore ({ 48000.0, -9.0f, -1.0f, 200, 2 });
        juce::AudioBuffer<float> wet (input);
        juce::AudioBuffer<float> sideCopy (side);

        for (int block = 0; block < length / 200; ++block)
        {
            if (block == 3)
            {
                core->setComp (-27.0f);
                core->setTrim (-5.0f);
            }
            else if (repeat && block != 0)
            {
                // Within the glide and after it: the same targets again.
                core->setComp (block < 3 ? -9.0f : -27.0f);
                core->setTrim (block < 3 ? -1.0f : -5.0f);
            }

            processInBlocks (*core, wet, sideCopy, 200, block * 200, 200);
        }

        return wet;
    };

    expectSameBits (renderWithRepeats (false), renderWithRepeats (true));
}

//==============================================================================
TEST (CompressorCore, ZeroSampleBlockOnlyStoresTheReductionOfAnEmptyMinimum)
{
    constexpr int length = 3000;
    constexpr int blockSize = 250;
    const auto input = noise (2, length, 60);
    const auto side = burstyNoise (2, length, 61);

    const auto renderWithEmptyBlocks = [&] (bool withEmpty)
    {
        auto core = makeCore ({ 48000.0, -15.0f, 0.0f, blockSize, 2 });
        juce::AudioBuffer<float> wet (input);
        juce::AudioBuffer<float> sideCopy (side);

        for (int offset = 0; offset < length; offset += blockSize)
        {
            if (offset == 4 * blockSize)
                core->setComp (-33.0f); // taken by the empty block, but not advanced by it

            if (withEmpty)
            {
                core->process (viewOf (wet, offset, 0), viewOf (sideCopy, offset, 0));
                // fastLog2 (0) × 6.0206: about −126.99993 × 6.0206.
                EXPECT_NEAR (core->getGainReductionDb(), -764.6, 0.05);
            }

            core->process (viewOf (wet, offset, blockSize), viewOf (sideCopy, offset, blockSize));
            EXPECT_GT (core->getGainReductionDb(), -60.0f);
        }

        return wet;
    };

    expectSameBits (renderWithEmptyBlocks (false), renderWithEmptyBlocks (true));
}

//==============================================================================
TEST (CompressorCore, OutputDoesNotDependOnHowTheAudioIsSplitIntoBlocks)
{
    constexpr int length = 6000;
    const auto input = noise (2, length, 70);
    const auto side = burstyNoise (2, length, 71);

    // Compress and Trim change after prepare, so that both glides run across block boundaries.
    const auto renderSplit = [&] (int blockSize)
    {
        auto core = makeCore ({ 48000.0, -3.0f, 0.0f, length, 2 });
        core->setComp (-28.0f);
        core->setTrim (-6.0f);
        juce::AudioBuffer<float> wet (input);
        juce::AudioBuffer<float> sideCopy (side);
        processInBlocks (*core, wet, sideCopy, blockSize);
        return wet;
    };

    const auto whole = renderSplit (length);

    for (const int blockSize : { 1, 7, 64, 500, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        expectSameBits (whole, renderSplit (blockSize));
    }
}

TEST (CompressorCore, ProcessAllocatesNothingAndTakesNoLock)
{
    constexpr int maximumBlockSize = 512;
    constexpr int length = 8192;

    auto core = makeCore ({ 48000.0, -10.0f, 0.0f, maximumBlockSize, 2 });
    auto main = noise (2, length, 80);
    auto side = burstyNoise (3, length, 81);

    const auto work = [&]
    {
        int offset = 0;
        int round = 0;

        for (const int n : { 512, 0, 1, 7, 512, 300, 64, 512, 0, 511 })
        {
            core->setComp (round % 2 == 0 ? -30.0f : -5.0f);
            core->setTrim (round % 3 == 0 ? -12.0f : 0.0f);
            const uint32_t sideChannels = static_cast<uint32_t> (round % 4);
            core->process (viewOf (main, offset, n),
                           { side.getArrayOfWritePointers(), sideChannels, static_cast<uint32_t> (offset), static_cast<uint32_t> (n) });
            (void) core->getGainReductionDb();
            offset += n;
            ++round;
        }
    };

    testing_support::expectRealtimeSafe (work);
}
} // namespace
