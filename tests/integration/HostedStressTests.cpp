// The hosted plug-in under the conditions hosts create: blocks of random size up to the prepared
// maximum, every sample rate from the lowest the engine takes to 768 kHz, the bus layouts a
// host may propose, prepare/reset/release in any order, automation from another thread and
// from the parameter queue, and state saved and restored while audio runs. Every block goes
// through guard samples (GuardedBuffer); the output must stay finite and must not depend on how
// the audio was split. The generators are seeded; a failure names its seed. The environment
// variable DRELLIN_STRESS_SEED shifts every seed, for longer searches by hand.

#include "HostedAudioThread.h"
#include "HostedDrellin.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

struct Layout
{
    const char* name;
    Set input, output;

    juce::AudioProcessor::BusesLayout buses() const
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
};

const Layout layouts[] = {
    { "mono", Set::mono(), Set::mono() },
    { "stereo", Set::stereo(), Set::stereo() },
    { "mono in, stereo out", Set::mono(), Set::stereo() },
    { "5.1", Set::create5point1(), Set::create5point1() },
    { "no input", Set::disabled(), Set::stereo() },
};

// From the lowest rate with a lookahead of one sample (64 / 44100 of a second) to the highest
// a host offers, the engine's pass-through above 384 kHz included.
constexpr double rates[] = { 689.0625, 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0 };

constexpr int maxBlockSizes[] = { 1, 2, 17, 64, 333, 512, 1024, 4096 };

const char* const parameterIds[] = { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" };

/** Fixed settings with every stage at work. */
void setWorkingSettings (PluginHost& plugin)
{
    EXPECT_TRUE (plugin.setParameterText ("COMP", "-18"));
    EXPECT_TRUE (plugin.setParameterText ("TRIM", "-2"));
    EXPECT_TRUE (plugin.setParameterText ("HFSENS", "60"));
    EXPECT_TRUE (plugin.setParameterText ("MIX", "80"));
    EXPECT_TRUE (plugin.setParameter ("BYPASS", 0.0f));
}

/** Block sizes from 1 to the maximum that add up to at least total: single samples, odd sizes,
    the maximum itself and anything between. */
std::vector<int> randomBlockSizes (juce::Random& random, int maxBlockSize, int total)
{
    std::vector<int> sizes;

    for (int sum = 0; sum < total;)
    {
        int size = 1;

        switch (random.nextInt (4))
        {
            case 0: size = 1; break;
            case 1: size = maxBlockSize; break;
            case 2: size = random.nextInt ({ 1, maxBlockSize + 1 }) | 1; break;
            default: size = random.nextInt ({ 1, maxBlockSize + 1 }); break;
        }

        size = juce::jmin (size, maxBlockSize);
        sizes.push_back (size);
        sum += size;
    }

    return sizes;
}

/** The seed for a test: its own number, shifted by DRELLIN_STRESS_SEED when that is set. */
juce::int64 seedFor (juce::int64 base)
{
    return base + juce::SystemStats::getEnvironmentVariable ("DRELLIN_STRESS_SEED", "0").getLargeIntValue();
}

juce::String seedText (juce::int64 seed) { return "seed " + juce::String (seed); }
} // namespace

class HostedStress : public HostedDrellin
{
protected:
    /** Programme that swells and drops, so that the followers attack and recover. */
    static juce::AudioBuffer<float> programme (int numChannels, int numSamples, juce::int64 seed)
    {
        auto signal = testSignal (numChannels, numSamples, seed);

        for (int i = 0; i < numSamples; ++i)
            signal.applyGain (i, 1, i < numSamples / 3 ? 0.05f : (i < 2 * numSamples / 3 ? 1.5f : 0.2f));

        return signal;
    }

    /** A fresh instance with the working settings, prepared for the layout. */
    static std::unique_ptr<PluginHost> preparedInstance (double rate, int maxBlockSize, const Layout& layout)
    {
        auto plugin = loadAnother();

        if (plugin->isLoaded())
        {
            setWorkingSettings (*plugin);
            EXPECT_TRUE (plugin->prepare (rate, maxBlockSize, layout.buses())) << layout.name;
        }

        return plugin;
    }

    /** Random values for every parameter, through the host's parameter objects. */
    static void automate (PluginHost& plugin, juce::Random& random)
    {
        for (auto* id : parameterIds)
            if (random.nextInt (3) == 0)
                plugin.setParameter (id, random.nextFloat());
    }
};

//==============================================================================
TEST_F (HostedStress, RandomBlocksGiveTheSameBitsAtEveryRateAndLayout)
{
    // One instance for every case: each prepare with another layout and rate must start afresh.
    setWorkingSettings (host);
    int caseIndex = 0;

    for (const double rate : rates)
    {
        for (const auto& layout : layouts)
        {
            const juce::int64 seed = seedFor (1000 + caseIndex++);
            juce::Random random (seed);
            const int maxBlockSize = maxBlockSizes[random.nextInt ((int) std::size (maxBlockSizes))];
            SCOPED_TRACE (juce::String (rate) + " Hz, " + layout.name + ", blocks up to " + juce::String (maxBlockSize)
                          + ", " + seedText (seed));

            const int length = juce::jlimit (3000, maxBlockSize == 1 ? 6000 : 24000, (int) (0.08 * rate));
            const auto input = programme (juce::jmax (1, layout.input.size()), length, seed);

            ASSERT_TRUE (host.prepare (rate, maxBlockSize, layout.buses()));
            const auto whole = host.render (input, maxBlockSize);

            ASSERT_TRUE (host.prepare (rate, maxBlockSize, layout.buses()));
            const auto split = host.render (input, randomBlockSizes (random, maxBlockSize, length));

            ASSERT_EQ (whole.getNumChannels(), layout.output.size());
            EXPECT_TRUE (allFinite (split));
            EXPECT_TRUE (sameBits (whole, split));
            EXPECT_EQ (host.getGuardViolations(), 0);

            if (! layout.input.isDisabled())
            {
                EXPECT_GT (peak (whole, 0), 0.01f) << "the audio came through";
            }
        }
    }
}

TEST_F (HostedStress, PrepareResetAndReleaseInAnyOrderLeaveNoTrace)
{
    const juce::int64 seed = seedFor (2024);
    SCOPED_TRACE (seedText (seed));
    juce::Random random (seed);
    setWorkingSettings (host);

    for (int step = 0; step < 60; ++step)
    {
        SCOPED_TRACE ("step " + juce::String (step));

        switch (random.nextInt (5))
        {
            case 0:
            {
                const auto& layout = layouts[random.nextInt ((int) std::size (layouts))];
                const double rate = rates[random.nextInt ((int) std::size (rates))];
                const int maxBlockSize = maxBlockSizes[random.nextInt ((int) std::size (maxBlockSizes))];
                ASSERT_TRUE (host.prepare (rate, maxBlockSize, layout.buses())) << layout.name;
                break;
            }
            case 1:
                // A host resets a running instance only: JUCE's hosting answers a reset with a
                // deactivation and an activation, which would leave a released plug-in active.
                if (host.isPrepared())
                    host.getInstance().reset();
                break;
            case 2: host.release(); break;
            default:
                if (host.isPrepared())
                {
                    const auto input = programme (6, 2000, step);
                    EXPECT_TRUE (allFinite (host.render (input, randomBlockSizes (random, host.getBlockSize(), 2000))));
                }
                break;
        }
    }

    // Whatever came before, a prepare gives what a fresh instance gives.
    const auto& stereo = layouts[1];
    ASSERT_TRUE (host.prepare (48000.0, 256, stereo.buses()));
    const auto input = programme (2, 9600, seed);
    const auto output = host.render (input, 256);
    const auto expected = preparedInstance (48000.0, 256, stereo)->render (input, 256);

    EXPECT_TRUE (sameBits (output, expected));
}

TEST_F (HostedStress, AutomationFromAnotherThreadAndFromTheParameterQueueWhileAudioRuns)
{
    const juce::int64 seed = seedFor (77);
    SCOPED_TRACE (seedText (seed));
    setWorkingSettings (host);
    host.prepare (48000.0, 512);

    {
        // The audio thread changes parameters before some blocks, as a host's parameter queue
        // does; another thread moves them at the same time, as a control surface does.
        HostedAudioThread audio (host.getInstance(), 512, seed, testSignal (2, 48000, seed));
        audio.beforeBlock = [this] (juce::Random& r)
        {
            if (r.nextInt (4) == 0)
                automate (host, r);
        };

        std::atomic<bool> stop { false };
        audio.startThread();

        std::thread automation ([&]
        {
            juce::Random r (seed + 1);

            while (! stop)
            {
                automate (host, r);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

        PluginHost::pumpMessages (600);
        stop = true;
        automation.join();
        EXPECT_TRUE (audio.stopAndCheck (100));
    }

    // Once the automation has stopped, the last values hold: after a reset the instance gives
    // what a fresh one with those values gives.
    setWorkingSettings (host);
    host.render (testSignal (2, 48000), 512);
    host.getInstance().reset();

    const auto input = programme (2, 9600, seed);
    const auto output = host.render (input, 512);
    const auto expected = preparedInstance (48000.0, 512, layouts[1])->render (input, 512);

    EXPECT_TRUE (sameBits (output, expected));
}

TEST_F (HostedStress, StateSavedAndRestoredWhileAudioRuns)
{
    const juce::int64 seed = seedFor (31);
    SCOPED_TRACE (seedText (seed));

    // Two states to switch between: the defaults, and every parameter moved.
    const auto defaults = host.getState();
    const auto defaultTexts = parameterTexts();
    setWorkingSettings (host);
    ASSERT_TRUE (host.setParameter ("BYPASS", 1.0f));
    const auto changed = host.getState();
    const auto changedTexts = parameterTexts();
    ASSERT_NE (changedTexts, defaultTexts);

    host.prepare (44100.0, 256);
    HostedAudioThread audio (host.getInstance(), 256, seed, testSignal (2, 44100, seed));
    audio.startThread();

    juce::Random random (seed);

    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE ("restore " + juce::String (i));
        const bool toDefaults = random.nextBool();
        host.setState (toDefaults ? defaults : changed);
        EXPECT_EQ (parameterTexts(), toDefaults ? defaultTexts : changedTexts);

        // Saved again at once, while the audio thread is in the middle of a block.
        EXPECT_EQ (host.getState(), toDefaults ? defaults : changed);
        PluginHost::pumpMessages (random.nextInt (10));
    }

    EXPECT_TRUE (audio.stopAndCheck (40));
}
