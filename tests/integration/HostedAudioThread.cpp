/*
 * Drives a plug-in from a separate thread while the test goes on with other work. The run loop
 * copies a random-length piece of the signal into a guarded buffer, processes it in place and
 * records the outcome in atomic members. The test starts the thread and ends with stopAndCheck,
 * which waits for enough blocks, stops the thread and turns those members into one result.
 */
#include "HostedAudioThread.h"

#include <cmath>

HostedAudioThread::HostedAudioThread (juce::AudioProcessor& p, int maxBlockSize, juce::int64 seed, juce::AudioBuffer<float> s)
    : juce::Thread ("Test audio"),
      plugin (p),
      random (seed),
      signal (std::move (s)),
      buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), maxBlockSize)
{
    // The read position wraps at the signal's length less one block, which must stay above zero.
    jassert (signal.getNumSamples() > maxBlockSize);
}

// The loop uses the members, so it has to end before they are destroyed.
HostedAudioThread::~HostedAudioThread() { stopThread (2000); }

void HostedAudioThread::run()
{
    juce::MidiBuffer midi;
    const int numInputs = juce::jmin (plugin.getTotalNumInputChannels(), signal.getNumChannels());
    int position = 0;

    while (! threadShouldExit())
    {
        if (beforeBlock)
            beforeBlock (random);

        // The range's upper end is exclusive, hence the + 1.
        const int n = random.nextInt ({ 1, buffer.getMaxBlockSize() + 1 });
        auto block = buffer.block (n);

        for (int channel = 0; channel < numInputs; ++channel)
            block.copyFrom (channel, 0, signal, channel, position, n);

        plugin.processBlock (block, midi);

        // Once false, the flag stays false, so one bad block is enough to fail the check.
        guardsIntact = guardsIntact && buffer.guardsIntact();

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite (block.getSample (channel, i));

        // Leaves room for the largest block: with 44100 samples and blocks up to 256, the position
        // is at most 43843 and a copy ends by 44099.
        position = (position + n) % (signal.getNumSamples() - buffer.getMaxBlockSize());
        ++blocks;
        wait (1);
    }
}

::testing::AssertionResult HostedAudioThread::stopAndCheck (int minimumBlocks)
{
    // How many blocks the thread has made by now is its share of the machine: on a loaded one it
    // runs on until it has made the minimum (or ten more seconds have passed).
    for (int waited = 0; blocks.load() < minimumBlocks && waited < 10000; waited += 5)
        juce::Thread::sleep (5);

    // Stopped before the flags are read, so that the verdict covers the last block too.
    stopThread (2000);

    if (blocks < minimumBlocks)
        return ::testing::AssertionFailure() << "only " << blocks.load() << " blocks processed";

    if (! finite)
        return ::testing::AssertionFailure() << "a NaN or infinity in the output";

    if (! guardsIntact)
        return ::testing::AssertionFailure() << "the plug-in wrote outside its block";

    return ::testing::AssertionSuccess();
}
