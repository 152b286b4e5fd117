#pragma once

#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace processor_test
{
// Driving the product processor as a host does, with the audio held as plain sample vectors.
using Signal = std::vector<std::vector<float>>; // [channel][sample]

inline void setPlain (DrellinAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// As a host prepares: the rate and block length first (which getSampleRate reports), then
// prepareToPlay.
inline void prepareAsHost (DrellinAudioProcessor& processor, double rate, int block)
{
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
}

inline int lengthOf (const Signal& signal)
{
    return static_cast<int> (signal[0].size());
}

inline Signal silence (int numChannels, int numSamples)
{
    return Signal (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples), 0.0f));
}

inline Signal delayed (const Signal& input, int n)
{
    Signal output = silence (static_cast<int> (input.size()), lengthOf (input));

    for (size_t c = 0; c < input.size(); ++c)
        for (size_t i = static_cast<size_t> (n); i < input[c].size(); ++i)
            output[c][i] = input[c][i - static_cast<size_t> (n)];

    return output;
}

// The signal from sample start on.
inline Signal tailFrom (const Signal& signal, int start)
{
    Signal tail = signal;

    for (auto& channel : tail)
        channel.erase (channel.begin(), channel.begin() + start);

    return tail;
}

// Runs the signal through processBlock in blocks of the lengths in plan (repeated), calling
// beforeBlock (index, first sample) ahead of each block.
inline Signal render (DrellinAudioProcessor& processor,
                      const Signal& input,
                      const std::vector<int>& plan,
                      const std::function<void (int, int)>& beforeBlock = nullptr)
{
    Signal output = input;
    const int total = lengthOf (input);
    const int numChannels = static_cast<int> (input.size());
    std::vector<float*> pointers (input.size());
    juce::MidiBuffer midi;
    int start = 0;

    for (int block = 0; start < total; ++block)
    {
        const int n = std::min (plan[(size_t) block % plan.size()], total - start);

        if (beforeBlock)
            beforeBlock (block, start);

        for (size_t c = 0; c < pointers.size(); ++c)
            pointers[c] = output[c].data() + start;

        juce::AudioBuffer<float> buffer (pointers.data(), numChannels, n);
        processor.processBlock (buffer, midi);
        start += n;
    }

    return output;
}

// Identical bits in samples [from, to) of every channel of expected, naming the first difference.
inline ::testing::AssertionResult bitEqual (const Signal& actual, const Signal& expected, int from, int to)
{
    int mismatches = 0;
    juce::String first;

    for (size_t c = 0; c < expected.size(); ++c)
        for (int i = from; i < to; ++i)
            if (actual[c][(size_t) i] != expected[c][(size_t) i])
                if (mismatches++ == 0)
                    first << "channel " << (int) c << " sample " << i << ": " << actual[c][(size_t) i]
                          << " instead of " << expected[c][(size_t) i];

    if (mismatches == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << mismatches << " samples differ in [" << from << ", " << to
                                         << "); first at " << first;
}
} // namespace processor_test
