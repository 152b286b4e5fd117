#pragma once

#include "GuardedBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

/** A host's audio thread: feeds a signal to the hosted plug-in from a thread of its own, block
    after block with a short pause between them, until it is stopped. The block sizes are drawn
    by a seeded generator from 1 to the prepared maximum, and every block goes through guard
    samples (GuardedBuffer). Before each block an optional action runs on this thread, as a host
    applies the changes in its parameter queue at the start of a block. */
class HostedAudioThread : public juce::Thread
{
public:
    /** The plug-in must be prepared for maxBlockSize with its present bus layout; the signal
        gives the input channels (the plug-in's other inputs stay silent). */
    HostedAudioThread (juce::AudioProcessor& plugin, int maxBlockSize, juce::int64 seed, juce::AudioBuffer<float> signal);
    ~HostedAudioThread() override;

    /** Runs on the audio thread before each block, with the thread's generator. Set it before
        the thread starts. */
    std::function<void (juce::Random&)> beforeBlock;

    void run() override;

    /** Stops the thread once it has processed at least minimumBlocks blocks (waiting up to ten
        seconds for them); a failure unless it did, every output sample finite and every guard
        untouched. */
    ::testing::AssertionResult stopAndCheck (int minimumBlocks);

    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::atomic<bool> guardsIntact { true };

private:
    juce::AudioProcessor& plugin;
    juce::Random random;
    juce::AudioBuffer<float> signal;
    GuardedBuffer buffer;
};
