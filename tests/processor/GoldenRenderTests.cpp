// Golden renders: a table of settings, each rendered through the processor from one fixed
// test signal and summarised as the level of every channel over successive stretches. Any
// change to the engine's sound shows up here as a level that moved.
//
// The summaries are in data/golden_renders.csv. After a change that is meant to alter the
// sound, regenerate them with
//     DRELLIN_UPDATE_GOLDEN=1 build/tests/processor_tests --gtest_filter='GoldenRender*'
// and review the difference. The tolerance covers the x86-64 reciprocal estimate, whose low
// bits differ between processor makers (up to 1.5 x 2^-12 relative, about 0.0032 dB).

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace
{
using namespace processor_test;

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

const GoldenCase goldenCases[] = {
    { "defaults_48k", 48000.0, 512, 0.0f, 0.0f, 0.0f, 100.0f },
    { "gentle_44k", 44100.0, 256, -6.0f, 0.0f, 0.0f, 100.0f },
    { "heavy_48k", 48000.0, 512, -24.0f, -6.0f, 0.0f, 100.0f },
    { "heavy_bright_48k", 48000.0, 64, -24.0f, -6.0f, 100.0f, 100.0f },
    { "deepest_96k", 96000.0, 1024, -36.0f, -12.0f, 50.0f, 100.0f },
    { "parallel_48k", 48000.0, 128, -18.0f, 0.0f, 30.0f, 50.0f },
    { "highest_rate", 384000.0, 512, -12.0f, -3.0f, 70.0f, 80.0f },
    { "low_rate", 8000.0, 100, -12.0f, 0.0f, 100.0f, 100.0f },
};

constexpr double signalSeconds = 1.0;
constexpr int stretches = 16;
constexpr double toleranceDb = 0.01;

// A voice-like test signal, the same on every platform: two partials and a bright component
// under a syllable envelope, with a loud burst, and noise from a fixed integer generator.
Signal testSignal (double rate)
{
    const int length = static_cast<int> (signalSeconds * rate);
    Signal signal = silence (2, length);
    std::uint32_t state = 12345u;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double syllable = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 4.0 * t);
        const double burst = (t > 0.55 && t < 0.7) ? 4.0 : 1.0;
        const double voiced = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 180.0 * t)
                            + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 540.0 * t)
                            + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * std::min (3700.0, 0.4 * rate) * t);

        for (auto& channel : signal)
        {
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<double> (state >> 8) / 16777216.0 - 0.5) * 0.02;
            channel[static_cast<size_t> (i)] = static_cast<float> (0.2 * burst * syllable * voiced + noise);
        }
    }

    return signal;
}

// dB of each channel's RMS over each of the stretches, floored at -200 dB.
std::vector<double> summarise (const Signal& output)
{
    std::vector<double> levels;
    const int length = lengthOf (output);
    const int stretch = length / stretches;

    for (const auto& channel : output)
    {
        for (int s = 0; s < stretches; ++s)
        {
            double sum = 0.0;
            for (int i = s * stretch; i < (s + 1) * stretch; ++i)
                sum += static_cast<double> (channel[static_cast<size_t> (i)]) * channel[static_cast<size_t> (i)];

            levels.push_back (std::max (-200.0, 10.0 * std::log10 (sum / stretch + 1.0e-30)));
        }
    }

    return levels;
}

std::vector<double> renderCase (const GoldenCase& c)
{
    DrellinAudioProcessor processor;
    setPlain (processor, "COMP", c.compress);
    setPlain (processor, "TRIM", c.trim);
    setPlain (processor, "HFSENS", c.hfSens);
    setPlain (processor, "MIX", c.mix);
    prepareAsHost (processor, c.rate, c.block);

    const Signal output = render (processor, testSignal (c.rate), { c.block });
    return summarise (output);
}

const juce::File goldenFile { juce::String (DRELLIN_TEST_DATA_DIR) + "/golden_renders.csv" };

std::map<std::string, std::vector<double>> readGolden()
{
    std::map<std::string, std::vector<double>> golden;
    std::ifstream in (goldenFile.getFullPathName().toStdString());
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string name;
        std::getline (fields, name, ',');
        std::string value;

        while (std::getline (fields, value, ','))
            golden[name].push_back (std::stod (value));
    }

    return golden;
}

TEST (GoldenRender, EveryCaseKeepsItsLevels)
{
    if (std::getenv ("DRELLIN_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream out (goldenFile.getFullPathName().toStdString());
        out << "# case, then dB RMS of channel 0 over " << stretches << " stretches, then of channel 1\n";
        out << std::fixed << std::setprecision (4);

        for (const auto& c : goldenCases)
        {
            out << c.name;
            for (const double level : renderCase (c))
                out << ',' << level;
            out << '\n';
        }

        GTEST_SKIP() << "regenerated " << goldenFile.getFullPathName();
    }

    const auto golden = readGolden();
    ASSERT_FALSE (golden.empty()) << "no golden renders in " << goldenFile.getFullPathName();

    for (const auto& c : goldenCases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = golden.find (c.name);
        ASSERT_NE (expected, golden.end());

        const auto levels = renderCase (c);
        ASSERT_EQ (levels.size(), expected->second.size());

        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR (levels[i], expected->second[i], toleranceDb)
                << "channel " << i / stretches << ", stretch " << i % stretches;
    }
}
} // namespace
