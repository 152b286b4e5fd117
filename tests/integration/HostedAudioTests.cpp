// Audio through the hosted plug-in: stereo blocks of any size, the bypassed path against the
// reported latency, and the bus layouts a host may propose.

#include "HostedDrellin.h"

namespace
{
// The loops take their sizes from a alone, so b must have at least as many channels and samples.
// An empty a gives 0.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float difference = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            difference = juce::jmax (difference, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return difference;
}
} // namespace

TEST_F (HostedDrellin, ProcessesStereoAudioTheSameInAnyBlockPartition)
{
    // One second of audio at the 48 kHz used below.
    const auto input = testSignal (2, 48000);

    host.prepare (48000.0, 512);
    // Read after prepare, so that it is the value for this sample rate and block size.
    const auto latency = host.getInstance().getLatencySamples();
    const auto output = host.render (input, 512);

    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE (allFinite (output));

    // The peak is taken from the reported latency on, where the delayed signal is due.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (peak (output, channel, latency), 0.05f) << "channel " << channel;

    // The same audio in blocks of varying length, none longer than prepared, as hosts deliver it.
    auto other = loadAnother();
    // A second instance starts without the filter and envelope history that the first render may
    // have left in the fixture's host.
    ASSERT_TRUE (other->isLoaded());
    other->prepare (48000.0, 512);
    // The sizes add up to 1200 samples, a fortieth of the input, and include both a single sample
    // and the full prepared 512.
    const auto partitioned = other->render (input, std::vector<int> { 1, 7, 64, 511, 3, 512, 100, 2 });

    ASSERT_EQ (partitioned.getNumChannels(), 2);
    EXPECT_LE (maxDifference (output, partitioned), 1.0e-5f);
}

TEST_F (HostedDrellin, BypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // Each rate gets a newly loaded plug-in, so nothing carries over from the rate before.
        PluginHost plugin (bundle());
        ASSERT_TRUE (plugin.isLoaded());
        // Set before prepare, so the render runs with bypass on from its first sample.
        ASSERT_TRUE (plugin.setParameterText ("BYPASS", "1"));

        plugin.prepare (rate, 256);
        const int latency = plugin.getInstance().getLatencySamples();
        ASSERT_GE (latency, 0);

        // A quarter of a second: the cast comes before the division, giving 11025 samples at 44.1
        // kHz and 24000 at 96 kHz.
        const auto input = testSignal (2, (int) rate / 4, 7);
        const auto output = plugin.render (input, std::vector<int> { 256, 33, 200 });
        ASSERT_EQ (output.getNumChannels(), 2);

        float worstLead = 0.0f, worstBody = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
        {
            // With a latency of zero there is no lead to measure, so it counts as silent.
            worstLead = juce::jmax (worstLead, latency > 0 ? output.getMagnitude (channel, 0, latency) : 0.0f);

            // Starting at the latency keeps the input index from going negative: with a latency of
            // 100, output sample 100 is compared with input sample 0.
            for (int i = latency; i < input.getNumSamples(); ++i)
                worstBody = juce::jmax (worstBody, std::abs (output.getSample (channel, i) - input.getSample (channel, i - latency)));
        }

        EXPECT_LE (worstLead, 1.0e-6f) << "before the reported latency has passed";
        EXPECT_LE (worstBody, 1.0e-6f) << "the input delayed by " << latency << " samples";
    }
}

TEST_F (HostedDrellin, AcceptsOddLayoutsProposedByTheHostAndKeepsItsState)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input, output;
    };

    const Case cases[] = {
        { "mono", Set::mono(), Set::mono() },
        { "mono to stereo", Set::mono(), Set::stereo() },
        { "stereo to mono", Set::stereo(), Set::mono() },
        { "5.1", Set::create5point1(), Set::create5point1() },
        { "no input bus", Set::disabled(), Set::stereo() },
        { "stereo again", Set::stereo(), Set::stereo() },
    };

    host.setParameterText ("COMP", "-10");
    host.setParameterText ("MIX", "60");
    // Taken once the two parameters are set; every layout below is compared with this one
    // snapshot.
    const auto texts = parameterTexts();
    const auto state = host.getComponentState();

    // One instance goes through all the layouts in turn, so each case also tests the change from
    // the one before, and the last returns to stereo.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);

        ASSERT_TRUE (host.prepare (48000.0, 256, layout));

        auto& plugin = host.getInstance();
        EXPECT_EQ (plugin.getBus (true, 0)->isEnabled(), ! c.input.isDisabled());
        // A disabled set has a size of 0, so the case without an input bus expects no input
        // channels.
        EXPECT_EQ (plugin.getTotalNumInputChannels(), c.input.size());
        EXPECT_EQ (plugin.getTotalNumOutputChannels(), c.output.size());
        EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), c.output);

        if (! c.input.isDisabled())
        {
            EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 0), c.input);
        }

        // Without an input bus the size is 0; the signal still gets one channel, so that render
        // has a length to work through.
        const auto input = testSignal (juce::jmax (1, c.input.size()), 9600);
        const auto output = host.render (input, std::vector<int> { 256, 100 });

        ASSERT_EQ (output.getNumChannels(), c.output.size());
        EXPECT_TRUE (allFinite (output));

        if (c.input.isDisabled())
        {
            // Exactly zero, over all channels: even faint noise would fail.
            EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f) << "no input, no output";
        }
        else
        {
            EXPECT_GT (peak (output, 0, plugin.getLatencySamples()), 0.05f);
        }

        // Checked after the audio has run, so neither the layout change nor the processing may
        // alter a parameter or the saved state.
        EXPECT_EQ (parameterTexts(), texts);
        EXPECT_EQ (host.getComponentState(), state);
    }
}
