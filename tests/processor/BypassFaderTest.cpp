// The latency-compensated bypass as a host sees it through processBlock: the 50 ms linear
// crossfade into the delayed dry, the refill blocks and the fade back in when leaving, requests
// that arrive during a transition, prepare and reset in the middle of one, and the request
// values that count as on.
//
// The references are other processors fed the same audio: one that is never bypassed gives the
// processed signal P; a fresh one prepared at the moment the engine restarts gives the processed
// signal after leaving bypass; the delayed dry D is the input shifted by the latency.

#include "AudioTestSupport.h"
#include "ChainTestSupport.h"

#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace processor_test;
using testing_support::fadeLengthAt;

constexpr double defaultRate = 48000.0;

struct Settings
{
    float comp = -20.0f;
    float trim = 0.0f;
    float hfSens = 30.0f;
    float mix = 100.0f;
};

void setBypass (DrellinAudioProcessor& processor, bool on)
{
    setPlain (processor, "BYPASS", on ? 1.0f : 0.0f);
}

std::unique_ptr<DrellinAudioProcessor> makePrepared (const Settings& settings, double rate, int block, bool bypassed = false)
{
    auto processor = std::make_unique<DrellinAudioProcessor>();
    setPlain (*processor, "COMP", settings.comp);
    setPlain (*processor, "TRIM", settings.trim);
    setPlain (*processor, "HFSENS", settings.hfSens);
    setPlain (*processor, "MIX", settings.mix);
    setBypass (*processor, bypassed);
    prepareAsHost (*processor, rate, block);
    return processor;
}

// Quiet and loud passages of two sines and noise; the channels differ. Compress -20 dB turns
// the quiet passages up by several times, so P and D are far apart.
Signal makeProgramme (int numSamples, double rate = defaultRate)
{
    Signal signal (2, std::vector<float> (static_cast<size_t> (numSamples)));
    uint32_t noise = 0x2468ace1u;

    for (size_t c = 0; c < 2; ++c)
    {
        const int passage = static_cast<int> (rate * (0.06 + 0.025 * (double) c));

        for (int i = 0; i < numSamples; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
            const double envelope = ((i / passage) % 2 == 0) ? 0.05 : 0.8;
            const double t = i / rate;
            const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (210.0 + 170.0 * (double) c) * t)
                           + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 4700.0 * t)
                           + 0.2 * white;
            signal[c][(size_t) i] = static_cast<float> (envelope * x);
        }
    }

    return signal;
}

// A signal that starts at sample start of a longer timeline, with zeros before it.
Signal placedAt (const Signal& tail, int start)
{
    Signal placed (tail.size(), std::vector<float> (tail[0].size() + static_cast<size_t> (start), 0.0f));

    for (size_t c = 0; c < tail.size(); ++c)
        std::copy (tail[c].begin(), tail[c].end(), placed[c].begin() + start);

    return placed;
}

// Bypass requests before given blocks, uniform blocks.
Signal renderWithRequests (DrellinAudioProcessor& processor, const Signal& input, int block, const std::map<int, bool>& requests)
{
    return render (processor, input, { block }, [&] (int index, int)
    {
        if (const auto request = requests.find (index); request != requests.end())
            setBypass (processor, request->second);
    });
}

// The processed signal of an engine (re)started at sample start: a fresh processor fed the rest
// of the input, placed on the full timeline.
Signal restartedAt (const Settings& settings, const Signal& input, int start, double rate, int block)
{
    auto fresh = makePrepared (settings, rate, block);
    return placedAt (render (*fresh, tailFrom (input, start), { block }), start);
}

// The linear crossfade that starts at fadeStart and lasts steps samples: its sample j is
// leaving × (1 − g) + arriving × g with g = (j + 1) / steps, in every channel. Checked from
// sample from on, up to (not including) the last step, which bitEqual checks exactly. The ramp
// adds a float step per sample, so its value may drift from the exact line by up to half an
// ulp of a value below 1 (2^-25) per step: the tolerance grows with the fade length.
::testing::AssertionResult crossfade (const Signal& actual,
                                      const Signal& leaving,
                                      const Signal& arriving,
                                      int fadeStart,
                                      int steps,
                                      int from = -1)
{
    const double gainTolerance = steps * std::ldexp (1.0, -25) + 1.0e-6;
    int mismatches = 0;
    juce::String first;

    for (int j = std::max (0, from - fadeStart); j < steps - 1; ++j)
    {
        const double g = (j + 1) / static_cast<double> (steps);
        const auto i = static_cast<size_t> (fadeStart + j);

        for (size_t c = 0; c < actual.size(); ++c)
        {
            const double expected = leaving[c][i] * (1.0 - g) + arriving[c][i] * g;
            const double tolerance = gainTolerance * (std::abs (leaving[c][i]) + std::abs (arriving[c][i])) + 1.0e-7;

            if (std::abs (actual[c][i] - expected) > tolerance)
                if (mismatches++ == 0)
                    first << "fade step " << j << " (sample " << (int) i << ") channel " << (int) c << ": "
                          << actual[c][i] << " instead of " << expected;
        }
    }

    if (mismatches == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << mismatches << " samples off the crossfade; first at " << first;
}

// True when most of the count samples from start differ from the reference in some channel:
// the output has left the reference there.
::testing::AssertionResult differsAt (const Signal& actual, const Signal& reference, int start, int count)
{
    int differing = 0;

    for (int i = start; i < start + count; ++i)
        if (actual[0][(size_t) i] != reference[0][(size_t) i] || actual[1][(size_t) i] != reference[1][(size_t) i])
            ++differing;

    if (differing * 8 >= count * 7)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "only " << differing << " of " << count << " samples from " << start << " differ";
}

// A stretch of the expected output: from start on the output is signal, reached by a linear
// crossfade of the fade's length from the stretch before (none for the first stretch).
struct Stretch
{
    const Signal& signal;
    int start;
};

// Checks the output from the first stretch's start to its end: each stretch's signal exactly,
// from its start (or, after a crossfade, from the crossfade's last step) up to the next
// stretch's start, and the crossfade between each pair of neighbours.
void expectStretchesJoinedByFades (const Signal& output, int steps, std::initializer_list<Stretch> stretches)
{
    for (auto stretch = stretches.begin(); stretch != stretches.end(); ++stretch)
    {
        int heldFrom = stretch->start;

        if (stretch != stretches.begin())
        {
            EXPECT_TRUE (crossfade (output, (stretch - 1)->signal, stretch->signal, stretch->start, steps));
            heldFrom = stretch->start + steps - 1;
        }

        const int heldTo = stretch + 1 != stretches.end() ? (stretch + 1)->start : lengthOf (output);
        EXPECT_TRUE (bitEqual (output, stretch->signal, heldFrom, heldTo));
    }
}

// ---------------------------------------------------------------------------------------------
// Entering bypass

struct RateAndBlock
{
    double rate;
    int block;
};

void PrintTo (const RateAndBlock& c, std::ostream* os)
{
    *os << c.rate << " Hz, blocks of " << c.block;
}

using BypassFaderEntering = ::testing::TestWithParam<RateAndBlock>;

TEST_P (BypassFaderEntering, CrossfadesLinearlyIntoTheDelayedDryThenHoldsItExactly)
{
    const auto [rate, block] = GetParam();
    const Settings settings;
    const int steps = fadeLengthAt (rate);
    const int onBlock = 3;
    const int fadeStart = onBlock * block;
    const Signal input = makeProgramme (fadeStart + steps + 3 * block + 100, rate);

    auto reference = makePrepared (settings, rate, block);
    const Signal processed = render (*reference, input, { block });

    auto processor = makePrepared (settings, rate, block);
    const int latency = processor->getLatencySamples();
    const Signal output = renderWithRequests (*processor, input, block, { { onBlock, true } });
    const Signal dry = delayed (input, latency);

    expectStretchesJoinedByFades (output, steps, { { processed, 0 }, { dry, fadeStart } });
    EXPECT_TRUE (differsAt (output, dry, fadeStart + steps - 9, 8));
    EXPECT_EQ (processor->getLatencySamples(), latency);
}

INSTANTIATE_TEST_SUITE_P (BypassFader,
                          BypassFaderEntering,
                          ::testing::Values (RateAndBlock { 48000.0, 512 },
                                             RateAndBlock { 44100.0, 100 },
                                             RateAndBlock { 96000.0, 64 },
                                             RateAndBlock { 48000.0, 4096 }, // the fade ends inside its first block
                                             RateAndBlock { 48000.0, 1 },
                                             RateAndBlock { 384000.0, 512 }));

// ---------------------------------------------------------------------------------------------
// Leaving bypass

struct LeavingCase
{
    double rate;
    int block;
    int refillBlocks; // ceil (latency / block)
};

void PrintTo (const LeavingCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, blocks of " << c.block << ", " << c.refillBlocks << " refill blocks";
}

using BypassFaderLeaving = ::testing::TestWithParam<LeavingCase>;

TEST_P (BypassFaderLeaving, OutputsWholeBlocksOfDelayedDryThenFadesTheProcessedSignalIn)
{
    const auto [rate, block, refillBlocks] = GetParam();
    const Settings settings;
    const int steps = fadeLengthAt (rate);
    const int offBlock = 2;
    const int resumeAt = offBlock * block;
    const int fadeStart = resumeAt + refillBlocks * block;
    const Signal input = makeProgramme (fadeStart + steps + 2 * block + 100, rate);

    // Prepared with Bypass on: bypassed from the first sample, without a fade.
    auto processor = makePrepared (settings, rate, block, true);
    const int latency = processor->getLatencySamples();
    const Signal output = renderWithRequests (*processor, input, block, { { offBlock, false } });
    const Signal dry = delayed (input, latency);
    const Signal resumed = restartedAt (settings, input, resumeAt, rate, block);

    expectStretchesJoinedByFades (output, steps, { { dry, 0 }, { resumed, fadeStart } });
    EXPECT_TRUE (differsAt (output, dry, fadeStart, std::min (block, 16)));
    EXPECT_EQ (processor->getLatencySamples(), latency);
}

INSTANTIATE_TEST_SUITE_P (BypassFader,
                          BypassFaderLeaving,
                          ::testing::Values (LeavingCase { 48000.0, 512, 1 },
                                             LeavingCase { 48000.0, 69, 1 }, // latency 69
                                             LeavingCase { 48000.0, 68, 2 },
                                             LeavingCase { 48000.0, 64, 2 },
                                             LeavingCase { 44100.0, 64, 1 }, // latency 64
                                             LeavingCase { 44100.0, 32, 2 },
                                             LeavingCase { 96000.0, 64, 3 }, // latency 139
                                             LeavingCase { 48000.0, 1, 69 },
                                             LeavingCase { 384000.0, 512, 2 })); // latency 557

TEST (BypassFader, SecondRoundTripRefillsAndRestartsLikeTheFirst)
{
    // 48 kHz, blocks of 512. First trip: on at block 2, fade to sample 3423, off at block 8,
    // refill block 8, fade in from block 9 (4608) to 7007. Second trip: on at block 20 (10240),
    // fade to 12639, off at block 26 (13312), refill block 26, fade in from block 27 (13824).
    const Settings settings;
    constexpr int block = 512;
    constexpr int steps = 2400;
    const Signal input = makeProgramme (27 * block + steps + 1000);

    auto reference = makePrepared (settings, defaultRate, block);
    const Signal processed = render (*reference, input, { block });

    auto processor = makePrepared (settings, defaultRate, block);
    const Signal output = renderWithRequests (*processor, input, block,
                                              { { 2, true }, { 8, false }, { 20, true }, { 26, false } });
    const Signal dry = delayed (input, 69);
    const Signal firstResume = restartedAt (settings, input, 8 * block, defaultRate, block);
    const Signal secondResume = restartedAt (settings, input, 26 * block, defaultRate, block);

    expectStretchesJoinedByFades (output, steps, { { processed, 0 },
                                                   { dry, 2 * block },
                                                   { firstResume, 9 * block },
                                                   { dry, 20 * block },
                                                   { secondResume, 27 * block } });
}

// ---------------------------------------------------------------------------------------------
// Requests during a transition

using BypassFaderOffDuringFadeOut = ::testing::TestWithParam<int>;

TEST_P (BypassFaderOffDuringFadeOut, CompletesTheFadeThenLeavesBypass)
{
    // 48 kHz, blocks of 512: the fade from block 2 (sample 1024) ends at sample 3423, inside
    // block 6; the request off, made before block GetParam(), is taken at block 7.
    const Settings settings;
    constexpr int block = 512;
    constexpr int steps = 2400;
    constexpr int fadeOutStart = 2 * block;
    constexpr int resumeAt = 7 * block;
    constexpr int fadeInStart = resumeAt + block;
    const Signal input = makeProgramme (fadeInStart + steps + 1000);

    auto reference = makePrepared (settings, defaultRate, block);
    const Signal processed = render (*reference, input, { block });

    auto processor = makePrepared (settings, defaultRate, block);
    const Signal output = renderWithRequests (*processor, input, block, { { 2, true }, { GetParam(), false } });
    const Signal dry = delayed (input, 69);
    const Signal resumed = restartedAt (settings, input, resumeAt, defaultRate, block);

    expectStretchesJoinedByFades (output, steps, { { processed, 0 }, { dry, fadeOutStart }, { resumed, fadeInStart } });
}

INSTANTIATE_TEST_SUITE_P (BypassFader, BypassFaderOffDuringFadeOut, ::testing::Values (3, 4, 6, 7));

using BypassFaderOnDuringRefillOrFadeIn = ::testing::TestWithParam<int>;

TEST_P (BypassFaderOnDuringRefillOrFadeIn, WaitsUntilTheFadeInHasCompleted)
{
    // 48 kHz, blocks of 64: leaving bypass at block 2 refills in blocks 2 and 3, fades in from
    // block 4 (sample 256) to sample 2655 inside block 41; a request on made before block
    // GetParam() (during the refill, during the fade in, or in the block where it ends) is
    // taken at block 42.
    const Settings settings;
    constexpr int block = 64;
    constexpr int steps = 2400;
    constexpr int resumeAt = 2 * block;
    constexpr int fadeInStart = 4 * block;
    constexpr int fadeOutStart = 42 * block;
    const Signal input = makeProgramme (fadeOutStart + steps + 500);

    auto processor = makePrepared (settings, defaultRate, block, true);
    const Signal output = renderWithRequests (*processor, input, block, { { 2, false }, { GetParam(), true } });
    const Signal dry = delayed (input, 69);
    const Signal resumed = restartedAt (settings, input, resumeAt, defaultRate, block);

    expectStretchesJoinedByFades (output, steps, { { dry, 0 }, { resumed, fadeInStart }, { dry, fadeOutStart } });
}

INSTANTIATE_TEST_SUITE_P (BypassFader, BypassFaderOnDuringRefillOrFadeIn, ::testing::Values (3, 4, 10, 41, 42));

// ---------------------------------------------------------------------------------------------
// Prepare and reset

TEST (BypassFader, PrepareWhileBypassIsOnStartsBypassedWithoutAFade)
{
    const Settings settings;
    constexpr int block = 256;
    const Signal input = makeProgramme (8000);

    // Bypass on before the first prepare.
    auto fromTheStart = makePrepared (settings, defaultRate, block, true);
    EXPECT_TRUE (bitEqual (render (*fromTheStart, input, { block }), delayed (input, 69), 0, lengthOf (input)));

    // An active processor, switched on and prepared again before its next block: the dry delay
    // starts again from silence and nothing of a fade shows.
    auto active = makePrepared (settings, defaultRate, block);
    render (*active, input, { block });
    setBypass (*active, true);
    prepareAsHost (*active, 96000.0, block);
    const Signal at96k = makeProgramme (8000, 96000.0);
    EXPECT_TRUE (bitEqual (render (*active, at96k, { block }), delayed (at96k, 139), 0, lengthOf (at96k)));
    EXPECT_EQ (active->getLatencySamples(), 139);
}

struct PrepareCase
{
    const char* name;
    bool startBypassed;
    std::map<int, bool> requests;
    int prepareBlock;
    bool landsBypassed;
};

using BypassFaderPrepareDuringTransition = ::testing::TestWithParam<PrepareCase>;

TEST_P (BypassFaderPrepareDuringTransition, EndsItAtOnceInTheRequestedState)
{
    // Blocks of 64 at 48 kHz (two refill blocks). After the prepare the processor sits in the
    // requested state; 50 blocks later the request flips, and that transition runs as from a
    // clean start: nothing of the interrupted one (an owed refill, a ramp) is left over.
    const PrepareCase& c = GetParam();
    const Settings settings;
    constexpr int block = 64;
    constexpr int steps = 2400;
    const int preparedAt = c.prepareBlock * block;
    const int flipBlock = c.prepareBlock + 50;
    const int flipAt = flipBlock * block;
    const Signal input = makeProgramme (flipAt + 2 * block + steps + 500);

    auto processor = makePrepared (settings, defaultRate, block, c.startBypassed);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (const auto request = c.requests.find (index); request != c.requests.end())
            setBypass (*processor, request->second);

        if (index == c.prepareBlock)
            prepareAsHost (*processor, defaultRate, block);

        if (index == flipBlock)
            setBypass (*processor, ! c.landsBypassed);
    });

    const Signal dry = placedAt (delayed (tailFrom (input, preparedAt), 69), preparedAt);
    const Signal processed = restartedAt (settings, input, preparedAt, defaultRate, block);

    if (c.landsBypassed)
    {
        const Signal resumed = restartedAt (settings, input, flipAt, defaultRate, block);
        const int fadeStart = flipAt + 2 * block;
        expectStretchesJoinedByFades (output, steps, { { dry, preparedAt }, { resumed, fadeStart } });
    }
    else
    {
        expectStretchesJoinedByFades (output, steps, { { processed, preparedAt }, { dry, flipAt } });
    }
}

INSTANTIATE_TEST_SUITE_P (
    BypassFader,
    BypassFaderPrepareDuringTransition,
    ::testing::Values (PrepareCase { "FadingOut", false, { { 2, true } }, 10, true },
                       PrepareCase { "FadingOutWithTheRequestOffAgain", false, { { 2, true }, { 5, false } }, 10, false },
                       PrepareCase { "Refilling", true, { { 2, false } }, 3, false },
                       PrepareCase { "RefillingWithTheRequestOnAgain", true, { { 2, false }, { 3, true } }, 3, true },
                       PrepareCase { "FadingIn", true, { { 2, false } }, 20, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (BypassFader, ResetWhileBypassedStaysBypassedWithTheDryDelayRestarted)
{
    const Settings settings;
    constexpr int block = 512;
    constexpr int resetAt = 3 * block;
    const Signal input = makeProgramme (6000);

    auto processor = makePrepared (settings, defaultRate, block, true);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (index == 3)
            processor->reset();
    });

    const Signal expected = placedAt (delayed (tailFrom (input, resetAt), 69), resetAt);
    EXPECT_TRUE (bitEqual (output, delayed (input, 69), 0, resetAt));
    EXPECT_TRUE (bitEqual (output, expected, resetAt, lengthOf (input)));
}

TEST (BypassFader, ResetDuringTheFadeOutLetsTheFadeCarryOn)
{
    // The fade starts at block 2 (sample 1024); the reset before block 4 comes 1024 steps in.
    // The engine and the dry delay restart; the fade goes on to its end at sample 3423.
    const Settings settings;
    constexpr int block = 512;
    constexpr int steps = 2400;
    constexpr int fadeStart = 2 * block;
    constexpr int resetAt = 4 * block;
    const Signal input = makeProgramme (fadeStart + steps + 2000);

    auto processor = makePrepared (settings, defaultRate, block);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (index == 2)
            setBypass (*processor, true);
        if (index == 4)
            processor->reset();
    });

    const Signal restarted = restartedAt (settings, input, resetAt, defaultRate, block);
    const Signal restartedDry = placedAt (delayed (tailFrom (input, resetAt), 69), resetAt);

    EXPECT_TRUE (crossfade (output, restarted, restartedDry, fadeStart, steps, resetAt));
    EXPECT_TRUE (differsAt (output, restartedDry, resetAt + 200, 1000));
    EXPECT_TRUE (bitEqual (output, restartedDry, fadeStart + steps - 1, lengthOf (input)));
}

TEST (BypassFader, ResetDuringTheRefillKeepsWhatIsOwed)
{
    // Blocks of 64: leaving at block 2 owes blocks 2 and 3; a reset before block 3 keeps block 3
    // a refill block, and the fade in starts at block 4 with the engine restarted at block 3.
    const Settings settings;
    constexpr int block = 64;
    constexpr int steps = 2400;
    constexpr int resetAt = 3 * block;
    constexpr int fadeInStart = 4 * block;
    const Signal input = makeProgramme (fadeInStart + steps + 1000);

    auto processor = makePrepared (settings, defaultRate, block, true);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (index == 2)
            setBypass (*processor, false);
        if (index == 3)
            processor->reset();
    });

    const Signal restarted = restartedAt (settings, input, resetAt, defaultRate, block);
    const Signal restartedDry = placedAt (delayed (tailFrom (input, resetAt), 69), resetAt);

    EXPECT_TRUE (bitEqual (output, delayed (input, 69), 0, resetAt));
    expectStretchesJoinedByFades (output, steps, { { restartedDry, resetAt }, { restarted, fadeInStart } });
}

// ---------------------------------------------------------------------------------------------
// Request values

struct RequestCase
{
    float value;
    bool countsAsOn;
};

void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << "BYPASS " << c.value << (c.countsAsOn ? " (on)" : " (off)");
}

using BypassFaderRequestValue = ::testing::TestWithParam<RequestCase>;

TEST_P (BypassFaderRequestValue, CountsAsOnUnlessApproximatelyZero)
{
    const auto [value, countsAsOn] = GetParam();
    const Settings settings;
    constexpr int block = 512;
    const Signal input = makeProgramme (block + 2400 + 2048);

    auto reference = makePrepared (settings, defaultRate, block);
    const Signal processed = render (*reference, input, { block });

    // Straight through the listener entry, as the parameter tree calls it.
    auto processor = makePrepared (settings, defaultRate, block);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (index == 1)
            processor->parameterChanged ("BYPASS", value);
    });

    const int lastBlocks = lengthOf (input) - 2048;
    EXPECT_TRUE (bitEqual (output, countsAsOn ? delayed (input, 69) : processed, lastBlocks, lengthOf (input)));
}

INSTANTIATE_TEST_SUITE_P (BypassFader,
                          BypassFaderRequestValue,
                          ::testing::Values (RequestCase { 0.5f, true },
                                             RequestCase { 1.0f, true },
                                             RequestCase { -1.0f, true },
                                             RequestCase { 1.0e-30f, true },
                                             RequestCase { 2.0f * FLT_MIN, true },
                                             RequestCase { 0.0f, false },
                                             RequestCase { -0.0f, false },
                                             RequestCase { FLT_MIN, false },
                                             RequestCase { 1.0e-39f, false }));

// ---------------------------------------------------------------------------------------------
// Mix while bypassed

struct MixWhileBypassedCase
{
    float before;
    float after;
};

void PrintTo (const MixWhileBypassedCase& c, std::ostream* os)
{
    *os << "Mix " << c.before << " % to " << c.after << " %";
}

using BypassFaderMixWhileBypassed = ::testing::TestWithParam<MixWhileBypassedCase>;

TEST_P (BypassFaderMixWhileBypassed, TakesEffectAtOnceWhenBypassIsLeft)
{
    const auto [before, after] = GetParam();
    constexpr int block = 512;
    const Signal input = makeProgramme (4 * block + block + 2400 + 2000);

    // The processor whose Mix changes while it is bypassed ...
    Settings first;
    first.mix = before;
    auto processor = makePrepared (first, defaultRate, block, true);
    const Signal output = render (*processor, input, { block }, [&] (int index, int)
    {
        if (index == 2)
            setPlain (*processor, "MIX", after);
        if (index == 4)
            setBypass (*processor, false);
    });

    // ... comes out exactly like one that had the new Mix all along.
    Settings second;
    second.mix = after;
    auto reference = makePrepared (second, defaultRate, block, true);
    const Signal expected = renderWithRequests (*reference, input, block, { { 4, false } });

    EXPECT_TRUE (bitEqual (output, expected, 0, lengthOf (input)));
}

INSTANTIATE_TEST_SUITE_P (BypassFader,
                          BypassFaderMixWhileBypassed,
                          ::testing::Values (MixWhileBypassedCase { 0.0f, 100.0f },
                                             MixWhileBypassedCase { 100.0f, 0.0f },
                                             MixWhileBypassedCase { 30.0f, 80.0f }));

// ---------------------------------------------------------------------------------------------
// Blocks shorter than prepared

struct ShortBlockCase
{
    const char* name;
    int preparedBlock;
    std::vector<int> plan; // block 0 is bypassed; the request goes off before block 1
    int refillBlocks;
};

using BypassFaderShortBlocks = ::testing::TestWithParam<ShortBlockCase>;

TEST_P (BypassFaderShortBlocks, RefillCountsTheSamplesOfEachBlock)
{
    const ShortBlockCase& c = GetParam();
    const Settings settings;
    constexpr int steps = 2400;
    const Signal input = makeProgramme (8000);

    std::vector<int> starts { 0 };
    for (size_t k = 0; starts.back() < lengthOf (input); ++k)
        starts.push_back (starts.back() + c.plan[k % c.plan.size()]);

    const int resumeAt = starts[1];
    const int fadeStart = starts[1 + (size_t) c.refillBlocks];

    auto processor = makePrepared (settings, defaultRate, c.preparedBlock, true);
    const Signal output = render (*processor, input, c.plan, [&] (int index, int)
    {
        if (index == 1)
            setBypass (*processor, false);
    });

    const Signal dry = delayed (input, 69);
    const Signal resumed = restartedAt (settings, input, resumeAt, defaultRate, c.preparedBlock);

    expectStretchesJoinedByFades (output, steps, { { dry, 0 }, { resumed, fadeStart } });
    EXPECT_TRUE (differsAt (output, dry, fadeStart, 4));
}

INSTANTIATE_TEST_SUITE_P (
    BypassFader,
    BypassFaderShortBlocks,
    ::testing::Values (ShortBlockCase { "Prepared64Blocks32", 64, { 32 }, 3 },
                       ShortBlockCase { "Prepared64Blocks60", 64, { 60 }, 2 },
                       ShortBlockCase { "Prepared512Blocks16", 512, { 16 }, 5 },
                       ShortBlockCase { "Prepared512Blocks100", 512, { 100 }, 1 },
                       ShortBlockCase { "Prepared512Blocks40And30", 512, { 40, 30 }, 2 },
                       ShortBlockCase { "Prepared64Mixed", 64, { 20, 60, 5, 10, 64 }, 3 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
