// NaN and infinite input samples: the scan that finds them, and the rule that every path of
// the processor hears them as silence, so that the output is exactly what the same input with
// those samples set to 0 gives, and always finite.

#include "BlockTestSupport.h"
#include "ChainTestSupport.h"

#include "kvl/processor/NonFiniteSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace
{
using namespace processor_test;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------------------------
// The scan and the replacement

template <typename Sample>
Sample withBits (uint64_t bits)
{
    Sample sample;

    if constexpr (sizeof (Sample) == 4)
    {
        const auto narrow = static_cast<uint32_t> (bits);
        std::memcpy (&sample, &narrow, sizeof (sample));
    }
    else
    {
        std::memcpy (&sample, &bits, sizeof (sample));
    }

    return sample;
}

template <typename Sample>
void checkScanFindsEveryNonFiniteValueAtEveryPosition()
{
    using Limits = std::numeric_limits<Sample>;
    const bool isFloat = sizeof (Sample) == 4;
    // Quiet and signalling NaNs of both signs, with the largest payload too, and both infinities.
    const Sample nonFinite[] = { Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::signaling_NaN(),
                                 Limits::infinity(), -Limits::infinity(),
                                 withBits<Sample> (isFloat ? 0xffffffffu : 0xffffffffffffffffu),
                                 withBits<Sample> (isFloat ? 0x7f800001u : 0x7ff0000000000001u) };
    // The finite values nearest to them must stay as they are, bit for bit.
    const Sample finite[] = { Limits::max(), Limits::lowest(), Limits::denorm_min(), Sample (-0.0), Sample (1) };

    // Lengths around the vector widths, so that a vector body and every tail length are covered.
    for (const int length : { 0, 1, 3, 4, 5, 8, 15, 16, 17, 33, 97 })
    {
        juce::AudioBuffer<Sample> clean (2, length);

        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                clean.setSample (c, i, finite[(size_t) (i + c) % std::size (finite)]);

        EXPECT_FALSE (kvl::containsNonFinite (clean.getReadPointer (0), length)) << length;

        auto untouched = clean;
        kvl::silenceNonFiniteSamples (untouched);
        EXPECT_TRUE (hasSameBits (untouched, clean)) << length;

        for (int position = 0; position < length; ++position)
        {
            for (const Sample value : nonFinite)
            {
                auto buffer = clean;
                buffer.setSample (1, position, value);
                ASSERT_TRUE (kvl::containsNonFinite (buffer.getReadPointer (1), length))
                    << "length " << length << ", position " << position << ", value " << value;

                kvl::silenceNonFiniteSamples (buffer);
                auto expected = clean;
                expected.setSample (1, position, Sample (0));
                ASSERT_TRUE (hasSameBits (buffer, expected)) << "length " << length << ", position " << position;
            }
        }
    }
}

TEST (NonFiniteSamples, ScanFindsEveryNonFiniteValueAndReplacementTouchesNothingElse)
{
    checkScanFindsEveryNonFiniteValueAtEveryPosition<float>();
    checkScanFindsEveryNonFiniteValueAtEveryPosition<double>();
}

// ---------------------------------------------------------------------------------------------
// The product: non-finite input against the same input with zeros

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int numBlocks = 40;
constexpr int length = block * numBlocks;

enum class Path
{
    active,           // BYPASS off, processBlock
    bypassDuringFade, // BYPASS turned on two blocks before the bad samples: mid-crossfade
    bypassAfterFade,  // BYPASS on long before them, and off again a few blocks after
    hostBypassedCall, // the host's bypassed call with BYPASS off: the audio passes through
    aboveRateLimit,   // 768 kHz: the audio passes through
};

struct PathCase
{
    const char* name;
    Path path;
    float mix;
};

void PrintTo (const PathCase& c, std::ostream* os) { *os << c.name; }

// Stereo noise over a tone, louder in the second half, so that the compressor moves.
Signal programme()
{
    Signal signal = silence (2, length);
    uint32_t noise = 0x2468aceu;

    for (size_t c = 0; c < 2; ++c)
    {
        for (int i = 0; i < length; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const float white = static_cast<float> (noise >> 8) / 8388608.0f - 1.0f;
            const float level = i < length / 2 ? 0.05f : 0.6f;
            signal[c][(size_t) i] = level * (0.7f * std::sin (0.031f * (float) i + (float) c) + 0.3f * white);
        }
    }

    return signal;
}

Signal renderOnPath (const PathCase& c, const Signal& input)
{
    auto processor = std::make_unique<DrellinAudioProcessor>();
    setPlain (*processor, "COMP", -24.0f);
    setPlain (*processor, "HFSENS", 60.0f);
    setPlain (*processor, "MIX", c.mix);
    prepareAsHost (*processor, c.path == Path::aboveRateLimit ? 768000.0 : rate, block);

    Signal output = input;
    std::vector<float*> pointers (2);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (c.path == Path::bypassDuringFade && b == 6)
            setPlain (*processor, "BYPASS", 1.0f);

        if (c.path == Path::bypassAfterFade && (b == 2 || b == 20))
            setPlain (*processor, "BYPASS", b == 2 ? 1.0f : 0.0f);

        for (size_t ch = 0; ch < 2; ++ch)
            pointers[ch] = output[ch].data() + b * block;

        juce::AudioBuffer<float> buffer (pointers.data(), 2, block);

        if (c.path == Path::hostBypassedCall)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
    }

    return output;
}

bool allFinite (const Signal& signal)
{
    for (const auto& channel : signal)
        for (const float sample : channel)
            if (! std::isfinite (sample))
                return false;

    return true;
}

class NonFiniteInput : public ::testing::TestWithParam<PathCase>
{
};

TEST_P (NonFiniteInput, IsHeardAsSilenceBitForBitAndTheOutputStaysFinite)
{
    const auto& c = GetParam();
    const Signal clean = programme();
    // Where the bad samples go: block 8 lies inside the crossfade of bypassDuringFade, block
    // 16 inside the bypassed stretch of bypassAfterFade (which leaves bypass at block 20).
    const int badBlock = c.path == Path::bypassAfterFade ? 16 : 8;

    for (const bool wholeBlock : { false, true })
    {
        for (const bool bothChannels : { false, true })
        {
            const auto withValue = [&] (float value)
            {
                Signal signal = clean;

                for (size_t ch = bothChannels ? 0 : 1; ch < 2; ++ch)
                    for (int i = wholeBlock ? 0 : 37; i < (wholeBlock ? block : 38); ++i)
                        signal[ch][(size_t) (badBlock * block + i)] = value;

                return signal;
            };

            const Signal expected = renderOnPath (c, withValue (0.0f));
            ASSERT_TRUE (allFinite (expected));

            for (const float value : { notANumber, infinity, -infinity })
            {
                SCOPED_TRACE (::testing::Message() << value << (wholeBlock ? " over a whole block" : " in one sample")
                                                   << (bothChannels ? " on both channels" : " on one channel"));
                const Signal output = renderOnPath (c, withValue (value));
                EXPECT_TRUE (allFinite (output));
                EXPECT_TRUE (bitEqual (output, expected, 0, length));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Paths, NonFiniteInput,
    ::testing::Values (PathCase { "Active_Mix100", Path::active, 100.0f },
                       PathCase { "Active_Mix0", Path::active, 0.0f },
                       PathCase { "BypassDuringFade_Mix100", Path::bypassDuringFade, 100.0f },
                       PathCase { "BypassDuringFade_Mix0", Path::bypassDuringFade, 0.0f },
                       PathCase { "BypassAfterFade_Mix100", Path::bypassAfterFade, 100.0f },
                       PathCase { "BypassAfterFade_Mix0", Path::bypassAfterFade, 0.0f },
                       PathCase { "HostBypassedCall", Path::hostBypassedCall, 100.0f },
                       PathCase { "AboveRateLimit", Path::aboveRateLimit, 100.0f }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
