#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <ostream>

namespace juce
{
// Readable failure messages for the JUCE types the tests compare.
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
}

inline void PrintTo (const MemoryBlock& block, std::ostream* os)
{
    *os << block.getSize() << " bytes, " << String::toHexString (block.getData(), (int) juce::jmin ((size_t) 48, block.getSize()));
}
} // namespace juce

/** Whether a and b hold the same bits in every channel and sample; the failure names the first
    sample that differs. */
::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** The built Kalvex_Drellin.vst3, loaded through JUCE's VST3 hosting as a DAW loads it: a
    fresh instance for every test. */
class HostedDrellin : public ::testing::Test
{
protected:
    static juce::File bundle();

    void SetUp() override;
    /** Checks that the plug-in wrote nothing outside the blocks that host.render handed it. */
    void TearDown() override;

    /** A second, independent instance of the same bundle. */
    static std::unique_ptr<PluginHost> loadAnother();

    /** Texts of all parameters at their current values, in the host's order. */
    juce::StringArray parameterTexts() const;

    /** Deterministic noise at about -10 dBFS with a 220 Hz tone on top, different per channel. */
    static juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, juce::int64 seed = 1);

    /** Whether every sample is a finite number. */
    static bool allFinite (const juce::AudioBuffer<float>& buffer);

    /** The largest absolute sample of one channel from a start position on. */
    static float peak (const juce::AudioBuffer<float>& buffer, int channel, int start = 0);

    PluginHost host { bundle() };
};
