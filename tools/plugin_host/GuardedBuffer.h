#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Channel buffers as a host hands them to a plug-in, each surrounded by guard samples that
    hold a marker value: whatever the plug-in writes before or after the block it was given
    shows there.

    block() hands out a buffer of n samples per channel that refers to the guarded storage,
    with the guards (and the unused rest of the storage) refilled with the marker; after the
    plug-in has processed it, guardsIntact() tells whether they still hold it.
*/
class GuardedBuffer
{
public:
    /** Guard samples on each side of every channel. */
    static constexpr int guardSamples = 64;

    GuardedBuffer (int numChannels, int maxBlockSize);

    int getNumChannels() const noexcept { return (int) channels.size(); }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    /** A cleared block of numSamples (at most the maximum) in every channel, guards refilled. */
    juce::AudioBuffer<float> block (int numSamples);

    /** Whether every sample outside the last block handed out still holds the marker. */
    bool guardsIntact() const;

private:
    static float marker();

    int maxBlockSize;
    int lastBlockSize = 0;
    std::vector<std::vector<float>> storage;
    std::vector<float*> channels;
};
