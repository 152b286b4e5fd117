// Audio and sample rates that are not finite, through the built plug-in: a NaN or infinite
// input sample is heard as silence on every path, bit for bit, and a sample rate that is not a
// number above 0 passes the audio through undelayed, as a rate above 384 kHz does.

#include "HostedDrellin.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), numSamples);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        part.copyFrom (c, 0, buffer, c, start, numSamples);

    return part;
}
} // namespace

class HostedNonFinite : public HostedDrellin
{
protected:
    static constexpr int blockSize = 256;
    static constexpr int switchAt = 8 * blockSize;

    /** A fresh instance at 48 kHz with Compress -24 dB, HF Sens 60 % and the given mix, fed the
        input in two calls: Bypass is switched on between them when asked, so that the second
        call starts with the crossfade. */
    static juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, float mix, bool bypass)
    {
        auto plugin = loadAnother();

        if (! plugin->isLoaded())
        {
            ADD_FAILURE() << plugin->getError();
            return {};
        }

        EXPECT_TRUE (plugin->setParameterText ("COMP", "-24"));
        EXPECT_TRUE (plugin->setParameterText ("HFSENS", "60"));
        EXPECT_TRUE (plugin->setParameterText ("MIX", juce::String (mix)));
        plugin->prepare (48000.0, blockSize);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        const auto first = plugin->render (slice (input, 0, switchAt), blockSize);

        if (bypass)
        {
            EXPECT_TRUE (plugin->setParameter ("BYPASS", 1.0f));
        }

        const auto second = plugin->render (slice (input, switchAt, input.getNumSamples() - switchAt), blockSize);

        for (int c = 0; c < 2; ++c)
        {
            output.copyFrom (c, 0, first, c, 0, switchAt);
            output.copyFrom (c, switchAt, second, c, 0, input.getNumSamples() - switchAt);
        }

        EXPECT_EQ (plugin->getGuardViolations(), 0);
        return output;
    }
};

TEST_F (HostedNonFinite, InputSamplesAreHeardAsSilenceBitForBit)
{
    const auto clean = testSignal (2, 16 * blockSize, 5);
    // Two blocks after the switch: inside the bypass crossfade when Bypass goes on.
    const int badStart = switchAt + 2 * blockSize;

    for (const bool bypass : { false, true })
    {
        for (const float mix : { 100.0f, 0.0f })
        {
            for (const bool wholeBlock : { false, true })
            {
                for (const bool bothChannels : { false, true })
                {
                    const auto withValue = [&] (float value)
                    {
                        auto input = clean;

                        for (int c = bothChannels ? 0 : 1; c < 2; ++c)
                            for (int i = wholeBlock ? 0 : 101; i < (wholeBlock ? blockSize : 102); ++i)
                                input.setSample (c, badStart + i, value);

                        return input;
                    };

                    const auto expected = render (withValue (0.0f), mix, bypass);
                    ASSERT_TRUE (allFinite (expected));

                    for (const float value : { notANumber, infinity, -infinity })
                    {
                        SCOPED_TRACE (::testing::Message() << value << (wholeBlock ? " over a whole block" : " in one sample")
                                                           << (bothChannels ? " on both channels" : " on one channel")
                                                           << ", Mix " << mix << (bypass ? ", Bypass switched on" : ""));
                        const auto output = render (withValue (value), mix, bypass);
                        EXPECT_TRUE (allFinite (output));
                        EXPECT_TRUE (sameBits (output, expected));
                    }
                }
            }
        }
    }
}

TEST_F (HostedNonFinite, SampleRatesThatAreNotANumberAboveZeroPassTheAudioThroughUndelayed)
{
    auto input = testSignal (2, 6000, 3);
    input.setSample (0, 1000, notANumber);
    input.setSample (1, 2000, infinity);
    input.setSample (0, 3000, -infinity);
    auto expected = input;

    for (const int i : { 1000, 2000, 3000 })
        for (int c = 0; c < 2; ++c)
            if (! std::isfinite (expected.getSample (c, i)))
                expected.setSample (c, i, 0.0f);

    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 0.0, -44100.0 };

    for (const double rate : rates)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        auto plugin = loadAnother();
        ASSERT_TRUE (plugin->isLoaded()) << plugin->getError();
        EXPECT_TRUE (plugin->setParameterText ("COMP", "-30"));
        EXPECT_TRUE (plugin->setParameterText ("MIX", "70"));

        // First at a supported rate, where the lookahead is reported, then at the bad one.
        plugin->prepare (48000.0, 512);
        ASSERT_GT (plugin->getInstance().getLatencySamples(), 0);

        plugin->prepare (rate, 512);
        EXPECT_EQ (plugin->getInstance().getLatencySamples(), 0);

        const auto output = plugin->render (input, 512);
        EXPECT_TRUE (allFinite (output));
        EXPECT_TRUE (sameBits (output, expected));
        EXPECT_EQ (plugin->getGuardViolations(), 0);
    }
}
