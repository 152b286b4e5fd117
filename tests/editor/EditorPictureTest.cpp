// The picture of the editor for the README: the editor on a processor that has just compressed
// a loud passage, so that both meters show, rendered at 1x and at 200 % into the build tree
// (editor.png, editor@2x.png). With DRELLIN_UPDATE_PICTURE=1 the 200 % picture also replaces
// docs/editor.png in the source tree:
//
//     DRELLIN_UPDATE_PICTURE=1 HOME=$(mktemp -d) xvfb-run -a build/tests/editor_tests --gtest_filter='EditorPicture*'

#include "EditorTestSupport.h"
#include "ImageChecks.h"

#include <cmath>
#include <cstdlib>

namespace
{
using image_checks::countPixels;

// A second and a half of a voice-like signal: a harmonic tone under a syllable envelope, loud.
juce::AudioBuffer<float> loudPassage (double sampleRate)
{
    const int numSamples = (int) (1.5 * sampleRate);
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (3);

    for (int i = 0; i < numSamples; ++i)
    {
        const float t = (float) i / (float) sampleRate;
        const float envelope = 0.55f + 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 3.0f * t);
        float sample = 0.0f;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sample += std::sin (2.0f * juce::MathConstants<float>::pi * 180.0f * (float) harmonic * t) / (float) harmonic;
        sample = envelope * (0.45f * sample + 0.05f * (random.nextFloat() * 2.0f - 1.0f));

        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }

    return buffer;
}

class EditorPicture : public EditorTest
{
};

TEST_F (EditorPicture, ShowsGainReductionAndOutputLevel)
{
    const double rate = 48000.0;
    processor.prepareToPlay (rate, 480);
    setParameter ("COMP", -18.0f);
    setParameter ("TRIM", -3.0f);
    setParameter ("HFSENS", 40.0f);
    setParameter ("MIX", 100.0f);

    const auto passage = loudPassage (rate);
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;

    // Audio and meter ticks interleaved as in a host: one tick per 33 ms of audio.
    for (int start = 0, sinceTick = 0; start + 480 <= passage.getNumSamples(); start += 480, sinceTick += 480)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, passage, c, start, 480);
        processor.processBlock (block, midi);

        if (sinceTick >= 1600)
        {
            access.tick();
            sinceTick = 0;
        }
    }

    ASSERT_LT (access.compMeter(), -3.0f) << "the picture must show gain reduction";
    ASSERT_GT (access.trimMeter(), -20.0f) << "and an output level";

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto picture2x = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 240, 377));
    ASSERT_EQ (picture2x.getBounds(), juce::Rectangle<int> (0, 0, 480, 754));

    // The reduction bar hangs from the top of the Compress meter in the below-reference colour;
    // the output bar rises in grey in the Trim meter.
    const auto isReductionColour = [] (juce::Colour c) { return c.getARGB() == 0xffd06d7fu; };
    const auto isOutputColour = [] (juce::Colour c) { return c.getARGB() == 0xff808080u; };
    EXPECT_GT (countPixels (picture, { 63, 46, 6, 30 }, isReductionColour), 30);
    EXPECT_EQ (countPixels (picture, { 63, 200, 6, 50 }, isReductionColour), 0);
    EXPECT_GT (countPixels (picture, { 171, 200, 6, 50 }, isOutputColour), 100);

    const juce::File buildDir (DRELLIN_BINARY_DIR);
    EXPECT_TRUE (image_checks::writePng (picture, buildDir.getChildFile ("editor.png")));
    EXPECT_TRUE (image_checks::writePng (picture2x, buildDir.getChildFile ("editor@2x.png")));

    if (juce::SystemStats::getEnvironmentVariable ("DRELLIN_UPDATE_PICTURE", {}) == "1")
    {
        EXPECT_TRUE (image_checks::writePng (picture2x, juce::File (DRELLIN_SOURCE_DIR).getChildFile ("docs/editor.png")));
    }

    processor.releaseResources();
}
} // namespace
