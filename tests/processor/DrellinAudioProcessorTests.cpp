// The product processor as a host sees it: the five parameters with their ranges, texts and
// text rules, the plug-in's identity, and the layouts a host may propose.

#include "BlockTestSupport.h"
#include "SpecRecorder.h"

#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
using namespace processor_test;

// Looks the parameter up by ID and throws when it is missing, because a fatal gtest assertion
// can't be used in a function that returns a value. The reference belongs to the processor, so it
// must not outlive it.
juce::RangedAudioParameter& parameter (DrellinAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);

    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());

    return *p;
}

// Collects the 0..1 values in host order, so two snapshots of one processor can be compared as a
// whole with plain equality.
std::vector<float> normalisedValues (DrellinAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());

    return values;
}

//==============================================================================
struct LayoutEntry
{
    const char* id;
    const char* name;
    bool isBoolean;
    // The range ends and the default are in plain units (dB or percent), not normalised.
    float start;
    float end;
    float defaultValue;
};

TEST (DrellinParameters, FiveParametersInHostOrderWithTheirRangesAndDefaults)
{
    // Row order is part of the check: row i is compared with the parameter at host index i, so
    // inserting or moving a parameter in the processor fails here.
    const LayoutEntry expected[] = {
        { "COMP", "Compress", false, -36.0f, 0.0f, 0.0f },
        { "TRIM", "Trim", false, -36.0f, 0.0f, 0.0f },
        { "HFSENS", "HF Sens", false, 0.0f, 100.0f, 0.0f },
        { "MIX", "Mix", false, 0.0f, 100.0f, 100.0f },
        { "BYPASS", "Bypass", true, 0.0f, 1.0f, 0.0f },
    };

    DrellinAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Fatal, because the loop below indexes five entries.
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);

        // getParameters() hands out base-class pointers; the ID, the range and the plain-value
        // conversions need the ranged type.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        // 100 is the maximum length asked for, well above the longest name here, so nothing is cut
        // off.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getParameterIndex(), i);

        // Everything but the text rules keeps the framework's defaults.
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        // getDefaultValue() is normalised, so it is converted back before comparing. COMP's
        // default of 0 dB, for example, is the top of -36..0 and is therefore stored as 1.0, not
        // 0.0.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // A new instance must already sit at its defaults, before any state is loaded.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()), e.defaultValue);

        if (e.isBoolean)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
            // Steps of 0.1 with a skew of 1 make a linear range: -36..0 dB has 360 steps and
            // 0..100 % has 1000.
            EXPECT_FLOAT_EQ (range.interval, 0.1f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
        }
    }
}

//==============================================================================
struct TextCase
{
    const char* id;
    float value; // plain value
    const char* text;
};

// gtest finds PrintTo through the namespace of the type, so it has to stay beside TextCase;
// without it a failing case would be shown as raw bytes.
void PrintTo (const TextCase& c, std::ostream* os) { *os << c.id << " at " << c.value; }

class DrellinValueText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (DrellinValueText, ReadsExactly)
{
    const auto& c = GetParam();
    DrellinAudioProcessor processor;
    auto& p = parameter (processor, c.id);
    // Uses the range's own conversion, which doesn't snap to the 0.1 step, whereas the parameter's
    // convertTo0to1 does. So -12.34 goes in as about 0.657 and the rounding to "-12.3 dB" has to
    // happen within getText.
    const float normalised = p.getNormalisableRange().convertTo0to1 (c.value);

    EXPECT_EQ (p.getText (normalised, 1024), c.text);
    // Every expected text is longer than 3 characters, so an implementation that honoured the
    // limit would fail in all the cases.
    EXPECT_EQ (p.getText (normalised, 3), c.text) << "the maximum length is ignored";
}

// The pairs around zero matter most: HFSENS reads "Flat %" at 0 but a number one step up at 0.1,
// while MIX keeps "0.0 %" at 0. COMP at -0.1 shows that the sign survives next to zero.
INSTANTIATE_TEST_SUITE_P (
    Cases, DrellinValueText,
    ::testing::Values (TextCase { "COMP", -12.34f, "-12.3 dB" },
                       TextCase { "COMP", -36.0f, "-36.0 dB" },
                       TextCase { "COMP", 0.0f, "0.0 dB" },
                       TextCase { "COMP", -0.1f, "-0.1 dB" },
                       TextCase { "TRIM", 0.0f, "0.0 dB" },
                       TextCase { "TRIM", -6.0f, "-6.0 dB" },
                       TextCase { "HFSENS", 0.0f, "Flat %" },
                       TextCase { "HFSENS", 0.1f, "0.1 %" },
                       TextCase { "HFSENS", 45.67f, "45.7 %" },
                       TextCase { "HFSENS", 100.0f, "100.0 %" },
                       TextCase { "MIX", 100.0f, "100.0 %" },
                       TextCase { "MIX", 0.0f, "0.0 %" },
                       TextCase { "MIX", 0.1f, "0.1 %" },
                       TextCase { "BYPASS", 0.0f, "Normal" },
                       TextCase { "BYPASS", 1.0f, "Bypassed" }));

TEST (DrellinParameters, DefaultTextsOfAFreshInstance)
{
    DrellinAudioProcessor processor;
    // In host order, like the parameter list it is compared with.
    const char* expected[] = { "0.0 dB", "0.0 dB", "Flat %", "100.0 %", "Normal" };
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expected[i]) << parameters[i]->getName (100);
}

//==============================================================================
struct ParseCase
{
    const char* id;
    const char* text;
    float expectedValue; // plain value after range limiting and step snapping
    const char* expectedText;
};

void PrintTo (const ParseCase& c, std::ostream* os) { *os << c.id << " given \"" << c.text << "\""; }

class DrellinTextToValue : public ::testing::TestWithParam<ParseCase>
{
};

// The path a host takes when the user types a value: text to normalised value, then set.
TEST_P (DrellinTextToValue, LandsOnTheLimitedAndSnappedValue)
{
    const auto& c = GetParam();
    DrellinAudioProcessor processor;
    auto& p = parameter (processor, c.id);

    // getValueForText returns a normalised value, which is what the setter expects. "-12.36 dB"
    // ends up as -12.4 in the raw value, and "-50 dB" stops at -36.
    p.setValueNotifyingHost (p.getValueForText (c.text));

    // The raw value is in plain units. The tolerance covers float rounding from the trip through
    // 0..1 and is far below the 0.1 step, so landing on a neighbouring step still fails.
    EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.expectedValue, 1.0e-4f);
    EXPECT_EQ (p.getCurrentValueAsText(), c.expectedText);
}

// Text without a number counts as 0, not as the default: "abc" gives MIX 0 %, although its default
// is 100 %. Limiting comes before the display rule, so "-5" for HFSENS becomes 0 and then reads
// "Flat %".
INSTANTIATE_TEST_SUITE_P (
    Cases, DrellinTextToValue,
    ::testing::Values (ParseCase { "COMP", "-12.34 dB", -12.3f, "-12.3 dB" },
                       ParseCase { "COMP", "-12.36 dB", -12.4f, "-12.4 dB" },
                       ParseCase { "COMP", "-12.5 dB", -12.5f, "-12.5 dB" },
                       ParseCase { "COMP", "5 dB", 0.0f, "0.0 dB" },
                       ParseCase { "COMP", "-50 dB", -36.0f, "-36.0 dB" },
                       ParseCase { "COMP", "abc", 0.0f, "0.0 dB" },
                       ParseCase { "TRIM", "-3", -3.0f, "-3.0 dB" },
                       ParseCase { "TRIM", "loud", 0.0f, "0.0 dB" },
                       ParseCase { "HFSENS", "Flat %", 0.0f, "Flat %" },
                       ParseCase { "HFSENS", "0.1 %", 0.1f, "0.1 %" },
                       ParseCase { "HFSENS", "33.33 %", 33.3f, "33.3 %" },
                       ParseCase { "HFSENS", "150 %", 100.0f, "100.0 %" },
                       ParseCase { "HFSENS", "-5", 0.0f, "Flat %" },
                       ParseCase { "MIX", "100.0 %", 100.0f, "100.0 %" },
                       ParseCase { "MIX", "55.56", 55.6f, "55.6 %" },
                       ParseCase { "MIX", "abc", 0.0f, "0.0 %" },
                       ParseCase { "BYPASS", "on", 1.0f, "Bypassed" },
                       ParseCase { "BYPASS", "off", 0.0f, "Normal" }));

TEST (DrellinParameters, TextWithoutANumberLandsOnZeroFromAnyStartingValue)
{
    DrellinAudioProcessor processor;
    auto& comp = parameter (processor, "COMP");
    auto& hfSens = parameter (processor, "HFSENS");
    // Both parameters default to 0, so they are first moved away from it. Otherwise a conversion
    // that simply kept the current value would pass too.
    comp.setValueNotifyingHost (comp.convertTo0to1 (-20.0f));
    hfSens.setValueNotifyingHost (hfSens.convertTo0to1 (60.0f));

    comp.setValueNotifyingHost (comp.getValueForText ("abc"));
    hfSens.setValueNotifyingHost (hfSens.getValueForText ("Flat %"));

    // Exact comparison works because 0 is an end of both ranges: normalised 1 for COMP and 0 for
    // HFSENS.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("COMP")->load(), 0.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("HFSENS")->load(), 0.0f);
}

//==============================================================================
TEST (DrellinAudioProcessor, IdentityAsTheHostSeesIt)
{
    DrellinAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Drellin");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Dummy Factory Preset");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // Compares pointers: the bypass control offered to the host must be the BYPASS parameter
    // itself, not a second one with the same meaning.
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter ("BYPASS"));
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Parameters");

    // Fatal, because bus 0 in both directions is dereferenced below.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    const auto* input = processor.getBus (true, 0);
    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (DrellinAudioProcessor, EveryCreateEditorCallGivesANewEditor)
{
    DrellinAudioProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    // createEditor passes ownership to the caller. Both editors are declared after the processor
    // and so are destroyed before it, as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), &processor);
}

TEST (DrellinAudioProcessor, DoubleBlockPassesThroughUntouchedApartFromNonFiniteSamples)
{
    DrellinAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    auto block = makeTestBlock<double> (2, 256);
    // Taken before the call, since processBlock overwrites the block in place.
    const auto expected = withNonFiniteAsZero (block);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    EXPECT_TRUE (hasSameBits (block, expected));
}

//==============================================================================
struct OddLayout
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    // Order: total inputs, total outputs, main bus inputs, main bus outputs.
    SpecRecorder::ChannelCounts expectedCounts;
};

void PrintTo (const OddLayout& c, std::ostream* os) { *os << c.name; }

class DrellinOddLayouts : public ::testing::TestWithParam<OddLayout>
{
};

TEST_P (DrellinOddLayouts, AreAcceptedAndProcessedWithoutLosingTheState)
{
    const auto& c = GetParam();
    DrellinAudioProcessor processor;
    // Neither value is a default (COMP becomes 0.5 normalised, MIX 0.4), so a layout change that
    // reset the parameters would show in the final comparison.
    parameter (processor, "COMP").setValueNotifyingHost (parameter (processor, "COMP").convertTo0to1 (-18.0f));
    parameter (processor, "MIX").setValueNotifyingHost (parameter (processor, "MIX").convertTo0to1 (40.0f));
    const auto valuesBefore = normalisedValues (processor);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);
    // The layout has to be set before prepareToPlay, so that preparation sees the new channel
    // counts. If it were refused, the checks below would be testing the wrong layout, hence the
    // fatal assertion.
    ASSERT_TRUE (processor.setBusesLayout (layout));

    processor.prepareToPlay (44100.0, 128);

    const auto& spec = processor.processorSpec;
    EXPECT_EQ (spec.getTotalNumInputChannels(), c.expectedCounts[0]);
    EXPECT_EQ (spec.getTotalNumOutputChannels(), c.expectedCounts[1]);
    EXPECT_EQ (spec.getMainBusNumInputChannels(), c.expectedCounts[2]);
    EXPECT_EQ (spec.getMainBusNumOutputChannels(), c.expectedCounts[3]);

    // JUCE passes input and output in one shared buffer, so it needs the larger of the two counts:
    // 2 for mono to stereo, and 2 when there is no input.
    const int numChannels = juce::jmax (c.expectedCounts[0], c.expectedCounts[1]);
    auto block = makeTestBlock<float> (numChannels, 128);
    for (int channel = 0; channel < numChannels; ++channel)
        block.setSample (channel, 0, 0.5f); // no NaN for the engine to chew on

    juce::MidiBuffer midi;

    // Alternates normal and bypassed processing on the same block, so each call works on what the
    // previous one left and both paths run in the odd layout. The audio itself isn't compared.
    for (int i = 0; i < 8; ++i)
    {
        processor.processBlock (block, midi);
        processor.processBlockBypassed (block, midi);
    }

    EXPECT_EQ (normalisedValues (processor), valuesBefore);
}

// "NoInput" still has an input bus, but a disabled one with zero channels. The names become part
// of the test names, so they must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (
    Layouts, DrellinOddLayouts,
    ::testing::Values (OddLayout { "Mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), { 1, 1, 1, 1 } },
                       OddLayout { "FivePointOne", juce::AudioChannelSet::create5point1(),
                                   juce::AudioChannelSet::create5point1(), { 6, 6, 6, 6 } },
                       OddLayout { "NoInput", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), { 0, 2, 0, 2 } },
                       OddLayout { "MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), { 1, 2, 1, 2 } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
