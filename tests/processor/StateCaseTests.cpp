// Every recorded state and text case (data/state-cases, see its README): each one leaves only
// finite values inside their ranges in the parameters and the engine, and whatever it restores
// survives the plug-in's own save and a second restore unchanged. (A case that hangs is ended by
// the test run's time limit; how a restore's time grows with the blob: StateRestoreGrowthTests.)

#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace
{
using state::ids;
using state::plainValues;
using state::restore;
using state::saveState;
using state::Values;

juce::File casesFolder()
{
    return juce::File (DRELLIN_TEST_DATA_DIR).getChildFile ("state-cases");
}

/** Every parameter holds a finite value inside its range, as plain value, as normalised value
    and in the copy of it that the engine and the base's bypassed entry read. */
void expectFiniteAndInRange (DrellinAudioProcessor& processor)
{
    for (const char* id : ids)
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const float raw = processor.apvts.getRawParameterValue (id)->load();

        EXPECT_TRUE (std::isfinite (raw));
        EXPECT_GE (raw, range.start);
        EXPECT_LE (raw, range.end);
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), raw);
    }

    const float bypass = processor.apvts.getRawParameterValue ("BYPASS")->load();
    EXPECT_TRUE (bypass == 0.0f || bypass == 1.0f) << bypass;
}

/** A 220 Hz tone at 0.56 peak through the processor, in both entries; the output stays finite
    and never louder than the input by more than the make-up gain allows. */
void expectFiniteOutput (DrellinAudioProcessor& processor)
{
    processor.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);

    for (int block = 0; block < 100; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.56f * std::sin (0.0313f * static_cast<float> (block * 256 + i)));

        if (block % 2 == 0)
            processor.processBlock (buffer, midi);
        else
            processor.processBlockBypassed (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block;

        ASSERT_LT (buffer.getMagnitude (0, 256), 64.0f) << "block " << block;
    }
}

std::vector<juce::File> stateCases()
{
    std::vector<juce::File> files;

    for (const char* folder : { "state", "limits" })
        for (const auto& entry : juce::RangedDirectoryIterator (casesFolder().getChildFile (folder), false, "*.bin"))
            files.push_back (entry.getFile());

    std::sort (files.begin(), files.end());
    return files;
}

// The typical saved state: Compress -12.3 (as stored, a float), Trim -4.5, HF Sens 37.5,
// Mix 62.5, Bypass off, with one value replaced; or no value at all when the case is ignored.
std::optional<Values> typicalWith (size_t index, float value)
{
    Values values { -12.3f, -4.5f, 37.5f, 62.5f, 0.0f };
    values[index] = value;
    return values;
}

const std::map<std::string, std::optional<Values>>& expectedOutcomes()
{
    static const std::map<std::string, std::optional<Values>> outcomes {
        { "array-count-intmin.bin", std::nullopt },
        { "array-count-intmin-long.bin", std::nullopt },
        { "compressed-int-min.bin", std::nullopt },
        { "typical-mix-nan-double.bin", typicalWith (3, 100.0f) },
        { "typical-mix-nan-string.bin", typicalWith (3, 100.0f) },
        { "typical-trim-nan-quiet.bin", typicalWith (1, 0.0f) },
        { "typical-trim-nan-payload-0x40.bin", typicalWith (1, 0.0f) },
        { "typical-trim-nan-payload-0x70.bin", typicalWith (1, 0.0f) },
        { "typical-bypass-nan-double.bin", typicalWith (4, 0.0f) },
        { "typical-root-type-C0.bin", std::nullopt },
        { "typical-editorstate-C0.bin", std::nullopt },
        { "tree-type-lone-continuation-byte.bin", std::nullopt },
        { "tree-type-overlong.bin", std::nullopt },
        { "serialiseDouble-nan-id.bin", std::nullopt },
        { "memoryblock-null-memcmp.bin", std::nullopt },
        { "props-16384-distinct.bin", std::nullopt },
        { "props-and-children-16384.bin", std::nullopt },
        { "array-1000000-void-elements.bin", std::nullopt },
    };
    return outcomes;
}

class StateCase : public ::testing::TestWithParam<juce::File>
{
protected:
    void SetUp() override
    {
        // Values unlike any case's, so that a partial restore shows.
        state::setPlainValues (processor, { -1.0f, -2.0f, 3.0f, 4.0f, 1.0f });
        ASSERT_TRUE (GetParam().loadFileAsData (blob));
    }

    DrellinAudioProcessor processor;
    juce::MemoryBlock blob;
};

TEST_P (StateCase, LeavesOnlyFiniteValues)
{
    const auto before = plainValues (processor);
    const auto stateBefore = processor.apvts.state;

    restore (processor, blob);

    expectFiniteAndInRange (processor);

    const auto expected = expectedOutcomes().find (GetParam().getFileName().toStdString());
    if (expected != expectedOutcomes().end())
    {
        if (expected->second.has_value())
        {
            const auto values = plainValues (processor);
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_FLOAT_EQ (values[i], (*expected->second)[i]) << ids[i];
        }
        else
        {
            EXPECT_TRUE (processor.apvts.state == stateBefore) << "the state was replaced";
            EXPECT_EQ (plainValues (processor), before);
        }
    }

    expectFiniteOutput (processor);
}

TEST_P (StateCase, WhatIsRestoredSurvivesItsOwnSaveAndASecondRestore)
{
    restore (processor, blob);
    const auto saved = saveState (processor);

    // Every parameter's entry holds a finite number.
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    for (const char* id : ids)
    {
        const auto value = tree.getChildWithProperty ("id", id).getProperty ("value");
        EXPECT_TRUE (value.isDouble() && std::isfinite (static_cast<double> (value))) << id << ": " << value.toString();
    }

    DrellinAudioProcessor fresh;
    restore (fresh, saved);

    EXPECT_EQ (plainValues (fresh), plainValues (processor));
    EXPECT_TRUE (fresh.apvts.state.isEquivalentTo (processor.apvts.state)) << "the second restore lost part of the state";
    EXPECT_EQ (saveState (fresh), saved);
}

INSTANTIATE_TEST_SUITE_P (Recorded, StateCase, ::testing::ValuesIn (stateCases()),
                          [] (const auto& info)
                          {
                              return info.param.getParentDirectory().getFileName().toStdString() + "_"
                                     + info.param.getFileNameWithoutExtension().retainCharacters (
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

TEST (StateCases, EveryExpectedCaseIsInTheFolder)
{
    std::set<std::string> present;
    for (const auto& file : stateCases())
        present.insert (file.getFileName().toStdString());

    for (const auto& [name, outcome] : expectedOutcomes())
        EXPECT_EQ (present.count (name), 1u) << name;
}

//==============================================================================
TEST (TextCases, ReadAsTheTextRulesSay)
{
    // Plain values for COMP, TRIM, HFSENS, MIX and BYPASS, in that order.
    const std::map<std::string, Values> expected {
        { "text-nan", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "text-minus-nan-dB", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "readDoubleValue-exponent-overflow.txt", { 0.0f, 0.0f, 100.0f, 100.0f, 1.0f } },
        { "text-long-exponent", { 0.0f, 0.0f, 100.0f, 100.0f, 1.0f } },
        { "text-Bypassed", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "text-bypass-long-int", { 0.0f, 0.0f, 100.0f, 100.0f, 1.0f } },
    };

    DrellinAudioProcessor processor;
    int numCases = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (casesFolder().getChildFile ("text"), false))
    {
        const auto name = entry.getFile().getFileName().toStdString();
        const auto text = entry.getFile().loadFileAsString();
        SCOPED_TRACE (name);
        ++numCases;

        for (size_t i = 0; i < 5; ++i)
        {
            auto* parameter = processor.apvts.getParameter (ids[i]);
            const float normalised = parameter->getValueForText (text);
            ASSERT_TRUE (std::isfinite (normalised)) << ids[i];
            EXPECT_GE (normalised, 0.0f);
            EXPECT_LE (normalised, 1.0f);

            if (expected.count (name) != 0)
            {
                EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (normalised), expected.at (name)[i]) << ids[i];
            }

            // Typed into the host: the value reaches the parameter and the engine finite.
            parameter->setValueNotifyingHost (normalised);
        }

        expectFiniteAndInRange (processor);
    }

    EXPECT_EQ (numCases, static_cast<int> (expected.size()));
    expectFiniteOutput (processor);
}
} // namespace
