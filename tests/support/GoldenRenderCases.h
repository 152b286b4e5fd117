#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The golden renders: a table of settings, each rendered from one fixed test signal.

    The processor tests render them in-process and keep the levels of each render
    (tests/processor/GoldenRenderTests.cpp); the test host renders them through a built bundle
    (drellin-host --golden-render), so that the plug-in built for one platform can be compared
    to the bit with the one built for another.
*/
namespace golden_render
{
/** One render: the rate and block size it runs at and the plain values of the parameters. */
struct GoldenCase
{
    const char* name;
    double rate;
    int block;
    float compress;
    float trim;
    float hfSens;
    float mix;
};

inline const GoldenCase goldenCases[] = {
    { "defaults_48k", 48000.0, 512, 0.0f, 0.0f, 0.0f, 100.0f },
    { "gentle_44k", 44100.0, 256, -6.0f, 0.0f, 0.0f, 100.0f },
    { "heavy_48k", 48000.0, 512, -24.0f, -6.0f, 0.0f, 100.0f },
    { "heavy_bright_48k", 48000.0, 64, -24.0f, -6.0f, 100.0f, 100.0f },
    { "deepest_96k", 96000.0, 1024, -36.0f, -12.0f, 50.0f, 100.0f },
    { "parallel_48k", 48000.0, 128, -18.0f, 0.0f, 30.0f, 50.0f },
    { "highest_rate", 384000.0, 512, -12.0f, -3.0f, 70.0f, 80.0f },
    { "low_rate", 8000.0, 100, -12.0f, 0.0f, 100.0f, 100.0f },
};

/** The test signal's length. */
constexpr double signalSeconds = 1.0;

/** A voice-like stereo test signal of signalSeconds at the rate: two partials and a bright
    component under a syllable envelope, with a loud burst, and noise from a fixed integer
    generator.

    It is computed with std::sin and std::cos, whose last bits differ between C libraries:
    renders that are compared across platforms read it from files written once (drellin-host
    --golden-signals) instead of computing it again.
*/
juce::AudioBuffer<float> testSignal (double rate);
} // namespace golden_render
