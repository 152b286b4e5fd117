#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** How two renders differ, sample by sample, in the bits of their 32-bit floats: what
    drellin-host --compare reports. Only the channels and samples that both have are compared. */
struct SampleComparison
{
    juce::int64 compared = 0;  // samples compared, over every channel
    juce::int64 differing = 0; // samples whose bits differ
    juce::int64 nonFinite = 0; // of those, the ones where either value is a NaN or an infinity

    // The first differing sample in time (the lower channel first).
    int firstChannel = -1;
    int firstIndex = -1;
    float firstA = 0.0f, firstB = 0.0f;

    // Over the differing samples with finite values only.
    double largestAbsolute = 0.0;
    juce::int64 largestUlps = 0;

    double peak = 0.0; // the largest finite absolute sample of either

    bool identical() const noexcept { return differing == 0; }
};

SampleComparison compareSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Compares two audio files and prints "identical" when they have the same channel count,
    length and rate and every sample the same bits, or otherwise how they differ. Returns the
    tool's exit code: 0 when identical, 1 otherwise (also when a file cannot be read). */
int compareFiles (const juce::File& a, const juce::File& b);
