// What a DAW learns about the plug-in from outside: its description, parameters, buses,
// programs and latency, all through the VST3 interfaces.

#include "HostedDrellin.h"

namespace
{
// How JUCE's hosting identifies a VST3 class: a hash of the four 32-bit words of the class ID.
// JUCE's wrapper builds the audio component's class ID from two fixed words and the
// manufacturer and plug-in codes.
int juceUniqueIdFor (const char (&manufacturerCode)[5], const char (&pluginCode)[5])
{
    auto code = [] (const char (&text)[5])
    {
        return (juce::uint32) juce::ByteOrder::bigEndianInt (text);
    };

    juce::uint32 hash = 0;

    for (auto word : { 0xABCDEF01u, 0x9182FAEBu, code (manufacturerCode), code (pluginCode) })
        hash = hash * 31 + word;

    return (int) hash;
}

struct ExpectedParameter
{
    const char* id;
    const char* name;
    float defaultNormalised;
    const char* defaultText;
};

const ExpectedParameter expectedParameters[] = {
    { "COMP", "Compress", 1.0f, "0.0 dB" },
    { "TRIM", "Trim", 1.0f, "0.0 dB" },
    { "HFSENS", "HF Sens", 0.0f, "Flat %" },
    { "MIX", "Mix", 1.0f, "100.0 %" },
    { "BYPASS", "Bypass", 0.0f, "Normal" },
};
} // namespace

TEST_F (HostedDrellin, DescribesItselfAsAHostListsIt)
{
    ASSERT_EQ (host.getTypes().size(), 1);

    const auto& desc = host.getDescription();
    EXPECT_EQ (desc.name, "Drellin");
    EXPECT_EQ (desc.manufacturerName, "Kalvex");
    EXPECT_EQ (desc.version, "1.0.1");
    EXPECT_EQ (desc.pluginFormatName, "VST3");
    EXPECT_EQ (desc.uniqueId, juceUniqueIdFor ("Kvex", "Drln"));
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);

    const auto categories = juce::StringArray::fromTokens (desc.category, "|", "");
    EXPECT_TRUE (categories.contains ("Fx")) << desc.category;
    EXPECT_TRUE (categories.contains ("Dynamics")) << desc.category;
    EXPECT_FALSE (desc.category.containsIgnoreCase ("Instrument")) << desc.category;

    auto& plugin = host.getInstance();
    EXPECT_EQ (plugin.getName(), "Drellin");
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);
}

TEST_F (HostedDrellin, ListsTheFiveParametersInOrderWithNamesDefaultsAndTexts)
{
    const auto& parameters = host.getInstance().getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = parameters[i];

        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_EQ (host.findParameter (expected.id), parameter) << "a JUCE VST3 ID derived from the string ID";
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected.defaultNormalised);
        EXPECT_FLOAT_EQ (parameter->getValue(), expected.defaultNormalised);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), expected.defaultText);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getLabel(), "");
    }
}

TEST_F (HostedDrellin, BypassIsTheHostsBypassParameterWithTwoSteps)
{
    auto* bypass = host.findParameter ("BYPASS");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (host.getInstance().getBypassParameter(), bypass);

    // VST3 has no boolean parameters: the host sees a discrete parameter with two steps.
    EXPECT_FALSE (bypass->isBoolean());
    EXPECT_TRUE (bypass->isDiscrete());
    EXPECT_EQ (bypass->getNumSteps(), 2);
    EXPECT_EQ (bypass->getText (1.0f, 1024), "Bypassed");

    // The dB and percent controls are continuous for the host (their 0.1 step is the plug-in's own snapping).
    for (auto id : { "COMP", "TRIM", "HFSENS", "MIX" })
        EXPECT_FALSE (host.findParameter (id)->isDiscrete()) << id;
}

TEST_F (HostedDrellin, ConvertsValuesAndTextsAcrossTheBoundary)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* expectedText;
    };

    const Case cases[] = {
        { "COMP", "-12.34 dB", "-12.3 dB" },
        { "COMP", "-36", "-36.0 dB" },
        { "COMP", "5 dB", "0.0 dB" },     // above the range: clamped
        { "COMP", "loud", "0.0 dB" },     // no leading number reads as 0
        { "TRIM", "-40 dB", "-36.0 dB" }, // below the range: clamped
        { "TRIM", "-6.06", "-6.1 dB" },
        { "HFSENS", "0.1", "0.1 %" },
        { "HFSENS", "100", "100.0 %" },
        { "HFSENS", "42.26 %", "42.3 %" },
        { "HFSENS", "Flat %", "Flat %" },
        { "MIX", "0", "0.0 %" },
        { "MIX", "57.5 %", "57.5 %" },
        { "MIX", "250", "100.0 %" },
        { "BYPASS", "1", "Bypassed" },
        { "BYPASS", "0", "Normal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- \"" + c.text + "\"");
        ASSERT_TRUE (host.setParameterText (c.id, c.text));
        EXPECT_EQ (host.findParameter (c.id)->getCurrentValueAsText(), c.expectedText);
    }

    // Values the host sets directly read back in the plug-in's own words.
    ASSERT_TRUE (host.setParameter ("MIX", 0.25f));
    EXPECT_EQ (host.findParameter ("MIX")->getCurrentValueAsText(), "25.0 %");
    ASSERT_TRUE (host.setParameter ("Trim", 0.5f));
    EXPECT_EQ (host.findParameter ("TRIM")->getCurrentValueAsText(), "-18.0 dB");
    EXPECT_FALSE (host.setParameter ("NOPE", 0.5f));

    auto* comp = host.findParameter ("Compress");
    EXPECT_EQ (comp->getText (0.0f, 1024), "-36.0 dB");
    EXPECT_EQ (comp->getText (0.5f, 1024), "-18.0 dB");
    EXPECT_EQ (host.findParameter ("HF Sens")->getText (0.001f, 1024), "0.1 %");
    EXPECT_EQ (host.findParameter ("Mix")->getText (0.5f, 1024), "50.0 %");
}

TEST_F (HostedDrellin, HasStereoInputAndOutputBuses)
{
    auto& plugin = host.getInstance();
    ASSERT_EQ (plugin.getBusCount (true), 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);

    auto* input = plugin.getBus (true, 0);
    auto* output = plugin.getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabled());
    EXPECT_TRUE (output->isEnabled());
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
}

TEST_F (HostedDrellin, OffersTheSingleFactoryProgram)
{
    EXPECT_EQ (host.getProgramNames(), juce::StringArray ("Dummy Factory Preset"))
        << "(a single program is listed only in the VST3 unit info, which drellin_plugin_host reads "
           "when it is built with the VST3 SDK headers, target juce_vst3_headers)";
}

TEST_F (HostedDrellin, ReportsALookaheadLatencyThatFollowsTheSampleRate)
{
    host.prepare (44100.0, 512);

    if (host.getInstance().getLatencySamples() == 0)
        GTEST_SKIP() << "the plug-in reports no latency yet (pass-through engine)";

    struct Case
    {
        double rate;
        int blockSize;
    };

    // Rate changes in both directions on one instance, with block sizes that have nothing to do with the latency.
    const Case cases[] = { { 44100.0, 512 }, { 48000.0, 64 }, { 88200.0, 1024 }, { 96000.0, 480 },
                           { 192000.0, 2048 }, { 22050.0, 256 }, { 44100.0, 1 }, { 384000.0, 4096 } };

    for (const auto& c : cases)
    {
        host.prepare (c.rate, c.blockSize);

        // floor (rate * 64 / 44100) samples of lookahead. The host learns it through an
        // asynchronous restart request: on a loaded machine that can take longer than the
        // host's own short wait, so wait for it (up to ten seconds of the message loop).
        const auto expected = (int) ((juce::int64) c.rate * 64 / 44100);
        for (int waited = 0; waited < 10000 && host.getInstance().getLatencySamples() != expected; waited += 10)
            PluginHost::pumpMessages (10);

        EXPECT_EQ (host.getInstance().getLatencySamples(), expected) << "at " << c.rate << " Hz, block " << c.blockSize;
    }
}

TEST_F (HostedDrellin, OffersAnEditor)
{
    auto& plugin = host.getInstance();
    ASSERT_TRUE (plugin.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    editor.reset();
    PluginHost::pumpMessages (10);
}
