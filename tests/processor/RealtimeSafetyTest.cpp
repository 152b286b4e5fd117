// The audio thread's promises: after prepare, processBlock allocates nothing, takes no lock and
// makes no system call, whatever the parameters and the bypass do between blocks; and parameter
// changes from another thread while audio runs leave the output sound.
//
// RealtimeSafety.ConcurrentParameterChanges is the test that the ThreadSanitizer build runs; it
// has its suite to itself so that it can be selected alone.

#include "AudioTestSupport.h"
#include "ChainTestSupport.h"
#include "RealtimeMonitor.h"

#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#if ! defined (_WIN32)
 #include <unistd.h>
#endif

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using processor_test::prepareAsHost;
using processor_test::setPlain;

constexpr double rate = 48000.0;
constexpr int preparedBlock = 512;

std::unique_ptr<DrellinAudioProcessor> makePrepared()
{
    auto processor = std::make_unique<DrellinAudioProcessor>();
    setPlain (*processor, "COMP", -18.0f);
    setPlain (*processor, "HFSENS", 40.0f);
    prepareAsHost (*processor, rate, preparedBlock);
    return processor;
}

// Host buffers of several shapes, made before anything is measured: within the prepared size,
// an empty one, and, outside the host contract, a longer and a wider one.
struct HostBuffers
{
    HostBuffers()
    {
        for (const auto& [channels, samples] : { std::pair { 2, 512 }, { 2, 1 }, { 2, 100 }, { 2, 0 },
                                                { 2, 37 }, { 2, 1500 }, { 4, 256 } })
        {
            buffers.emplace_back (channels, samples);
            refill (buffers.back(), static_cast<int> (buffers.size()));
        }
    }

    static void refill (juce::AudioBuffer<float>& buffer, int seed)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.6f * std::sin (0.013f * (float) ((i + 1) * (seed + c))) * ((i / 50) % 2 == 0 ? 0.1f : 1.0f));
    }

    juce::AudioBuffer<float>& forBlock (int index) { return buffers[(size_t) index % buffers.size()]; }

    std::vector<juce::AudioBuffer<float>> buffers;
    juce::MidiBuffer midi;
};

using testing_support::allFinite;

// Between blocks: Mix moves every block (its ramp is always running), Compress, Trim and HF Sens
// every few blocks, and the bypass request flips every 9 blocks, which with 512-sample blocks
// runs through fading out, bypassed, refilling, fading in and active again.
struct ParameterPlan
{
    static float mix (int block) { return static_cast<float> ((block * 37) % 101); }
    static float comp (int block) { return -static_cast<float> ((block / 3 * 7) % 37); }
    static float trim (int block) { return -static_cast<float> ((block / 5 * 3) % 37); }
    static float hfSens (int block) { return static_cast<float> ((block / 4 * 23) % 101); }
    static bool bypass (int block) { return (block / 9) % 2 == 1; }
};

// ---------------------------------------------------------------------------------------------

TEST (RealtimeSafetyAudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! testing_support::RealtimeMonitor::isCounting())
        GTEST_SKIP() << "the sanitizer's interceptors replace the counting functions";

    // The monitor counts what it should (otherwise zero would prove nothing).
    {
        testing_support::RealtimeMonitor probe;
        juce::AudioBuffer<float> allocated (2, 1000);
        juce::CriticalSection lock;
        const juce::ScopedLock locked (lock);
        ASSERT_GT (probe.allocations(), 0u);
        ASSERT_GT (probe.locks(), 0u);
    }

    auto processor = makePrepared();
    HostBuffers host;

    for (int block = 0; block < 8; ++block)
        processor->processBlock (host.forBlock (block), host.midi);

    std::size_t allocations = 0;
    std::size_t locks = 0;
    int bypassedBlocks = 0;

    for (int block = 0; block < 400; ++block)
    {
        // Parameter changes go through the parameter tree, outside the measured section (the
        // tree may lock for its own listeners; that is not the audio thread's work).
        setPlain (*processor, "MIX", ParameterPlan::mix (block));
        setPlain (*processor, "COMP", ParameterPlan::comp (block));
        setPlain (*processor, "TRIM", ParameterPlan::trim (block));
        setPlain (*processor, "HFSENS", ParameterPlan::hfSens (block));
        setPlain (*processor, "BYPASS", ParameterPlan::bypass (block) ? 1.0f : 0.0f);
        bypassedBlocks += ParameterPlan::bypass (block) ? 1 : 0;

        auto& buffer = host.forBlock (block);
        HostBuffers::refill (buffer, block);

        {
            testing_support::RealtimeMonitor monitor;
            processor->processBlock (buffer, host.midi);

            if (block % 50 == 49)
                processor->reset(); // a host may reset from the audio thread

            allocations += monitor.allocations();
            locks += monitor.locks();
        }

        ASSERT_TRUE (allFinite (buffer)) << "block " << block;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_GT (bypassedBlocks, 100);
}

// The sequence run in the sandbox: parameters enter straight through the listener entry (what
// the parameter tree calls), which touches only the engine's atomics.
int runSequence (DrellinAudioProcessor& processor, HostBuffers& host, int blocks)
{
    int finiteBlocks = 0;

    for (int block = 0; block < blocks; ++block)
    {
        processor.parameterChanged ("MIX", ParameterPlan::mix (block));
        processor.parameterChanged ("COMP", ParameterPlan::comp (block));
        processor.parameterChanged ("TRIM", ParameterPlan::trim (block));
        processor.parameterChanged ("HFSENS", ParameterPlan::hfSens (block));
        processor.parameterChanged ("BYPASS", ParameterPlan::bypass (block) ? 1.0f : 0.0f);

        auto& buffer = host.forBlock (block);
        HostBuffers::refill (buffer, block);
        processor.processBlock (buffer, host.midi);
        finiteBlocks += allFinite (buffer) ? 1 : 0;
    }

    return finiteBlocks;
}

// The system-call sandbox is Linux's (see RealtimeMonitor.h).
#if ! defined (_WIN32)
TEST (RealtimeSafetyAudioThread, ProcessBlockMakesNoSystemCall)
{
    if (! testing_support::RealtimeMonitor::isCounting())
        GTEST_SKIP() << "a sanitizer's runtime makes system calls of its own";

    auto processor = makePrepared();
    HostBuffers host;
    constexpr int blocks = 120;

    // Warm up over the same sequence, so that nothing is touched for the first time inside.
    ASSERT_EQ (runSequence (*processor, host, blocks), blocks);

    // The child reports through a pipe made beforehand (write is one of the calls it may make).
    int fds[2];
    ASSERT_EQ (pipe (fds), 0);

    const bool clean = testing_support::runsWithoutSystemCalls ([&]
    {
        const int finiteBlocks = runSequence (*processor, host, blocks);
        [[maybe_unused]] const auto written = write (fds[1], &finiteBlocks, sizeof (finiteBlocks));
    });

    close (fds[1]);
    int reported = -1;
    const auto received = read (fds[0], &reported, sizeof (reported));
    close (fds[0]);

    EXPECT_TRUE (clean);
    EXPECT_EQ (received, static_cast<ssize_t> (sizeof (reported)));
    EXPECT_EQ (reported, blocks);
}
#endif

// ---------------------------------------------------------------------------------------------

TEST (RealtimeSafety, ConcurrentParameterChanges)
{
    auto processor = std::make_unique<DrellinAudioProcessor>();
    constexpr int block = 256;
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    std::vector<juce::RangedAudioParameter*> parameters;
    for (const char* id : { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" })
        parameters.push_back (processor->apvts.getParameter (id));

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread changer ([&]
    {
        juce::Random random (42);

        while (! stop.load (std::memory_order_acquire))
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());

            rounds.fetch_add (1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });

    // Audio in the meantime, once the changes are flowing.
    while (rounds.load() == 0)
        std::this_thread::yield();

    const int roundsBefore = rounds.load();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    bool finite = true;
    float largest = 0.0f;

    // At least 2.5 seconds of audio, and on (up to a minute of it) until the changes have
    // kept flowing for a few rounds: the engine can get through 2.5 seconds before a busy
    // machine lets the other thread run again.
    const int leastBlocks = static_cast<int> (2.5 * rate) / block;
    const int mostBlocks = static_cast<int> (60.0 * rate) / block;

    for (int index = 0; index < leastBlocks || (rounds.load() - roundsBefore < 3 && index < mostBlocks); ++index)
    {
        HostBuffers::refill (buffer, index);
        processor->processBlock (buffer, midi);
        finite = finite && allFinite (buffer);
        largest = std::max (largest, buffer.getMagnitude (0, block));
    }

    const int roundsDuring = rounds.load() - roundsBefore;
    stop.store (true, std::memory_order_release);
    changer.join();

    EXPECT_TRUE (finite);
    EXPECT_GT (roundsDuring, 0);
    // The largest gain is the full make-up of 36 dB on material of at most 0.6.
    EXPECT_LT (largest, 0.6f * 64.0f);
    EXPECT_TRUE (std::isfinite (processor->outputPeakDb.load()));
}
} // namespace
