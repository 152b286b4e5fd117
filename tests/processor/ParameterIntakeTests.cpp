// Values reach the parameters from a host's automation, from typed texts and from a restored
// state; whatever a source hands over, every parameter (and the engine and the base's
// bypassed entry, which follow it) holds a finite value inside its range.

#include "kvl/processor/NumberText.h"
#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Collector : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String& id, float value) override { received[id] = value; }
    std::map<juce::String, float> received;
};

struct Intake
{
    const char* id;
    float normalised;   // what a host sets
    float expectedPlain;
};

void PrintTo (const Intake& c, std::ostream* os) { *os << c.id << " <- " << c.normalised; }

class HostValue : public ::testing::TestWithParam<Intake>
{
};

TEST_P (HostValue, IsFiniteAndInRangeEverywhere)
{
    const auto& c = GetParam();
    DrellinAudioProcessor processor;
    Collector collector;
    processor.apvts.addParameterListener (c.id, &collector);

    // Away from the default first, so that the change is seen.
    auto* parameter = processor.apvts.getParameter (c.id);
    parameter->setValueNotifyingHost (0.5f);
    parameter->setValue (c.normalised); // as the VST3 wrapper applies automation
    parameter->sendValueChangedMessageToListeners (c.normalised);

    const float raw = processor.apvts.getRawParameterValue (c.id)->load();
    EXPECT_FLOAT_EQ (raw, c.expectedPlain);
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), c.expectedPlain);
    ASSERT_EQ (collector.received.count (c.id), 1u);
    EXPECT_FLOAT_EQ (collector.received[c.id], c.expectedPlain) << "what the engine receives";

    processor.apvts.removeParameterListener (c.id, &collector);
}

INSTANTIATE_TEST_SUITE_P (
    Automation, HostValue,
    ::testing::Values (Intake { "COMP", nan, 0.0f }, Intake { "COMP", inf, 0.0f }, Intake { "COMP", -inf, -36.0f },
                       Intake { "COMP", 7.0f, 0.0f }, Intake { "TRIM", -nan, 0.0f }, Intake { "TRIM", -3.0f, -36.0f },
                       Intake { "HFSENS", nan, 0.0f }, Intake { "HFSENS", 1.5f, 100.0f }, Intake { "MIX", nan, 100.0f },
                       Intake { "MIX", -nan, 100.0f }, Intake { "MIX", 0.25f, 25.0f }, Intake { "BYPASS", nan, 0.0f },
                       Intake { "BYPASS", inf, 1.0f }, Intake { "BYPASS", 0.7f, 1.0f }, Intake { "BYPASS", 0.3f, 0.0f },
                       Intake { "BYPASS", -5.0f, 0.0f }));

TEST (BypassIntake, NanFromAHostLeavesTheBypassedEntryAndTheEngineAgreeing)
{
    // A NaN that the framework's boolean would keep: the bypassed entry would take it as on
    // (not approximately zero), the engine as off. Both must see off, the default.
    DrellinAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    auto* bypass = processor.getBypassParameter();
    bypass->setValueNotifyingHost (1.0f);
    bypass->setValue (nan);
    bypass->sendValueChangedMessageToListeners (nan);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);
    const auto untouched = buffer;

    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    // Off: the bypassed entry leaves the buffer exactly as given.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), untouched.getSample (c, i));

    EXPECT_EQ (processor.apvts.getRawParameterValue ("BYPASS")->load(), 0.0f);
    EXPECT_EQ (bypass->getValue(), 0.0f);
    EXPECT_EQ (bypass->getCurrentValueAsText(), "Normal");
}

//==============================================================================
struct TextCase
{
    const char* text;
    float comp, hfSens, mix;
};

void PrintTo (const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TypedText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (TypedText, ReadsByItsLeadingNumberLimitedToTheRange)
{
    const auto& c = GetParam();
    DrellinAudioProcessor processor;

    const auto plainFor = [&] (const char* id)
    {
        auto* parameter = processor.apvts.getParameter (id);
        const float normalised = parameter->getValueForText (juce::String::fromUTF8 (c.text));
        EXPECT_TRUE (std::isfinite (normalised)) << id;
        return parameter->convertFrom0to1 (normalised);
    };

    EXPECT_FLOAT_EQ (plainFor ("COMP"), c.comp);
    EXPECT_FLOAT_EQ (plainFor ("TRIM"), c.comp);
    EXPECT_FLOAT_EQ (plainFor ("HFSENS"), c.hfSens);
    EXPECT_FLOAT_EQ (plainFor ("MIX"), c.mix);
}

INSTANTIATE_TEST_SUITE_P (
    Texts, TypedText,
    ::testing::Values (TextCase { "-12.34 dB", -12.3f, 0.0f, 0.0f }, TextCase { "5 dB", 0.0f, 5.0f, 5.0f },
                       TextCase { "Flat %", 0.0f, 0.0f, 0.0f }, TextCase { "62.5 %", 0.0f, 62.5f, 62.5f },
                       TextCase { "  -7.24", -7.2f, 0.0f, 0.0f }, TextCase { "nan", 0.0f, 0.0f, 0.0f },
                       TextCase { "-nan dB", 0.0f, 0.0f, 0.0f }, TextCase { "NaN %", 0.0f, 0.0f, 0.0f },
                       TextCase { "inf", 0.0f, 0.0f, 0.0f }, TextCase { "-inf dB", 0.0f, 0.0f, 0.0f },
                       TextCase { "1e99999999999", 0.0f, 100.0f, 100.0f },
                       TextCase { "-1e99999999999", -36.0f, 0.0f, 0.0f },
                       TextCase { "1e-99999999999", 0.0f, 0.0f, 0.0f }, TextCase { "1e400", 0.0f, 100.0f, 100.0f },
                       TextCase { "-3e1", -30.0f, 0.0f, 0.0f }, TextCase { "", 0.0f, 0.0f, 0.0f }));

//==============================================================================
// The leading-number rule reads ordinary texts exactly as the framework's number reader does.
TEST (LeadingNumber, MatchesTheFrameworkOnOrdinaryTexts)
{
    const char* const texts[] = {
        "0", "-0", "+7", "42", "-12.5 dB", "  3.25%", "\t\n 17", "0.000", ".5", "-.5", "5.", "1e3", "1E-3",
        "1.5e", "1.5e+", "1.5e-", "2.5e+2x", "12345678901234567890123", "0.1234567890123456789",
        "98765.43210987654321e-3", "1e308", "1.7976931348623157e308", "1e309", "-1e309", "1e-307", "1e-320",
        "1e-400", "999999999999999999e290", "0.000000000000000000001", "000123", "-000.0001e2", "1.2.3",
        "abc", "", "   ", "-", "+", ".", "-.", "e5", "0x10", "Flat %", "100.0 %", "-36.0 dB",
        "0.1", "33.3", "-4.5", "7e-1", "1e0000000005"
    };

    const auto largestFloat = static_cast<double> (std::numeric_limits<float>::max());

#if JUCE_MINGW
    // Built with MinGW, the framework reads numbers with a parser of its own instead of the C
    // library's correctly rounded one (its comment: "some edge cases where the least significant
    // digit will be wrong"), and keeps the sign of a text that holds no digit. The texts on which
    // it gives another value than the framework built elsewhere are no reference there; the rule
    // reads them as everywhere else.
    const std::set<std::string> mingwReaderDiffers { "-0", "1e308", "1.7976931348623157e308", "1e-307",
                                                     "999999999999999999e290", "0.000000000000000000001",
                                                     "-", "-." };
#endif

    for (const char* text : texts)
    {
#if JUCE_MINGW
        if (mingwReaderDiffers.count (text) != 0)
            continue;
#endif
        SCOPED_TRACE (text);
        const juce::String s (text);
        const double framework = s.getDoubleValue();
        const auto ours = kvl::readLeadingNumber (s);

        EXPECT_EQ (ours.value_or (0.0), framework);
        EXPECT_EQ (std::signbit (ours.value_or (0.0)), std::signbit (framework));
        EXPECT_EQ (kvl::leadingNumberOrZero (s), static_cast<float> (juce::jlimit (-largestFloat, largestFloat, framework)));
    }
}

TEST (LeadingNumber, HasNoNumberInNanOrInfinityAndSaturatesHugeExponents)
{
    for (const char* text : { "nan", "NAN", "-nan dB", "+NaN", "inf", "-Infinity", "+inf %", "  nan" })
    {
        EXPECT_FALSE (kvl::readLeadingNumber (text).has_value()) << text;
        EXPECT_EQ (kvl::leadingNumberOrZero (text), 0.0f) << text;
    }

    EXPECT_EQ (kvl::readLeadingNumber ("8e8801111111"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (kvl::readLeadingNumber ("-1e99999999999999999999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (kvl::readLeadingNumber ("1e-99999999999999999999"), 0.0);
    EXPECT_EQ (kvl::leadingNumberOrZero ("1e99999999999"), std::numeric_limits<float>::max());
    EXPECT_EQ (kvl::leadingNumberOrZero ("-1e99999999999"), -std::numeric_limits<float>::max());

    // A digit run too long for any exponent, then an exponent that brings it back.
    const auto longRun = juce::String::repeatedString ("1", 2000) + "e-1990";
    EXPECT_NEAR (*kvl::readLeadingNumber (longRun), 1.1111111111111111e9, 1.0);
}

TEST (SwitchText, IsTheFrameworksBooleanRuleWithoutOverflow)
{
    const juce::AudioParameterBool frameworkRule ({ "b", 1 }, "b", false);
    const juce::AudioProcessorParameter& framework = frameworkRule;

    for (const char* text : { "on", "Yes", "TRUE", "off", "no", "False", "1", "0", "-1", "+5", "  7", "\t-0012x",
                              "Bypassed", "Normal", "", "-0", "+-1", "+1256", "12abc", "2147483647", "-2147483648" })
    {
        EXPECT_EQ (kvl::readSwitchText (text), framework.getValueForText (text) > 0.5f) << text;
    }

    // Beyond the int range the framework's atoi is undefined (glibc truncates 2^32 to 0).
    EXPECT_TRUE (kvl::readSwitchText ("4294967296"));
    EXPECT_TRUE (kvl::readSwitchText ("-99999999999999999999999"));
    EXPECT_FALSE (kvl::readSwitchText ("-000000000000000000000000"));
}
} // namespace
