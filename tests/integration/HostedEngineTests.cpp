// The engine heard through the built plug-in, offline, at the sample rates and block sizes a
// DAW uses: latency alignment, the level law, the HF weighting of the detector, the mix, the
// bypass crossfade to the sample, the pass-through above 384 kHz, and independence from the
// host's block splitting.
//
// The per-sample reciprocal of the gain computer is a processor estimate on x86-64 whose low
// bits differ between processor makers: level checks allow for its documented error bound and
// never expect its exact bits. Comparisons between two renders on the same machine, and with
// the input itself, are bit for bit.

#include "AudioTestSupport.h"
#include "HostedDrellin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <vector>

namespace
{
using testing_support::fadeLengthAt;
using testing_support::lookaheadAt;
using testing_support::toDecibels;
using testing_support::unityToleranceDb;

const auto& rates = testing_support::hostRates;

/** How the host cuts the audio: block sizes taken in turn, repeated from the start. */
struct Blocks
{
    const char* name;
    std::vector<int> sizes;

    int largest() const { return *std::max_element (sizes.begin(), sizes.end()); }

    /** Where the blocks of one render call start, relative to its first sample, up to length. */
    std::vector<int> starts (int length) const
    {
        std::vector<int> result;

        for (size_t k = 0, position = 0; (int) position < length; k = (k + 1) % sizes.size())
        {
            result.push_back ((int) position);
            position += (size_t) sizes[k];
        }

        return result;
    }
};

const Blocks of32 { "32", { 32 } };
const Blocks of64 { "64", { 64 } };
const Blocks of512 { "512", { 512 } };
const Blocks of1000 { "1000", { 1000 } };
const Blocks ofOne { "1", { 1 } };
const Blocks irregular { "irregular", testing_support::irregularBlocks };

const Blocks* const blockPlans[] = { &of32, &of64, &of512, &of1000, &irregular };

struct Settings
{
    float compress = 0.0f;
    float trim = 0.0f;
    float hfSens = 0.0f;
    float mix = 100.0f;
    bool bypass = false;
};

juce::AudioBuffer<float> silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> sine (double rate, double frequency, float amplitude, int numSamples)
{
    auto buffer = silence (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, -x);
    }

    return buffer;
}

/** A detector level of exactly 1 at every sample (testing_support::fullScaleInTurns). */
juce::AudioBuffer<float> fullScaleInTurns (int segment, int numSamples)
{
    auto buffer = silence (numSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, testing_support::fullScaleInTurns (c, i, segment));

    return buffer;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), numSamples);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        part.copyFrom (c, 0, buffer, c, start, numSamples);

    return part;
}

/** The input delayed by a number of samples, silence before it: the delayed dry. */
juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& input, int samples)
{
    auto result = silence (input.getNumSamples());

    for (int c = 0; c < juce::jmin (2, input.getNumChannels()); ++c)
        if (input.getNumSamples() > samples)
            result.copyFrom (c, samples, input, c, 0, input.getNumSamples() - samples);

    return result;
}

std::string describe (float value)
{
    std::ostringstream text;
    text << std::setprecision (9) << value;
    return text.str();
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** Whether actual and expected have the same bits in both channels over [start, end). */
::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& actual, int start, int end,
                                     const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != 2 || end > actual.getNumSamples() || end > expected.getNumSamples())
        return ::testing::AssertionFailure() << "buffers too short or not stereo";

    for (int i = start; i < end; ++i)
        for (int c = 0; c < 2; ++c)
            if (! sameBits (actual.getSample (c, i), expected.getSample (c, i)))
                return ::testing::AssertionFailure() << "channel " << c << ", sample " << i << ": "
                                                     << describe (actual.getSample (c, i)) << " instead of "
                                                     << describe (expected.getSample (c, i));

    return ::testing::AssertionSuccess();
}

/** The last sample in [start, end) at which a and b differ in either channel, or start - 1. */
int lastDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
{
    for (int i = end - 1; i >= start; --i)
        for (int c = 0; c < 2; ++c)
            if (! sameBits (a.getSample (c, i), b.getSample (c, i)))
                return i;

    return start - 1;
}

/** The first sample in [start, end) at which a and b differ in either channel, or end. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
{
    for (int i = start; i < end; ++i)
        for (int c = 0; c < 2; ++c)
            if (! sameBits (a.getSample (c, i), b.getSample (c, i)))
                return i;

    return end;
}

/** How far a crossfade from one signal to another strays from a straight line.

    Over [start, start + length) the output should be from × (1 - t) + to × t with
    t = (i - start + 1) / length. Where the two signals differ clearly (by a quarter of the
    larger at least), t is read back from the output and compared with that line; returns the
    largest deviation, and counts the samples read.
*/
double worstFadeDeviation (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& from,
                           const juce::AudioBuffer<float>& to, int start, int length, int& samplesRead)
{
    double worst = 0.0;
    samplesRead = 0;

    for (int i = start; i < start + length; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const double a = from.getSample (c, i), b = to.getSample (c, i);

            if (std::abs (b - a) < juce::jmax (0.02, 0.25 * juce::jmax (std::abs (a), std::abs (b))))
                continue;

            const double t = (output.getSample (c, i) - a) / (b - a);
            worst = juce::jmax (worst, std::abs (t - (double) (i - start + 1) / length));
            ++samplesRead;
        }
    }

    return worst;
}

double rms (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    double sum = 0.0;

    for (int c = 0; c < 2; ++c)
        for (int i = start; i < start + numSamples; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

    return std::sqrt (sum / (2.0 * numSamples));
}
} // namespace

/** The hosted plug-in with helpers for rendering under given settings, rates and blocks. */
class HostedEngine : public HostedDrellin
{
protected:
    /** A fresh instance with these settings, prepared for the rate and the largest of the blocks. */
    static std::unique_ptr<PluginHost> preparedWith (const Settings& settings, double rate, const Blocks& blocks)
    {
        auto plugin = loadAnother();

        if (! plugin->isLoaded())
        {
            ADD_FAILURE() << plugin->getError();
            return plugin;
        }

        EXPECT_TRUE (plugin->setParameterText ("COMP", juce::String (settings.compress)));
        EXPECT_TRUE (plugin->setParameterText ("TRIM", juce::String (settings.trim)));
        EXPECT_TRUE (plugin->setParameterText ("HFSENS", juce::String (settings.hfSens)));
        EXPECT_TRUE (plugin->setParameterText ("MIX", juce::String (settings.mix)));
        EXPECT_TRUE (plugin->setParameter ("BYPASS", settings.bypass ? 1.0f : 0.0f));

        plugin->prepare (rate, blocks.largest());
        return plugin;
    }

    /** Renders the input in consecutive calls on the same prepared instance, split at the given
        positions, with something done before each call after the first (a parameter change at
        that block boundary, as a host makes it between two blocks). */
    static juce::AudioBuffer<float> renderInParts (PluginHost& plugin, const juce::AudioBuffer<float>& input,
                                                   const Blocks& blocks, const std::vector<int>& splits,
                                                   const std::function<void (size_t part)>& beforePart)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        output.clear();

        for (size_t part = 0; part <= splits.size(); ++part)
        {
            const int start = part == 0 ? 0 : splits[part - 1];
            const int end = part == splits.size() ? input.getNumSamples() : splits[part];

            if (part > 0)
                beforePart (part);

            const auto rendered = plugin.render (slice (input, start, end - start), blocks.sizes);

            for (int c = 0; c < juce::jmin (2, rendered.getNumChannels()); ++c)
                output.copyFrom (c, start, rendered, c, 0, end - start);
        }

        return output;
    }
};

//==============================================================================
TEST_F (HostedEngine, ImpulseComesOutExactlyTheLatencyLateAtUnity)
{
    for (const double rate : rates)
    {
        for (const auto* blocks : blockPlans)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + blocks->name);
            const int latency = lookaheadAt (rate);

            auto plugin = preparedWith (Settings {}, rate, *blocks);
            ASSERT_TRUE (plugin->isLoaded());
            EXPECT_EQ (plugin->getInstance().getLatencySamples(), latency);

            // A half-scale and a full-scale impulse, opposite on the two channels.
            const int positions[] = { 301, 301 + 2 * latency + 777 };
            const float levels[] = { 0.5f, 1.0f };

            auto input = silence (positions[1] + latency + 1500);

            for (int k = 0; k < 2; ++k)
            {
                input.setSample (0, positions[k], levels[k]);
                input.setSample (1, positions[k], -levels[k]);
            }

            const auto output = plugin->render (input, blocks->sizes);
            ASSERT_EQ (output.getNumChannels(), 2);

            // Silence stays exact silence everywhere but at the delayed impulses.
            auto elsewhere = output;

            for (int k = 0; k < 2; ++k)
            {
                for (int c = 0; c < 2; ++c)
                {
                    const float out = output.getSample (c, positions[k] + latency);
                    const float in = input.getSample (c, positions[k]);
                    ASSERT_GT (out * in, 0.0f) << "impulse " << k << ", channel " << c << " not at sample " << positions[k] + latency;
                    EXPECT_NEAR (toDecibels (out / in), 0.0, unityToleranceDb (rate, 0.0)) << "impulse " << k << ", channel " << c;
                    elsewhere.setSample (c, positions[k] + latency, 0.0f);
                }
            }

            EXPECT_EQ (elsewhere.getMagnitude (0, elsewhere.getNumSamples()), 0.0f);
        }
    }
}

TEST_F (HostedEngine, FullScaleDetectorLevelIsHeldAtUnityWhateverTheCompressAmount)
{
    const float compressAmounts[] = { 0.0f, -6.0f, -18.0f, -36.0f };
    size_t plan = 0;

    for (const double rate : rates)
    {
        for (const float compress : compressAmounts)
        {
            const auto& blocks = *blockPlans[plan++ % std::size (blockPlans)];
            SCOPED_TRACE (juce::String (rate) + " Hz, Compress " + juce::String (compress) + " dB, blocks of " + blocks.name);

            Settings settings;
            settings.compress = compress;
            auto plugin = preparedWith (settings, rate, blocks);
            ASSERT_TRUE (plugin->isLoaded());

            // At HF Sens 0 the detector sees max (|L|, |R|) of the plain input: 1 at every
            // sample. Each channel alone drops to half scale for longer than the lookahead.
            const int latency = lookaheadAt (rate);
            const auto input = fullScaleInTurns (2 * latency + 50, latency + (int) (0.05 * rate));
            const auto output = plugin->render (input, blocks.sizes);

            double worstDb = 0.0;

            for (int c = 0; c < 2; ++c)
            {
                for (int i = latency; i < input.getNumSamples(); ++i)
                {
                    const float out = output.getSample (c, i);
                    const float in = input.getSample (c, i - latency);
                    ASSERT_GT (out * in, 0.0f) << "channel " << c << ", sample " << i;
                    worstDb = juce::jmax (worstDb, std::abs (toDecibels (out / in)));
                }
            }

            EXPECT_LE (worstDb, unityToleranceDb (rate, compress));
        }
    }
}

TEST_F (HostedEngine, QuietMaterialGetsTheWholeMakeUpGainLoweredByTrim)
{
    struct Case
    {
        double rate;
        float compress, trim;
        float amplitude;
    };

    // 1 kHz sines, whose period is shorter than the lookahead at every rate: the detector's
    // peak is always in view, so the gain holds still.
    const Case cases[] = {
        { 44100.0, -24.0f, 0.0f, 0.001f },  // -60 dBFS
        { 48000.0, -24.0f, 0.0f, 1.0e-6f }, // -120 dBFS: practically silence for the detector
        { 48000.0, -36.0f, 0.0f, 1.0e-6f },
        { 96000.0, -12.0f, -6.0f, 0.001f },
        { 192000.0, -36.0f, -36.0f, 1.0e-6f },
        { 384000.0, -24.0f, -3.0f, 0.001f },
        { 384000.0, -36.0f, 0.0f, 0.001f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, Compress " + juce::String (c.compress) + " dB, Trim "
                      + juce::String (c.trim) + " dB, amplitude " + juce::String (c.amplitude));

        Settings settings;
        settings.compress = c.compress;
        settings.trim = c.trim;
        auto plugin = preparedWith (settings, c.rate, of512);
        ASSERT_TRUE (plugin->isLoaded());

        const int latency = lookaheadAt (c.rate);
        const auto input = sine (c.rate, 1000.0, c.amplitude, latency + (int) (0.05 * c.rate));
        const auto output = plugin->render (input, 512);

        // Make-up 0.999999 × (1 + s) × Trim gain, with s = 10^(-Compress / 20) - 1 the detection
        // scale; the detector's peak a takes the gain down by 1 / (1 + s × a).
        const double s = std::pow (10.0, -c.compress / 20.0) - 1.0;
        const double expectedDb = toDecibels (0.999999) - c.compress + c.trim - toDecibels (1.0 + s * c.amplitude);

        const double toleranceDb = testing_support::quietGainToleranceDb (c.rate, c.compress, c.amplitude, 1000.0);
        double lowest = 1.0e9, highest = -1.0e9;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = latency; i < input.getNumSamples(); ++i)
            {
                const float in = input.getSample (ch, i - latency);

                if (std::abs (in) < 0.1f * c.amplitude)
                    continue;

                const double gainDb = toDecibels (output.getSample (ch, i) / in);
                lowest = juce::jmin (lowest, gainDb);
                highest = juce::jmax (highest, gainDb);
            }
        }

        EXPECT_NEAR (lowest, expectedDb, toleranceDb);
        EXPECT_NEAR (highest, expectedDb, toleranceDb);
    }
}

TEST_F (HostedEngine, HfSensDrawsMoreReductionFromBrightThanFromDullMaterial)
{
    // Two sines of the same level, 6 kHz and 200 Hz, at Compress -24 dB: the gain each gets,
    // from the output's level over the last 100 ms against the delayed input's.
    const auto gainDb = [] (double rate, float hfSens, double frequency)
    {
        Settings settings;
        settings.compress = -24.0f;
        settings.hfSens = hfSens;
        auto plugin = preparedWith (settings, rate, of512);

        const int latency = lookaheadAt (rate);
        const int window = (int) (0.1 * rate);
        const auto input = sine (rate, frequency, 0.25f, (int) (0.4 * rate));
        const auto output = plugin->render (input, 512);

        const int end = input.getNumSamples();
        return toDecibels (rms (output, end - window, window) / rms (input, end - window - latency, window));
    };

    for (const double rate : rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");

        const double brightFlat = gainDb (rate, 0.0f, 6000.0);
        const double dullFlat = gainDb (rate, 0.0f, 200.0);
        const double brightWeighted = gainDb (rate, 100.0f, 6000.0);
        const double dullWeighted = gainDb (rate, 100.0f, 200.0);

        // Flat: the detector sees the plain input, the same level for both.
        EXPECT_NEAR (brightFlat, dullFlat, 0.1);

        // Weighted: twice the 3.4 kHz high-pass; 6 kHz passes almost whole and twice as loud,
        // 200 Hz mostly not.
        EXPECT_LT (brightWeighted, dullWeighted - 10.0);
        EXPECT_LT (brightWeighted, brightFlat - 3.0);
        EXPECT_GT (dullWeighted, dullFlat + 3.0);
    }
}

TEST_F (HostedEngine, OutputDoesNotDependOnHowTheHostSplitsTheAudio)
{
    Settings settings;
    settings.compress = -18.0f;
    settings.trim = -2.0f;
    settings.hfSens = 60.0f;
    settings.mix = 80.0f;

    const Blocks* const plans[] = { &of64, &ofOne, &irregular, &of1000 };

    for (const double rate : rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");

        // Programme that swells and drops, so that the followers attack and recover.
        const int length = (int) (0.15 * rate);
        auto input = testSignal (2, length, 3);

        for (int i = 0; i < length; ++i)
        {
            const float envelope = i < length / 3 ? 0.05f : (i < 2 * length / 3 ? 1.5f : 0.2f);
            input.applyGain (i, 1, envelope);
        }

        auto reference = preparedWith (settings, rate, of512);
        const auto expected = reference->render (input, of512.sizes);

        for (const auto* blocks : plans)
        {
            SCOPED_TRACE (juce::String ("blocks of ") + blocks->name);
            auto plugin = preparedWith (settings, rate, *blocks);
            const auto output = plugin->render (input, blocks->sizes);
            EXPECT_TRUE (sameBits (output, 0, length, expected));
        }
    }
}

TEST_F (HostedEngine, MixZeroIsTheDryInputDelayedAndHalfMixFollowsTheMixLaw)
{
    size_t plan = 0;

    for (const double rate : rates)
    {
        const auto& blocks = *blockPlans[plan++ % std::size (blockPlans)];
        SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + blocks.name);

        const int latency = lookaheadAt (rate);
        const auto input = testSignal (2, (int) (0.1 * rate), 5);
        const auto dry = delayed (input, latency);

        // Heavy compression and HF weighting, all of which Mix 0 % must hide.
        Settings settings;
        settings.compress = -30.0f;
        settings.hfSens = 100.0f;
        settings.mix = 0.0f;
        EXPECT_TRUE (sameBits (preparedWith (settings, rate, blocks)->render (input, blocks.sizes), 0, input.getNumSamples(), dry));

        // Mix 50 %: 0.25 × wet + 0.5 × dry, the wet being what Mix 100 % gives.
        settings.mix = 100.0f;
        const auto wet = preparedWith (settings, rate, blocks)->render (input, blocks.sizes);
        settings.mix = 50.0f;
        const auto half = preparedWith (settings, rate, blocks)->render (input, blocks.sizes);

        float worst = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (half.getSample (c, i) - (0.25f * wet.getSample (c, i) + 0.5f * dry.getSample (c, i))));

        EXPECT_LE (worst, 1.0e-6f);
    }
}

TEST_F (HostedEngine, PassesAudioThroughUntouchedAboveTheHighestRate)
{
    struct Case
    {
        double rate;
        const Blocks* blocks;
        bool bypass;
    };

    const Case cases[] = { { 400000.0, &of512, false }, { 400000.0, &irregular, true },
                           { 768000.0, &of64, false }, { 768000.0, &of1000, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, blocks of " + c.blocks->name + (c.bypass ? ", bypassed" : ""));

        Settings settings;
        settings.compress = -30.0f;
        settings.trim = -6.0f;
        settings.hfSens = 100.0f;
        settings.mix = 70.0f;
        settings.bypass = c.bypass;

        const auto input = testSignal (2, 20000, 9);
        auto plugin = preparedWith (settings, c.rate, *c.blocks);
        const auto output = plugin->render (input, c.blocks->sizes);
        EXPECT_TRUE (sameBits (output, 0, input.getNumSamples(), input)) << "neither delayed nor processed";
        // Undelayed audio reports no latency, so that the host keeps the track aligned.
        EXPECT_EQ (plugin->getInstance().getLatencySamples(), 0);
    }

    // 384 kHz itself still runs the engine: quiet input comes out delayed and raised by the
    // make-up gain.
    Settings settings;
    settings.compress = -30.0f;
    const int latency = lookaheadAt (384000.0);
    auto input = testSignal (2, 20000, 9);
    input.applyGain (0.01f);
    auto plugin = preparedWith (settings, 384000.0, of512);
    const auto output = plugin->render (input, 512);

    EXPECT_EQ (plugin->getInstance().getLatencySamples(), latency);
    EXPECT_EQ (output.getMagnitude (0, latency), 0.0f);
    EXPECT_GT (rms (output, latency, 10000), 10.0 * rms (input, 0, 10000));
}

//==============================================================================
// The bypass crossfade. Bypass is switched between render calls of one prepared instance, so
// at a block boundary as a host switches it; the processed signal it fades from or to comes
// from a second instance that renders the same audio in the same blocks without the switch.

namespace
{
struct BypassCase
{
    double rate;
    const Blocks* blocks;
};

const BypassCase bypassCases[] = {
    { 44100.0, &of32 },  { 44100.0, &irregular }, { 48000.0, &of64 },  { 48000.0, &of1000 }, { 96000.0, &of512 },
    { 192000.0, &of64 }, { 192000.0, &irregular }, { 384000.0, &of32 }, { 384000.0, &of512 }, { 384000.0, &of1000 },
};

const Settings bypassSettings { -18.0f, 0.0f, 50.0f, 100.0f, false };

// The two crossfade ramps add a float step per sample: after k steps each may be off its
// straight line by up to k × 2^-24. The fade's gain is read back only where the two signals
// differ by at least a quarter of the larger, which magnifies those errors at most eightfold.
double fadeToleranceFor (int fadeLength) { return 8.0 * fadeLength * std::ldexp (1.0, -24) + 1.0e-5; }
} // namespace

TEST_F (HostedEngine, SwitchingBypassOnFadesToTheDelayedDryInFiftyMilliseconds)
{
    for (const auto& c : bypassCases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, blocks of " + c.blocks->name);

        const int latency = lookaheadAt (c.rate);
        const int fade = fadeLengthAt (c.rate);
        const int split = 3 * latency + 1234;
        const auto input = testSignal (2, split + fade + 3 * c.blocks->largest() + 500, 11);
        const auto dry = delayed (input, latency);
        const int end = input.getNumSamples();

        auto plugin = preparedWith (bypassSettings, c.rate, *c.blocks);
        auto reference = preparedWith (bypassSettings, c.rate, *c.blocks);
        ASSERT_TRUE (plugin->isLoaded() && reference->isLoaded());

        const auto output = renderInParts (*plugin, input, *c.blocks, { split }, [&] (size_t) { plugin->setParameter ("BYPASS", 1.0f); });
        const auto processed = renderInParts (*reference, input, *c.blocks, { split }, [] (size_t) {});

        // Processed up to the switch, the fade starting with the first block after it...
        EXPECT_TRUE (sameBits (output, 0, split, processed));
        EXPECT_EQ (firstDifference (output, processed, 0, end), split);

        // ...a straight line to the delayed dry, which it reaches at the fade's last sample...
        int samplesRead = 0;
        EXPECT_LE (worstFadeDeviation (output, processed, dry, split, fade, samplesRead), fadeToleranceFor (fade));
        EXPECT_GT (samplesRead, fade / 2);
        EXPECT_EQ (lastDifference (output, dry, split, end), split + fade - 2);

        // ...and the delayed dry exactly from then on, in the fully bypassed blocks too.
        EXPECT_TRUE (sameBits (output, split + fade - 1, end, dry));
        EXPECT_EQ (plugin->getInstance().getLatencySamples(), latency);
    }
}

TEST_F (HostedEngine, SwitchingBypassOffReplaysTheDelayedDryForWholeBlocksThenFadesIn)
{
    for (const auto& c : bypassCases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, blocks of " + c.blocks->name);

        const int latency = lookaheadAt (c.rate);
        const int fade = fadeLengthAt (c.rate);
        const int largest = c.blocks->largest();

        // Processed, then bypassed (the fade out and a few whole bypassed blocks), then back.
        const int on = 2 * latency + 777;
        const int off = on + fade + 3 * largest + 100;
        const int end = off + latency + largest + fade + 3 * largest + 500;
        auto input = testSignal (2, end, 13);

        // Louder before the bypass than after it, so that anything the engine still remembered
        // from then would show.
        input.applyGain (0, on, 3.0f);
        const auto dry = delayed (input, latency);

        auto plugin = preparedWith (bypassSettings, c.rate, *c.blocks);
        ASSERT_TRUE (plugin->isLoaded());

        const auto output = renderInParts (*plugin, input, *c.blocks, { on, off },
                                           [&] (size_t part) { plugin->setParameter ("BYPASS", part == 1 ? 1.0f : 0.0f); });

        // Fully bypassed before the switch back.
        EXPECT_TRUE (sameBits (output, on + fade - 1, off, dry));

        // The engine restarts at the switch with its lookahead empty and its followers at rest:
        // from then on it gives what a fresh instance gives for the audio from the switch on,
        // in the same blocks.
        auto fresh = preparedWith (bypassSettings, c.rate, *c.blocks);
        ASSERT_TRUE (fresh->isLoaded());
        const auto restarted = fresh->render (slice (input, off, end - off), c.blocks->sizes);
        juce::AudioBuffer<float> processed (2, end);
        processed.clear();

        for (int ch = 0; ch < 2; ++ch)
            processed.copyFrom (ch, off, restarted, ch, 0, end - off);

        // The delayed dry alone in every block that starts before the lookahead has refilled:
        // ceil (N / block) blocks for a fixed block length.
        int refillEnd = off;

        for (const int start : c.blocks->starts (end - off))
        {
            refillEnd = off + start;

            if (start >= latency)
                break;
        }

        if (c.blocks->sizes.size() == 1)
        {
            const int block = c.blocks->sizes[0];
            EXPECT_EQ (refillEnd - off, (latency + block - 1) / block * block);
        }

        EXPECT_TRUE (sameBits (output, on + fade - 1, refillEnd, dry));
        EXPECT_EQ (firstDifference (output, dry, on + fade - 1, end), refillEnd);

        // Then the fade in, a straight line to the restarted engine's output, and that exactly.
        int samplesRead = 0;
        EXPECT_LE (worstFadeDeviation (output, dry, processed, refillEnd, fade, samplesRead), fadeToleranceFor (fade));
        EXPECT_GT (samplesRead, fade / 2);
        EXPECT_EQ (lastDifference (output, processed, refillEnd, end), refillEnd + fade - 2);
        EXPECT_TRUE (sameBits (output, refillEnd + fade - 1, end, processed));
        EXPECT_EQ (plugin->getInstance().getLatencySamples(), latency);
    }
}
