// The engine's single-pass forms against the separate passes they stand for, bit for bit: the
// compressor core running the HF detector inside its gain loop, and the mix blend written
// straight onto the dry signal. Parameters change between blocks, so that every ramp runs
// across block boundaries, and the blocks are split at random.

#include "EngineTestSupport.h"

#include "plugin/engine/CompressorCore.h"
#include "plugin/engine/HfDetector.h"
#include "plugin/engine/SmoothedParameter.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <random>

namespace
{
using engine_test::viewOf;

// Noise whose level alternates every 1500 samples between 0.9 and 0.03, so a level-dependent gain
// has to move both ways. One generator fills the channels one after another, so they differ from
// each other, and the same seed gives the same signal again.
juce::AudioBuffer<float> burstyNoise (int numChannels, int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, ((i / 1500) % 2 == 0 ? 0.9f : 0.03f) * uniform (random));

    return buffer;
}

// Compares the stored bytes, not the values: == would take 0.0f and -0.0f as equal and would
// reject a NaN that matches itself.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Walks the extent of the expected buffer, so the actual one must be at least as large. A failing
// ASSERT leaves only this helper, not the test that called it.
void expectSameBits (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_TRUE (sameBits (expected.getSample (c, i), actual.getSample (c, i)))
                << "channel " << c << ", sample " << i << ": " << actual.getSample (c, i) << " instead of " << expected.getSample (c, i);
}

// A compressor core with its own HF detector, run either way.
struct CoreWithDetector
{
    CoreWithDetector (double sampleRate, int maximumBlock, int numChannels)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlock), static_cast<juce::uint32> (numChannels) };
        core.prepare (spec);
        detector.prepare (spec);
        // The side buffer gets its size here and nowhere else, so a block passed to
        // processInPasses may hold at most maximumBlock samples and numChannels channels.
        side.setSize (numChannels, maximumBlock);
    }

    void set (float comp, float trim, float sensitivity)
    {
        core.setComp (comp);
        core.setTrim (trim);
        detector.setSensitivity (sensitivity);
    }

    // Handing over the detector itself, not a finished side signal, lets the core run it sample by
    // sample in its own loop.
    void processFused (const BlockView& block) { core.process (block, detector); }

    void processInPasses (const BlockView& block)
    {
        // The side signal starts at sample 0 of its own buffer, wherever the block lies in the
        // signal.
        BlockView detectorView { side.getArrayOfWritePointers(), block.numChannels, 0, block.numSamples };
        // The detector has to come first: the core replaces the block's samples in place, and the
        // detector must see them before that.
        detector.process (block, detectorView);
        core.process (block, detectorView);
    }

    CompressorCore core;
    HfDetector detector;
    juce::AudioBuffer<float> side;
};
} // namespace

TEST (SinglePassForms, CoreWithTheDetectorInsideItsLoopEqualsTheTwoPasses)
{
    constexpr int length = 12000;

    for (const int numChannels : { 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        const auto input = burstyNoise (numChannels, length, 3);
        juce::AudioBuffer<float> fusedOutput (input);
        juce::AudioBuffer<float> passesOutput (input);
        CoreWithDetector fused (48000.0, 512, numChannels);
        CoreWithDetector passes (48000.0, 512, numChannels);
        std::mt19937 random (9);
        std::uniform_int_distribution<int> lengths (1, 512);
        std::uniform_real_distribution<float> decibels (-36.0f, 0.0f);
        std::uniform_real_distribution<float> amount (0.0f, 1.0f);
        int blocks = 0;

        for (int start = 0; start < length; ++blocks)
        {
            // Blocks 0, 3, 6 and so on hold a single sample, the others 1 to 512, the prepared
            // maximum. The last block is cut to what remains of the signal.
            const int n = std::min (blocks % 3 == 0 ? 1 : lengths (random), length - start);

            // New settings every few blocks (ramps start, run on and land), and one reset.
            if (blocks % 5 == 0)
            {
                // Drawn once into constants so that both cores get identical settings. Separate
                // statements also fix the order of the draws, which function arguments would not.
                const float comp = decibels (random);
                const float trim = decibels (random);
                const float sensitivity = amount (random);
                fused.set (comp, trim, sensitivity);
                passes.set (comp, trim, sensitivity);
            }

            // 40 is a multiple of 5, so the reset follows directly on new settings. Core and
            // detector are reset together on both sides, or their states would part.
            if (blocks == 40)
            {
                fused.core.reset();
                fused.detector.reset();
                passes.core.reset();
                passes.detector.reset();
            }

            fused.processFused (viewOf (fusedOutput, start, n));
            passes.processInPasses (viewOf (passesOutput, start, n));
            // Checking the gain reduction after each block names the block where the two forms
            // part, before the samples are compared at the end.
            ASSERT_TRUE (sameBits (passes.core.getGainReductionDb(), fused.core.getGainReductionDb())) << "block " << blocks;
            start += n;
        }

        expectSameBits (passesOutput, fusedOutput);
    }
}

TEST (SinglePassForms, BlendOntoTheSourceEqualsTheBlendAndACopy)
{
    constexpr int length = 20000;
    const auto wet = burstyNoise (2, length, 5);
    const auto dry = burstyNoise (2, length, 6);
    // Each buffer starts as the signal its method overwrites: blendOnto writes over the dry
    // signal, blend over the wet one.
    juce::AudioBuffer<float> onto (dry);
    juce::AudioBuffer<float> blended (wet);
    // Each form advances a ramp of its own, so both parameters need the same start value, sample
    // rate, block lengths and new values at the same blocks.
    SmoothedParameter single { 1.0f };
    SmoothedParameter twoPasses { 1.0f };
    single.prepare (48000.0);
    twoPasses.prepare (48000.0);
    juce::AudioBuffer<float> wetCopy (wet);
    juce::AudioBuffer<float> dryCopy (dry);
    std::mt19937 random (4);
    std::uniform_int_distribution<int> lengths (1, 700);
    std::uniform_real_distribution<float> amount (0.0f, 1.0f);
    int blocks = 0;

    for (int start = 0; start < length; ++blocks)
    {
        const int n = std::min (lengths (random), length - start);

        // Four blocks average about 1400 samples, close to the length of a 30 ms ramp at 48 kHz
        // (1440), so a new value can arrive before the last ramp has landed.
        if (blocks % 4 == 0)
        {
            const float value = amount (random);
            single.setValue (value);
            twoPasses.setValue (value);
        }

        single.blendOnto (viewOf (wetCopy, start, n), viewOf (onto, start, n));

        // The blend into the wet signal, then copied over the dry one.
        auto destination = viewOf (blended, start, n);
        twoPasses.blend (destination, viewOf (dryCopy, start, n));
        start += n;
    }

    expectSameBits (blended, onto);
}
