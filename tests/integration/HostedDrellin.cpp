/*
 * Backs the fixture that the hosted tests share. The host member loads the bundle when the fixture
 * is constructed, SetUp checks that this worked and TearDown checks the guards after the test. The
 * other functions make repeatable input and measure or compare what the plug-in returns.
 */
#include "HostedDrellin.h"

#include "AudioTestSupport.h"

#include <cmath>
#include <cstring>

namespace
{
// The test main starts JUCE as a console program, which gets no X error handler from JUCE;
// under an X server such as Xvfb the first X error would end the run. Installed before main.
[[maybe_unused]] const bool xErrorsIgnored = (PluginHost::installXErrorHandler(), true);
} // namespace

juce::File HostedDrellin::bundle()
{
    // The path is a macro fixed when the tests are built.
    return juce::File (DRELLIN_VST3_BUNDLE);
}

void HostedDrellin::SetUp()
{
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    ASSERT_TRUE (host.isLoaded()) << host.getError();
}

void HostedDrellin::TearDown()
{
    EXPECT_EQ (host.getGuardViolations(), 0) << "blocks the plug-in wrote outside of";
}

std::unique_ptr<PluginHost> HostedDrellin::loadAnother()
{
    // Loading is not checked here; the caller must test isLoaded().
    return std::make_unique<PluginHost> (bundle());
}

juce::StringArray HostedDrellin::parameterTexts() const
{
    juce::StringArray texts;

    for (auto* parameter : host.getInstance().getParameters())
        texts.add (parameter->getCurrentValueAsText());

    return texts;
}

juce::AudioBuffer<float> HostedDrellin::testSignal (int numChannels, int numSamples, juce::int64 seed)
{
    // One generator serves the channels in turn, so their noise differs, yet the same arguments
    // give the same buffer.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The tone is reckoned at 44100 Hz whatever the plug-in's rate, so at 96 kHz it sounds
            // at about 479 Hz. Each channel is shifted by 0.5 radians.
            const auto tone = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / 44100.0f
                                               + 0.5f * (float) channel);
            // The noise spans -0.2 to 0.2, so with the tone's 0.3 the sum stays within 0.5.
            buffer.setSample (channel, i, tone + 0.2f * (random.nextFloat() * 2.0f - 1.0f));
        }
    }

    return buffer;
}

bool HostedDrellin::allFinite (const juce::AudioBuffer<float>& buffer)
{
    return testing_support::allFinite (buffer);
}

float HostedDrellin::peak (const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    // A start past the end gives 0, so a test that expects a signal there fails instead of reading
    // outside the buffer.
    if (start >= buffer.getNumSamples())
        return 0.0f;

    return buffer.getMagnitude (channel, start, buffer.getNumSamples() - start);
}

::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "different sizes";

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        // Bits are compared, not values: equal NaNs match, while 0.0 and -0.0 differ. The sample
        // loop runs only for a channel that differs.
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) == 0)
            continue;

        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << a.getSample (channel, i) << " and " << b.getSample (channel, i);
    }

    return ::testing::AssertionSuccess();
}
