#include "plugin/engine/WholeSampleDelay.h"

#include <RealtimeMonitor.h>

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using FrameworkDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// The framework's interpolating delay line set up for a whole-sample delay, as the signal
// chain used it: the oracle.
void prepareFrameworkDelay (FrameworkDelay& delay, uint32_t delaySamples, uint32_t blockLength, uint32_t numChannels)
{
    delay.setMaximumDelayInSamples (static_cast<int> (delaySamples));
    delay.prepare ({ 48000.0, blockLength, numChannels });
    delay.setDelay (static_cast<float> (delaySamples));
}

// Equal bit for bit, except that a zero may come out with either sign.
bool sameSample (float expected, float actual)
{
    if (expected == 0.0f && actual == 0.0f)
        return true;

    return std::memcmp (&expected, &actual, sizeof (float)) == 0;
}

// Finite samples of every kind: ordinary values of both signs, zeros of both signs, values of
// up to half the largest float and below the smallest normal one. (Not beyond half: the
// framework's delay line multiplies the difference of two neighbouring samples by its zero
// fraction, and a difference that overflows turns its output into NaN.)
float randomSample (std::mt19937& random)
{
    std::uniform_int_distribution<int> kind (0, 9);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    switch (kind (random))
    {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return uniform (random) * 0.5f * std::numeric_limits<float>::max();
        case 3: return uniform (random) * std::numeric_limits<float>::min();
        default: return uniform (random);
    }
}

class DelayPair
{
public:
    void prepare (uint32_t delaySamples, uint32_t blockLength, uint32_t channels)
    {
        prepareFrameworkDelay (oracle, delaySamples, blockLength, channels);
        delay.prepare (channels, delaySamples);
        maxBlock = blockLength;
        numChannels = channels;
        buffer.setSize (static_cast<int> (channels), static_cast<int> (blockLength));
        expected.setSize (static_cast<int> (channels), static_cast<int> (blockLength));
    }

    void reset()
    {
        oracle.reset();
        delay.reset();
    }

    // Random blocks (lengths 1 to the prepared maximum, the channel count sometimes below the
    // prepared one) through both delays; returns the first mismatch as text, or "".
    std::string run (uint32_t numSamples, std::mt19937& random)
    {
        std::uniform_int_distribution<uint32_t> lengths (1, maxBlock);
        std::uniform_int_distribution<uint32_t> channelCounts (1, numChannels);
        std::uniform_int_distribution<int> oneInFour (0, 3);

        for (uint32_t done = 0; done < numSamples;)
        {
            const uint32_t length = oneInFour (random) == 0 ? 1 : lengths (random);
            const uint32_t channels = oneInFour (random) == 0 ? channelCounts (random) : numChannels;

            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < length; ++i)
                    buffer.setSample ((int) c, (int) i, randomSample (random));

            for (uint32_t c = 0; c < channels; ++c)
                expected.copyFrom ((int) c, 0, buffer, (int) c, 0, (int) length);

            auto block = juce::dsp::AudioBlock<float> (expected).getSubsetChannelBlock (0, channels).getSubBlock (0, length);
            oracle.process (juce::dsp::ProcessContextReplacing<float> (block));
            delay.process ({ buffer.getArrayOfWritePointers(), channels, 0, length });

            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < length; ++i)
                    if (! sameSample (expected.getSample ((int) c, (int) i), buffer.getSample ((int) c, (int) i)))
                        return "channel " + std::to_string (c) + ", sample " + std::to_string (done + i)
                               + ": " + std::to_string (buffer.getSample ((int) c, (int) i)) + " instead of "
                               + std::to_string (expected.getSample ((int) c, (int) i));

            done += length;
        }

        return {};
    }

private:
    FrameworkDelay oracle;
    WholeSampleDelay delay;
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> expected;
    uint32_t maxBlock = 0;
    uint32_t numChannels = 0;
};
} // namespace

// Every delay from 1 to the lookahead at 384 kHz, against the framework's delay line: random
// block splits, blocks with fewer channels than prepared, resets and re-prepares with other
// block lengths, channel counts and delays in between.
TEST (WholeSampleDelay, MatchesTheFrameworkDelayLineForEveryLookahead)
{
    std::mt19937 random (11);
    std::uniform_int_distribution<uint32_t> blockLengths (1, 700);

    for (uint32_t n = 1; n <= 557; ++n)
    {
        DelayPair pair;
        pair.prepare (n, (n % 3 == 0) ? 1 : blockLengths (random) | 1, 1 + n % 3);
        auto mismatch = pair.run (2 * n + 300, random);

        pair.reset();
        if (mismatch.empty())
            mismatch = pair.run (3 * n + 100, random);

        pair.prepare (n, blockLengths (random), 3);
        if (mismatch.empty())
            mismatch = pair.run (2 * n + 700, random);

        // Prepared again for another delay, as after a change of sample rate.
        const uint32_t other = 1 + (n * 7) % 557;
        pair.prepare (other, blockLengths (random), 2);
        if (mismatch.empty())
            mismatch = pair.run (2 * other + 300, random);

        ASSERT_EQ (mismatch, "") << "delay " << n << ", then " << other;
    }
}

// Inf and NaN come out exactly N samples later, as they went in, and nowhere else.
TEST (WholeSampleDelay, PassesNonFiniteSamplesThroughAtTheirTime)
{
    for (uint32_t n : { 1u, 2u, 3u, 69u, 557u })
    {
        WholeSampleDelay delay;
        delay.prepare (1, n);
        std::vector<float> samples (3 * n + 10, 0.5f);
        samples[n / 2] = std::numeric_limits<float>::infinity();
        samples[n / 2 + 1] = std::numeric_limits<float>::quiet_NaN();
        const auto input = samples;
        float* channel = samples.data();

        delay.process ({ &channel, 1, 0, static_cast<uint32_t> (samples.size()) });

        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const float expectedSample = i < n ? 0.0f : input[i - n];

            if (std::isnan (expectedSample))
                EXPECT_TRUE (std::isnan (samples[i])) << "delay " << n << ", sample " << i;
            else
                EXPECT_EQ (samples[i], expectedSample) << "delay " << n << ", sample " << i;
        }
    }
}

TEST (WholeSampleDelay, DelayWithGainsEqualsDelayThenMultiplication)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    WholeSampleDelay plain;
    WholeSampleDelay withGains;
    plain.prepare (2, 69);
    withGains.prepare (2, 69);
    juce::AudioBuffer<float> a (2, 200);
    juce::AudioBuffer<float> b (2, 200);
    std::vector<float> gains (200);

    for (int length : { 200, 1, 67, 139, 2 })
    {
        for (int i = 0; i < length; ++i)
        {
            gains[(std::size_t) i] = uniform (random);

            for (int c = 0; c < 2; ++c)
                a.setSample (c, i, uniform (random));
        }

        b.makeCopyOf (a);
        plain.process ({ a.getArrayOfWritePointers(), 2, 0, (uint32_t) length });
        withGains.processWithGains ({ b.getArrayOfWritePointers(), 2, 0, (uint32_t) length }, gains.data());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (a.getSample (c, i) * gains[(std::size_t) i], b.getSample (c, i)) << length << " " << c << " " << i;
    }
}

TEST (WholeSampleDelay, ProcessAndResetNeedNoAllocationLockOrSystemCall)
{
    WholeSampleDelay delay;
    delay.prepare (2, 557);
    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> gains (512, 0.5f);

    testing_support::expectRealtimeSafe ([&] {
        for (int i = 0; i < 10; ++i)
        {
            delay.process ({ buffer.getArrayOfWritePointers(), 2, 0, 512 });
            delay.processWithGains ({ buffer.getArrayOfWritePointers(), 2, 3, 509 }, gains.data());
        }

        delay.reset();
    });
}
