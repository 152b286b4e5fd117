// Golden renders: a table of settings (GoldenRenderCases.h, shared with the test host), each
// rendered through the processor from one fixed test signal and summarised as the level of
// every channel over successive stretches. Any change to the engine's sound shows up here as a
// level that moved.
//
// The summaries are in data/golden_renders.csv. After a change that is meant to alter the
// sound, regenerate them with
//     DRELLIN_UPDATE_GOLDEN=1 build/tests/processor_tests --gtest_filter='GoldenRender*'
// and review the difference. The tolerance covers the x86-64 reciprocal estimate, whose low
// bits differ between processor makers (testing_support::goldenToleranceDb).

#include "AudioTestSupport.h"
#include "ChainTestSupport.h"
#include "GoldenRenderCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace
{
using namespace processor_test;

using golden_render::GoldenCase;
using golden_render::goldenCases;

constexpr int stretches = 16;
const double toleranceDb = testing_support::goldenToleranceDb;

// The shared test signal as the sample vectors that render takes.
Signal testSignal (double rate)
{
    const auto buffer = golden_render::testSignal (rate);
    Signal signal;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        signal.emplace_back (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples());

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

    double largestDb = 0.0;
    std::string largestAt = "nowhere";

    for (const auto& c : goldenCases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = golden.find (c.name);
        ASSERT_NE (expected, golden.end());

        const auto levels = renderCase (c);
        ASSERT_EQ (levels.size(), expected->second.size());

        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_NEAR (levels[i], expected->second[i], toleranceDb)
                << "channel " << i / stretches << ", stretch " << i % stretches;
            if (expected->second[i] > -150.0 && std::abs (levels[i] - expected->second[i]) > largestDb)
            {
                largestDb = std::abs (levels[i] - expected->second[i]);
                largestAt = c.name;
            }
        }
    }

    std::cout << "[          ] largest difference from the recorded levels: " << largestDb << " dB in " << largestAt << " (allowed "
              << toleranceDb << " dB)\n";
}
} // namespace
