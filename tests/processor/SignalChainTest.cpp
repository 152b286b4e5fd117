// The processor's signal chain as a host drives it: latency, alignment, the dry/wet mix, the
// output meter, reset, the sample-rate limit, block splitting and blocks outside the host
// contract. Everything goes through prepareToPlay and processBlock; parameters are set
// through the parameter tree, as a host or the editor sets them.

#include "AudioTestSupport.h"
#include "ChainTestSupport.h"
#include "RealtimeMonitor.h"

#include "plugin/engine/ChannelBuffer.h"
#include "plugin/engine/CompressorCore.h"
#include "plugin/DrellinAudioProcessor.h"
#include "plugin/engine/HfDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
using namespace processor_test;
using testing_support::meterReadingToleranceDb;
using testing_support::toDecibels;
using testing_support::unityToleranceDb;

constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 512;
constexpr int latencyAt48k = 69;

struct Settings
{
    float comp = 0.0f;
    float trim = 0.0f;
    float hfSens = 0.0f;
    float mix = 100.0f;
};

float plainValue (DrellinAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void apply (DrellinAudioProcessor& processor, const Settings& settings)
{
    setPlain (processor, "COMP", settings.comp);
    setPlain (processor, "TRIM", settings.trim);
    setPlain (processor, "HFSENS", settings.hfSens);
    setPlain (processor, "MIX", settings.mix);
}

std::unique_ptr<DrellinAudioProcessor> makePrepared (const Settings& settings,
                                                     double rate = defaultRate,
                                                     int block = defaultBlock)
{
    auto processor = std::make_unique<DrellinAudioProcessor>();
    apply (*processor, settings);
    prepareAsHost (*processor, rate, block);
    return processor;
}

// Stereo programme material: two sines, one of them well above 3.4 kHz, and noise, under an
// envelope that steps between quiet and loud passages so that the compressor moves. The
// channels differ.
Signal makeProgramme (int numSamples, double rate = defaultRate, int numChannels = 2)
{
    Signal signal (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples)));
    uint32_t noise = 0x12345678u;

    for (int c = 0; c < numChannels; ++c)
    {
        const double low = 180.0 * (c + 1);
        const double high = std::min (5200.0 + 900.0 * c, 0.3 * rate);
        const int passage = std::max (1, static_cast<int> (rate * (0.07 + 0.02 * c)));

        for (int i = 0; i < numSamples; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
            const double envelope = ((i / passage) % 2 == 0) ? 0.04 : 0.85;
            const double t = i / rate;
            const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * low * t)
                           + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * high * t)
                           + 0.2 * white;
            signal[(size_t) c][(size_t) i] = static_cast<float> (envelope * x);
        }
    }

    return signal;
}

// The compressor core alone, fed the way the chain feeds it: the undelayed input through the HF
// detector as the side signal.
Signal renderCore (const Signal& input,
                   int block,
                   const std::function<void (int, HfDetector&, CompressorCore&)>& beforeBlock,
                   double rate = defaultRate)
{
    const auto numChannels = static_cast<uint32_t> (input.size());
    const juce::dsp::ProcessSpec spec { rate, static_cast<uint32_t> (block), numChannels };
    HfDetector detector;
    CompressorCore core;
    beforeBlock (-1, detector, core);
    core.prepare (spec);
    detector.prepare (spec);

    ChannelBuffer work;
    ChannelBuffer side;
    work.setSize (numChannels, spec.maximumBlockSize);
    side.setSize (numChannels, spec.maximumBlockSize);

    Signal output = input;
    const int total = static_cast<int> (input[0].size());

    for (int start = 0, index = 0; start < total; start += block, ++index)
    {
        const int n = std::min (block, total - start);
        beforeBlock (index, detector, core);
        work.setActiveSize (numChannels, static_cast<uint32_t> (n));
        side.setActiveSize (numChannels, static_cast<uint32_t> (n));
        BlockView main = work.getView();
        BlockView detectorView = side.getView();

        for (uint32_t c = 0; c < numChannels; ++c)
            std::copy_n (input[c].data() + start, n, main.channels[c]);

        detector.process (main, detectorView);
        core.process (main, detectorView);

        for (uint32_t c = 0; c < numChannels; ++c)
            std::copy_n (main.channels[c], n, output[c].data() + start);
    }

    return output;
}

::testing::AssertionResult allFinite (const Signal& signal)
{
    for (size_t c = 0; c < signal.size(); ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            if (! std::isfinite (signal[c][i]))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << " is " << signal[c][i];

    return ::testing::AssertionSuccess();
}

float peakOf (const Signal& signal)
{
    float peak = 0.0f;

    for (const auto& channel : signal)
        for (float x : channel)
            peak = std::max (peak, std::abs (x));

    return peak;
}

// ---------------------------------------------------------------------------------------------
// Latency and alignment

struct LatencyCase
{
    double rate;
    int latency;
};

void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, latency " << c.latency;
}

using SignalChainLatency = ::testing::TestWithParam<LatencyCase>;

TEST_P (SignalChainLatency, ReportsTheLookaheadAfterEveryPrepare)
{
    const auto [rate, latency] = GetParam();
    DrellinAudioProcessor processor;

    prepareAsHost (processor, rate, 256);
    EXPECT_EQ (processor.getLatencySamples(), latency);

    // Preparing again at another rate and back lands on the same figure.
    prepareAsHost (processor, rate == 48000.0 ? 96000.0 : 48000.0, 64);
    prepareAsHost (processor, rate, 1024);
    EXPECT_EQ (processor.getLatencySamples(), latency);
}

INSTANTIATE_TEST_SUITE_P (SignalChain,
                          SignalChainLatency,
                          ::testing::Values (LatencyCase { 44100.0, 64 },
                                             LatencyCase { 48000.0, 69 },
                                             LatencyCase { 96000.0, 139 },
                                             LatencyCase { 192000.0, 278 },
                                             LatencyCase { 384000.0, 557 },
                                             LatencyCase { 8000.0, 11 },
                                             LatencyCase { 1400.0, 2 },
                                             // Below 689.0625 Hz the lookahead is held at one sample.
                                             LatencyCase { 700.0, 1 },
                                             LatencyCase { 500.0, 1 },
                                             LatencyCase { 100.0, 1 },
                                             // Above 384 kHz the audio passes undelayed.
                                             LatencyCase { 384001.0, 0 },
                                             LatencyCase { 768000.0, 0 }));

struct ImpulseCase
{
    double rate;
    int block;
    int latency;
};

void PrintTo (const ImpulseCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, blocks of " << c.block << ", latency " << c.latency;
}

using SignalChainImpulse = ::testing::TestWithParam<ImpulseCase>;

TEST_P (SignalChainImpulse, ComesOutExactlyTheLatencyLateAtItsLevel)
{
    const auto [rate, block, latency] = GetParam();
    auto processor = makePrepared (Settings {}, rate, block);
    ASSERT_EQ (processor->getLatencySamples(), latency);

    const int position = 301;
    const float level = 0.5f;
    Signal input = silence (2, position + latency + 3 * block + 10);
    input[0][position] = level;
    input[1][position] = -level;

    const Signal output = render (*processor, input, { block });
    const Signal expected = delayed (input, latency);

    // Silence stays exact silence everywhere but at the delayed impulse.
    Signal zerosElsewhere = output;
    zerosElsewhere[0][(size_t) (position + latency)] = 0.0f;
    zerosElsewhere[1][(size_t) (position + latency)] = 0.0f;
    EXPECT_TRUE (bitEqual (zerosElsewhere, silence (2, (int) input[0].size()), 0, (int) input[0].size()));

    const double tolerance = unityToleranceDb (rate, 0.0);

    for (size_t c = 0; c < 2; ++c)
    {
        const float out = output[c][(size_t) (position + latency)];
        const float in = expected[c][(size_t) (position + latency)];
        ASSERT_GT (out * in, 0.0f) << "channel " << c;
        EXPECT_NEAR (20.0 * std::log10 (out / in), 0.0, tolerance) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (SignalChain,
                          SignalChainImpulse,
                          ::testing::Values (ImpulseCase { 44100.0, 512, 64 },
                                             ImpulseCase { 48000.0, 512, 69 },
                                             ImpulseCase { 48000.0, 37, 69 },
                                             ImpulseCase { 48000.0, 1, 69 },
                                             ImpulseCase { 96000.0, 256, 139 },
                                             ImpulseCase { 192000.0, 1024, 278 },
                                             ImpulseCase { 384000.0, 512, 557 },
                                             ImpulseCase { 384000.0, 100, 557 }));

// Low rates: below 689.0625 Hz the lookahead would round to no sample at all and is held at
// one; up to 6800 Hz the detector's 3.4 kHz corner lies at or above the Nyquist frequency.
// The output must stay finite and, at the defaults, be the input delayed at unity.
using SignalChainLowRate = ::testing::TestWithParam<LatencyCase>;

TEST_P (SignalChainLowRate, DelaysByTheLookaheadAndStaysSane)
{
    const auto [rate, latency] = GetParam();
    auto processor = makePrepared (Settings {}, rate, 64);
    ASSERT_EQ (processor->getLatencySamples(), latency);

    // One second of programme at the defaults.
    const int length = static_cast<int> (rate);
    const Signal input = makeProgramme (length, rate);
    const Signal output = render (*processor, input, { 64 });
    ASSERT_TRUE (allFinite (output));

    const Signal expected = delayed (input, latency);
    double worstDb = 0.0;

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            if (std::abs (expected[c][i]) > 1.0e-3f)
                worstDb = std::max (worstDb, std::abs (20.0 * std::log10 (output[c][i] / expected[c][i])));

    EXPECT_LE (worstDb, unityToleranceDb (rate, 0.0));

    // With compression and full HF weighting as well.
    auto squeezed = makePrepared (Settings { -24.0f, -3.0f, 100.0f, 70.0f }, rate, 64);
    const Signal compressed = render (*squeezed, input, { 64 });
    EXPECT_TRUE (allFinite (compressed));
    EXPECT_LE (peakOf (compressed), 2.0f);
}

INSTANTIATE_TEST_SUITE_P (SignalChain,
                          SignalChainLowRate,
                          ::testing::Values (LatencyCase { 500.0, 1 },
                                             LatencyCase { 700.0, 1 },
                                             LatencyCase { 1000.0, 1 },
                                             LatencyCase { 6000.0, 8 },
                                             LatencyCase { 8000.0, 11 }));

// ---------------------------------------------------------------------------------------------
// The level law through the chain

// At HF Sens 0 the detector sees max (|L|, |R|) of the plain input, held at 1 here at every
// sample while each channel alone drops to half scale for longer than the lookahead: the level
// stays at unity whatever the Compress amount, at every rate, however the host cuts the blocks.
TEST (SignalChain, FullScaleDetectorLevelIsHeldAtUnityWhateverTheCompressAmount)
{
    const float compressAmounts[] = { 0.0f, -1.5f, -6.0f, -18.0f, -36.0f };
    const std::vector<int> plans[] = { { 32 }, { 64 }, { 512 }, { 1000 }, testing_support::irregularBlocks };
    double worstDb = 0.0;

    for (const double rate : testing_support::hostRates)
        for (const float compress : compressAmounts)
            for (const auto& plan : plans)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, Compress " << compress << " dB, blocks of "
                                                 << plan.front() << (plan.size() > 1 ? " and more" : ""));
                auto processor = makePrepared (Settings { compress }, rate, *std::max_element (plan.begin(), plan.end()));
                const int latency = processor->getLatencySamples();

                Signal input = silence (2, latency + (int) (0.05 * rate));
                for (size_t c = 0; c < 2; ++c)
                    for (size_t i = 0; i < input[c].size(); ++i)
                        input[c][i] = testing_support::fullScaleInTurns ((int) c, (int) i, 2 * latency + 50);

                const Signal output = render (*processor, input, plan);
                double caseDb = 0.0;

                for (size_t c = 0; c < 2; ++c)
                    for (size_t i = (size_t) latency; i < input[c].size(); ++i)
                    {
                        const float out = output[c][i];
                        const float in = input[c][i - (size_t) latency];
                        ASSERT_GT (out * in, 0.0f) << "channel " << c << ", sample " << i;
                        caseDb = std::max (caseDb, std::abs (toDecibels (out / in)));
                    }

                EXPECT_LE (caseDb, unityToleranceDb (rate, compress));
                worstDb = std::max (worstDb, caseDb);
            }

    std::cout << "[          ] largest deviation from unity: " << worstDb << " dB (allowed "
              << unityToleranceDb (384000.0, -36.0) << " dB at 384 kHz, Compress -36 dB)\n";
}

// Far below full scale the detector leaves the gain at the whole make-up gain, lowered by Trim
// and by 1 / (1 + s × a) for a detector peak a (s = 10^(-Compress / 20) - 1), at every rate.
TEST (SignalChain, QuietMaterialGetsTheWholeMakeUpGainLoweredByTrim)
{
    const struct
    {
        float compress, trim;
        float amplitude;
    } rows[] = {
        { -24.0f, 0.0f, 0.001f },  // -60 dBFS: s × a = 0.015
        { -36.0f, 0.0f, 1.0e-6f }, // practically silence for the detector
        { -12.0f, -6.0f, 0.001f },
        { -36.0f, -36.0f, 0.01f }, // s × a = 0.62
        { -0.1f, -3.0f, 0.001f },
        { 0.0f, -20.5f, 0.1f },
    };
    // A 1 kHz sine: its period is shorter than the lookahead at every rate, so the detector's
    // peak is always in view and the gain holds still.
    constexpr double frequency = 1000.0;

    for (const double rate : testing_support::hostRates)
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, Compress " << row.compress << " dB, Trim " << row.trim
                                             << " dB, amplitude " << row.amplitude);
            auto processor = makePrepared (Settings { row.compress, row.trim }, rate, defaultBlock);
            const int latency = processor->getLatencySamples();

            Signal input = silence (2, latency + (int) (0.05 * rate));
            for (size_t i = 0; i < input[0].size(); ++i)
            {
                input[0][i] = row.amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);
                input[1][i] = -input[0][i];
            }

            const Signal output = render (*processor, input, { defaultBlock });
            const double s = std::pow (10.0, -row.compress / 20.0) - 1.0;
            const double expectedDb = toDecibels (0.999999) - row.compress + row.trim - toDecibels (1.0 + s * row.amplitude);
            const double toleranceDb = testing_support::quietGainToleranceDb (rate, row.compress, row.amplitude, frequency);

            // From where the gain's smoothing (the lookahead's minimum, then averages over as
            // many samples again) holds nothing from before the sine's first peak.
            const auto settled = (size_t) (2 * latency + (int) (rate / frequency / 4.0) + 1);

            for (size_t c = 0; c < 2; ++c)
                for (size_t i = settled; i < input[c].size(); ++i)
                {
                    const float in = input[c][i - (size_t) latency];
                    if (std::abs (in) < 0.1f * row.amplitude)
                        continue;
                    ASSERT_NEAR (toDecibels (output[c][i] / in), expectedDb, toleranceDb) << "channel " << c << ", sample " << i;
                }
        }
}

// ---------------------------------------------------------------------------------------------
// The dry/wet mix

struct MixCase
{
    const char* name;
    Settings settings;
};

class SignalChainMix : public ::testing::TestWithParam<MixCase>
{
protected:
    static constexpr int length = 24000;
    const Signal input = makeProgramme (length);

    Signal renderAt (float mix) const
    {
        Settings settings = GetParam().settings;
        settings.mix = mix;
        auto processor = makePrepared (settings);
        return render (*processor, input, { defaultBlock });
    }
};

TEST_P (SignalChainMix, NoneIsTheDelayedDryBitForBit)
{
    const Signal output = renderAt (0.0f);
    EXPECT_TRUE (bitEqual (output, delayed (input, latencyAt48k), 0, length));
}

TEST_P (SignalChainMix, FullIsTheCompressorCoreOutputBitForBit)
{
    const Settings settings = GetParam().settings;
    auto processor = makePrepared (settings);
    const float comp = plainValue (*processor, "COMP");
    const float trim = plainValue (*processor, "TRIM");
    const float hfSens = plainValue (*processor, "HFSENS");

    // Halfway through, Compress and HF Sens move; both renders take the change at the same block.
    constexpr int changeBlock = 20;
    const Signal output = render (*processor, input, { defaultBlock }, [&] (int block, int)
    {
        if (block == changeBlock)
        {
            setPlain (*processor, "COMP", settings.comp * 0.5f - 6.0f);
            setPlain (*processor, "HFSENS", 100.0f - settings.hfSens);
        }
    });

    const float laterComp = plainValue (*processor, "COMP");
    const float laterHfSens = plainValue (*processor, "HFSENS");
    const Signal core = renderCore (input, defaultBlock, [&] (int block, HfDetector& detector, CompressorCore& compressor)
    {
        if (block == -1)
        {
            compressor.setComp (comp);
            compressor.setTrim (trim);
            detector.setSensitivity (hfSens * 0.01f);
        }
        else if (block == changeBlock)
        {
            compressor.setComp (laterComp);
            detector.setSensitivity (laterHfSens * 0.01f);
        }
    });

    EXPECT_TRUE (bitEqual (output, core, 0, length));
}

TEST_P (SignalChainMix, HalfIsAQuarterOfTheWetPlusHalfOfTheDry)
{
    const Signal wet = renderAt (100.0f);
    const Signal dry = delayed (input, latencyAt48k);
    const Signal output = renderAt (50.0f);

    Signal expected = wet;

    for (size_t c = 0; c < expected.size(); ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            expected[c][i] = 0.25f * wet[c][i] + 0.5f * dry[c][i];

    EXPECT_TRUE (bitEqual (output, expected, 0, length));
}

INSTANTIATE_TEST_SUITE_P (SignalChain,
                          SignalChainMix,
                          ::testing::Values (MixCase { "Defaults", Settings {} },
                                             MixCase { "Compress20", Settings { -20.0f, 0.0f, 0.0f, 100.0f } },
                                             MixCase { "Compress36Trim12HfSens100", Settings { -36.0f, -12.0f, 100.0f, 100.0f } },
                                             MixCase { "Compress9Trim3HfSens35", Settings { -9.0f, -3.0f, 35.0f, 100.0f } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (SignalChain, MixChangeRampsOverThirtyMillisecondsIdenticallyOnEveryChannel)
{
    const Settings settings { -20.0f, 0.0f, 0.0f, 100.0f };
    constexpr int length = 6000;
    constexpr int changeBlock = 2;
    constexpr int changeAt = changeBlock * defaultBlock;
    constexpr int steps = 1440; // 30 ms at 48 kHz
    const Signal input = makeProgramme (length);

    auto wetProcessor = makePrepared (settings);
    const Signal wet = render (*wetProcessor, input, { defaultBlock });
    const Signal dry = delayed (input, latencyAt48k);

    auto processor = makePrepared (settings);
    const Signal output = render (*processor, input, { defaultBlock }, [&] (int block, int)
    {
        if (block == changeBlock)
            setPlain (*processor, "MIX", 0.0f);
    });

    EXPECT_TRUE (bitEqual (output, wet, 0, changeAt));

    // v falls linearly from 1 to 0 over the ramp, the same v in both channels (whose signals
    // differ); the output is v² × wet + (1 − v) × dry. The ramp adds a float step per sample:
    // v may drift from the exact line by half an ulp of a value below 1 (2^-25) per step.
    const double rampTolerance = steps * std::ldexp (1.0, -25) + 1.0e-6;
    int mismatches = 0;

    for (int j = 0; j < steps; ++j)
    {
        const double v = 1.0 - (j + 1) / static_cast<double> (steps);
        const auto i = static_cast<size_t> (changeAt + j);

        for (size_t c = 0; c < 2; ++c)
        {
            const double expected = v * v * wet[c][i] + (1.0 - v) * dry[c][i];
            const double tolerance = rampTolerance * (2.0 * std::abs (wet[c][i]) + std::abs (dry[c][i])) + 1.0e-7;

            if (std::abs (output[c][i] - expected) > tolerance && mismatches++ < 5)
                ADD_FAILURE() << "ramp step " << j << " channel " << c << ": " << output[c][i] << " instead of " << expected;
        }
    }

    EXPECT_EQ (mismatches, 0);

    // Still moving one step before the end, then exactly the dry from the last step on.
    const auto beforeEnd = static_cast<size_t> (changeAt + steps - 2);
    EXPECT_TRUE (output[0][beforeEnd] != dry[0][beforeEnd] || output[1][beforeEnd] != dry[1][beforeEnd]);
    EXPECT_TRUE (bitEqual (output, dry, changeAt + steps - 1, length));
}

// ---------------------------------------------------------------------------------------------
// Sample-rate limit

// Bytes the C heap holds for the program now (mapped blocks included), where the C library
// can say; -1 elsewhere and in sanitizer builds, whose allocators the C library does not see.
long long heapBytesInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    if (testing_support::RealtimeMonitor::isCounting())
    {
        const auto info = mallinfo2();
        return static_cast<long long> (info.uordblks + info.hblkhd);
    }
#endif
    return -1;
}

using SignalChainAtUnsupportedRates = ::testing::TestWithParam<double>;

TEST_P (SignalChainAtUnsupportedRates, PassesAudioUntouchedAndLeavesTheMeter)
{
    const double rate = GetParam();
    const Signal input = makeProgramme (4000, std::isfinite (rate) && rate > 0.0 ? rate : defaultRate);

    auto processor = std::make_unique<DrellinAudioProcessor>();
    apply (*processor, Settings { -30.0f, -6.0f, 80.0f, 40.0f });

    // A first life at 48 kHz sets the meter; then the host moves above the limit.
    prepareAsHost (*processor, defaultRate, 512);
    render (*processor, makeProgramme (2048), { 512 });
    const float meter = processor->outputPeakDb.load();
    ASSERT_GT (meter, -100.0f);

    const auto heapBefore = heapBytesInUse();
    prepareAsHost (*processor, rate, 512);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "undelayed audio reports no latency";

    // Nothing is prepared in proportion to the rate: the buffers stay those of a common rate.
    if (heapBefore >= 0)
    {
        EXPECT_LT (heapBytesInUse() - heapBefore, 1 << 20);
    }

    const Signal output = render (*processor, input, { 512, 100, 1, 0 }, [&] (int block, int)
    {
        if (block == 3)
            setPlain (*processor, "BYPASS", 1.0f);
    });

    EXPECT_TRUE (bitEqual (output, input, 0, (int) input[0].size()));
    EXPECT_EQ (processor->outputPeakDb.load(), meter);

    // A fresh processor keeps its construction value.
    auto fresh = makePrepared (Settings {}, rate, 512);
    const Signal freshOutput = render (*fresh, input, { 512 });
    EXPECT_TRUE (bitEqual (freshOutput, input, 0, (int) input[0].size()));
    EXPECT_EQ (fresh->outputPeakDb.load(), -100.0f);
}

INSTANTIATE_TEST_SUITE_P (AboveTheLimit, SignalChainAtUnsupportedRates, ::testing::Values (384000.0001, 384001.0, 705600.0, 768000.0));
// Rates that are not a number above 0 pass through the same way, and prepare nothing in
// proportion to them (+inf would not fit in memory).
INSTANTIATE_TEST_SUITE_P (NotANumberAboveZero, SignalChainAtUnsupportedRates,
                          ::testing::Values (std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(), 0.0, -0.0, -48000.0,
                                             std::numeric_limits<double>::max()));

TEST (SignalChain, ExactlyAtTheRateLimitTheChainRuns)
{
    auto processor = makePrepared (Settings {}, 384000.0, 512);
    Signal input = silence (2, 2048);
    input[0][10] = 0.5f;

    const Signal output = render (*processor, input, { 512 });
    EXPECT_EQ (output[0][10], 0.0f);
    EXPECT_GT (output[0][10 + 557], 0.49f);
    EXPECT_LT (processor->outputPeakDb.load(), -700.0f); // the last block was silence
}

// ---------------------------------------------------------------------------------------------
// Output meter and reset

float processOneBlock (DrellinAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return processor.outputPeakDb.load();
}

TEST (SignalChain, OutputMeterFollowsTheLargestSampleOfEachBlock)
{
    DrellinAudioProcessor processor;
    EXPECT_EQ (processor.outputPeakDb.load(), -100.0f);

    setPlain (processor, "MIX", 0.0f); // the output is exactly the delayed input
    prepareAsHost (processor, defaultRate, 512);
    EXPECT_EQ (processor.outputPeakDb.load(), -100.0f);

    // Digital silence, an empty block and a block without channels all read about -764.6 dB.
    juce::AudioBuffer<float> quiet (2, 512);
    quiet.clear();
    EXPECT_NEAR (processOneBlock (processor, quiet), -764.6f, 0.1f);

    processor.reset();
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_NEAR (processOneBlock (processor, empty), -764.6f, 0.1f);

    processor.reset();
    juce::AudioBuffer<float> noChannels (0, 256);
    EXPECT_NEAR (processOneBlock (processor, noChannels), -764.6f, 0.1f);

    // The largest magnitude over all channels and samples, negative and on the second channel.
    juce::AudioBuffer<float> block (2, 512);

    for (int i = 0; i < 512; ++i)
    {
        block.setSample (0, i, 0.2f * std::sin (0.05f * (float) i));
        block.setSample (1, i, 0.1f);
    }

    block.setSample (1, 100, -0.5f); // leaves the delay at 100 + 69
    EXPECT_NEAR (processOneBlock (processor, block), 20.0f * std::log10 (0.5f), meterReadingToleranceDb);

    for (const float level : { 1.0f, 0.25f, 0.001f, 3.0f })
    {
        block.clear();
        block.setSample (0, 100, level); // leaves the delay within this block
        juce::AudioBuffer<float> copy (block);
        const float db = processOneBlock (processor, copy);
        EXPECT_NEAR (db, 20.0f * std::log10 (copy.getMagnitude (0, 512)), meterReadingToleranceDb) << level;
        EXPECT_NEAR (db, 20.0f * std::log10 (level), meterReadingToleranceDb) << level;
    }

    // reset puts the meter back to -100 until the next block.
    processor.reset();
    EXPECT_EQ (processor.outputPeakDb.load(), -100.0f);
}

TEST (SignalChain, ResetLeavesTheChainAsFreshlyPreparedWithTheDryDelayFromSilence)
{
    const Settings settings { -18.0f, -2.0f, 60.0f, 65.0f };
    constexpr int length = 16384;
    constexpr int resetBlock = 12;
    constexpr int resetAt = resetBlock * defaultBlock;
    const Signal input = makeProgramme (length);

    // Parameters change shortly before the reset, so that every ramp is moving when it comes.
    auto processor = makePrepared (Settings { -6.0f, 0.0f, 10.0f, 100.0f });
    const Signal output = render (*processor, input, { defaultBlock }, [&] (int block, int)
    {
        if (block == resetBlock - 1)
            apply (*processor, settings);
        if (block == resetBlock)
            processor->reset();
    });

    auto fresh = makePrepared (settings);
    const Signal expected = render (*fresh, tailFrom (input, resetAt), { defaultBlock });

    EXPECT_TRUE (bitEqual (tailFrom (output, resetAt), expected, 0, length - resetAt));
}

// ---------------------------------------------------------------------------------------------
// Parameter intake

TEST (SignalChain, UnknownParameterIdsChangeNothing)
{
    const Settings settings { -20.0f, -3.0f, 40.0f, 80.0f };
    const Signal input = makeProgramme (12000);

    auto reference = makePrepared (settings);
    const Signal expected = render (*reference, input, { defaultBlock });

    auto processor = makePrepared (settings);
    const Signal output = render (*processor, input, { defaultBlock }, [&] (int block, int)
    {
        for (const char* id : { "comp", "Comp", "COMP ", " COMP", "COMPRESS", "TRIMM", "HF SENS", "hfsens",
                                "MIX%", "mix", "BYPASS ", "bypass", "Bypass", "", "OUTPUT" })
            processor->parameterChanged (id, block % 2 == 0 ? 1.0f : -36.0f);
    });

    EXPECT_TRUE (bitEqual (output, expected, 0, (int) input[0].size()));
}

TEST (SignalChain, ConstructionLeavesTheEngineOnTheParameterDefaults)
{
    const Signal input = makeProgramme (12000);

    // Nothing set at all: the output is the delayed input, at unity within the tolerance.
    DrellinAudioProcessor processor;
    prepareAsHost (processor, defaultRate, defaultBlock);
    const Signal output = render (processor, input, { defaultBlock });
    const Signal dry = delayed (input, latencyAt48k);
    double worstDb = 0.0;

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < dry[c].size(); ++i)
        {
            if (std::abs (dry[c][i]) > 1.0e-4f)
                worstDb = std::max (worstDb, std::abs (20.0 * std::log10 (output[c][i] / dry[c][i])));
            else
                EXPECT_LE (std::abs (output[c][i]), 2.0e-4f);
        }

    EXPECT_LE (worstDb, unityToleranceDb (defaultRate, 0.0));

    // The core sees HF Sens 0 and Trim 0, and the output is the core's alone (Mix 100 %),
    // although the detector and the mix are constructed at 1.0 before the defaults arrive.
    DrellinAudioProcessor compressing;
    setPlain (compressing, "COMP", -24.0f);
    const float comp = plainValue (compressing, "COMP");
    prepareAsHost (compressing, defaultRate, defaultBlock);
    const Signal compressed = render (compressing, input, { defaultBlock });

    const Signal core = renderCore (input, defaultBlock, [&] (int block, HfDetector& detector, CompressorCore& compressor)
    {
        if (block == -1)
        {
            compressor.setComp (comp);
            compressor.setTrim (0.0f);
            detector.setSensitivity (0.0f);
        }
    });

    EXPECT_TRUE (bitEqual (compressed, core, 0, (int) input[0].size()));
}

// ---------------------------------------------------------------------------------------------
// Block splitting

struct SplitCase
{
    const char* name;
    std::vector<int> plan;
};

using SignalChainBlockSplit = ::testing::TestWithParam<SplitCase>;

TEST_P (SignalChainBlockSplit, GivesTheSameOutputBitForBit)
{
    // Parameters set after prepare, so that every ramp runs across the first block boundaries.
    const Settings settings { -24.0f, -3.0f, 60.0f, 70.0f };
    const Signal input = makeProgramme (48000);

    const auto renderWith = [&] (const std::vector<int>& plan)
    {
        auto processor = makePrepared (Settings {});
        apply (*processor, settings);
        return render (*processor, input, plan);
    };

    const Signal expected = renderWith ({ defaultBlock });
    const Signal output = renderWith (GetParam().plan);
    EXPECT_TRUE (bitEqual (output, expected, 0, (int) input[0].size()));
}

INSTANTIATE_TEST_SUITE_P (SignalChain,
                          SignalChainBlockSplit,
                          ::testing::Values (SplitCase { "Block64", { 64 } },
                                             SplitCase { "Block1", { 1 } },
                                             SplitCase { "Block100", { 100 } },
                                             SplitCase { "Block511", { 511 } },
                                             SplitCase { "Mixed", { 1, 7, 512, 0, 33, 200, 511, 3, 64, 0, 129 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------------------------
// Blocks outside the host contract

TEST (SignalChainOutsideContract, LongerBlockIsProcessedInSlicesWithoutWritingPastTheBuffer)
{
    const Settings settings { -20.0f, -3.0f, 50.0f, 75.0f };
    constexpr int prepared = 64;
    constexpr int length = 12000;
    const Signal input = makeProgramme (length);

    auto reference = makePrepared (settings, defaultRate, prepared);
    const Signal expected = render (*reference, input, { prepared });

    // Blocks of 1000, 64 × 15 + 40 each, in host buffers followed by guard samples.
    auto processor = makePrepared (settings, defaultRate, prepared);
    constexpr int guard = 256;
    constexpr float sentinel = 12345.0f;
    Signal output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += 1000)
    {
        const int n = std::min (1000, length - start);
        Signal host = silence (2, n + guard);
        std::vector<float*> pointers;

        for (size_t c = 0; c < 2; ++c)
        {
            std::copy_n (input[c].data() + start, n, host[c].data());
            std::fill (host[c].begin() + n, host[c].end(), sentinel);
            pointers.push_back (host[c].data());
        }

        juce::AudioBuffer<float> buffer (pointers.data(), 2, n);
        processor->processBlock (buffer, midi);

        for (size_t c = 0; c < 2; ++c)
        {
            std::copy_n (host[c].data(), n, output[c].data() + start);
            EXPECT_TRUE (std::all_of (host[c].begin() + n, host[c].end(), [] (float x) { return x == sentinel; }))
                << "block at " << start << " channel " << c;
        }
    }

    EXPECT_TRUE (bitEqual (output, expected, 0, length));
}

TEST (SignalChainOutsideContract, ExtraChannelsAreLeftAsTheyCame)
{
    const Settings settings { -20.0f, 0.0f, 30.0f, 60.0f };
    const Signal quad = makeProgramme (8192, defaultRate, 4);

    auto reference = makePrepared (settings);
    Signal firstTwo (quad.begin(), quad.begin() + 2);
    const Signal expected = render (*reference, firstTwo, { defaultBlock });

    auto processor = makePrepared (settings);
    const Signal output = render (*processor, quad, { defaultBlock, 100 });

    EXPECT_TRUE (bitEqual (Signal (output.begin(), output.begin() + 2), expected, 0, 8192));
    EXPECT_TRUE (bitEqual (Signal (output.begin() + 2, output.end()), Signal (quad.begin() + 2, quad.end()), 0, 8192));
}

TEST (SignalChainOutsideContract, BlocksBeforeAnyPreparePassThrough)
{
    const Signal input = makeProgramme (3000);

    DrellinAudioProcessor processor;
    apply (processor, Settings { -20.0f, -3.0f, 50.0f, 50.0f });
    processor.reset();
    const Signal output = render (processor, input, { 512, 0, 1000, 7 });
    EXPECT_TRUE (bitEqual (output, input, 0, 3000));

    juce::AudioBuffer<float> noChannels (0, 64);
    juce::MidiBuffer midi;
    processor.processBlock (noChannels, midi);

    // A prepare afterwards gives the normal chain.
    setPlain (processor, "COMP", 0.0f);
    setPlain (processor, "MIX", 0.0f);
    prepareAsHost (processor, defaultRate, 512);
    const Signal afterPrepare = render (processor, input, { 512 });
    EXPECT_TRUE (bitEqual (afterPrepare, delayed (input, latencyAt48k), 0, 3000));
}
} // namespace
