// What only the Windows build can show, run under Wine by tools/test-windows.sh: the built
// bundle loaded through JUCE's VST3 hosting processes audio and opens its editor at its size;
// the settings file is written where Windows keeps per-user application data; and a reply of
// the update server, fetched through the framework's Windows HTTP, turns the footer's version
// text red.

#include "AudioTestSupport.h"
#include "GoldenRenderCases.h"
#include "ImageChecks.h"
#include "PluginHost.h"
#include "TestHttpServer.h"

#include "kvl/gui/GlobalPropertiesFile.h"
#include "kvl/gui/MainFooterPrefab.h"
#include "kvl/gui/MyColours.h"
#include "kvl/gui/TextOnlyButton.h"
#include "kvl/gui/VersionChecker.h"
#include "plugin/DrellinAudioProcessor.h"

#include <BuildIdentity.h>

#include <gtest/gtest.h>

#include <shlobj.h>

namespace
{
const juce::File builtBundle { DRELLIN_VST3_BUNDLE };

// Where Windows keeps the user's roaming application data, asked of Windows itself.
juce::File roamingApplicationData()
{
    wchar_t path[MAX_PATH] {};

    if (FAILED (::SHGetFolderPathW (nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};

    return juce::File (juce::String (path));
}

juce::File settingsFile()
{
    return roamingApplicationData().getChildFile ("Kalvex Audio").getChildFile ("Drellin").getChildFile ("properties.bin");
}

// The footer's version text: the one text button that names the product's version.
kvl::TextOnlyButton* versionButton (kvl::MainFooterPrefab& footer)
{
    for (auto* child : footer.getChildren())
        if (auto* button = dynamic_cast<kvl::TextOnlyButton*> (child))
            if (button->getButtonText().startsWith (kvl::build::versionString))
                return button;

    return nullptr;
}
} // namespace

TEST (WindowsBundle, ProcessesAudioAsTheInProcessProcessorDoes)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto input = golden_render::testSignal (rate);

    // The same processor in this process, fed the same blocks.
    DrellinAudioProcessor processor;
    auto* comp = processor.apvts.getParameter ("COMP");
    const float compressHard = comp->convertTo0to1 (-24.0f);
    comp->setValueNotifyingHost (compressHard);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> local (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < local.getNumSamples(); start += block)
    {
        const int n = std::min (block, local.getNumSamples() - start);
        juce::AudioBuffer<float> view (local.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (view, midi);
    }

    EXPECT_LT (processor.getGainReductionDb(), -1.0f) << "the passage is compressed";

    PluginHost host (builtBundle);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    EXPECT_EQ (host.getInstance().getName(), "Drellin");
    ASSERT_TRUE (host.setParameter ("COMP", compressHard));
    host.prepare (rate, block);
    EXPECT_EQ (host.getInstance().getLatencySamples(), 69); // floor (48000 x 64 / 44100)

    const auto hosted = host.render (input, block);
    ASSERT_EQ (hosted.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (hosted.getNumChannels(), 2);
    EXPECT_TRUE (testing_support::allFinite (hosted));
    EXPECT_EQ (host.getGuardViolations(), 0);

    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < local.getNumSamples(); ++i)
            differing += hosted.getSample (c, i) != local.getSample (c, i) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "samples that differ between the hosted and the in-process render";
}

TEST (WindowsBundle, OpensItsEditorAtItsSizeAndDrawsIt)
{
    PluginHost host (builtBundle);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.prepare (44100.0, 256);

    // The host's side of the editor: the window it makes for the plug-in's view, on the desktop.
    std::unique_ptr<juce::AudioProcessorEditor> editor (host.getInstance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // What the window shows once the plug-in has drawn it (on its own schedule) and its meters
    // have come to rest: the same for two grabs a tenth of a second apart.
    juce::Image screen, previous;
    PluginHost::pumpMessagesUntil ([&]
    {
        previous = screen;
        PluginHost::pumpMessages (100);
        screen = PluginHost::grabFromScreen (*editor);
        return screen.isValid() && previous.isValid() && screen.getPixelAt (5, 5).getARGB() == 0xff111111u
            && previous.getBounds() == screen.getBounds()
            && image_checks::sameIn (screen, previous, screen.getBounds());
    }, 10000);

    EXPECT_EQ (editor->getWidth(), 240);
    EXPECT_EQ (editor->getHeight(), 377);
    ASSERT_TRUE (screen.isValid());
    EXPECT_TRUE (image_checks::writePng (screen, juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                                     .getSiblingFile ("windows-hosted-editor.png")));
    EXPECT_EQ (screen.getWidth(), 240);
    EXPECT_EQ (screen.getHeight(), 377);

    // The plug-in's editor has drawn its background and its separator line, not the host's black,
    // and its texts in the footer's light colour.
    EXPECT_EQ (screen.getPixelAt (5, 5).getARGB(), 0xff111111u);
    EXPECT_EQ (screen.getPixelAt (5, 377 - 76).getARGB(), 0xff111111u);
    EXPECT_EQ (screen.getPixelAt (5, 377 - 75).getARGB(), 0xff6f6f6fu);
    const auto isLight = [] (juce::Colour c) { return c.getBrightness() > 0.6f; };
    EXPECT_GT (image_checks::countPixels (screen, { 0, 377 - 25, 240, 25 }, isLight), 40) << "the footer's texts";

    editor.reset();
    PluginHost::pumpMessages (5);
}

TEST (WindowsSettings, AreWrittenToTheRoamingApplicationDataFolder)
{
    const auto file = settingsFile();
    ASSERT_TRUE (roamingApplicationData().isDirectory()) << roamingApplicationData().getFullPathName();
    EXPECT_EQ (kvl::GlobalPropertiesFile::getDefaultFile(), file);
    file.deleteFile();

    {
        auto settings = kvl::GlobalPropertiesFile::getShared();
        settings->propertiesFile.setValue ("GlobalScaleFactor", 1.5);
    }

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    auto settings = kvl::GlobalPropertiesFile::getShared();
    EXPECT_DOUBLE_EQ ((double) settings->propertiesFile.getDoubleValue ("GlobalScaleFactor"), 1.5);
}

TEST (WindowsUpdateCheck, ANewerVersionFromTheLoopbackServerTurnsTheVersionTextRed)
{
    // tools/test-windows.sh builds with an update server on a loopback port of its own, on which
    // this test listens: the footer's process-wide checker then asks this server.
    ASSERT_STREQ (kvl::build::updateServerHost, "127.0.0.1");
    ASSERT_NE (kvl::build::updateServerPort, 0);
    settingsFile().deleteFile(); // no stored check time: a check is due

    kvl::test::TestHttpServer server ({ 200, "1.0.2" }, kvl::build::updateServerPort);

    {
        kvl::MainFooterPrefab footer ("Drellin");
        footer.setBounds (0, 0, 240, 25);
        auto* version = versionButton (footer);
        ASSERT_NE (version, nullptr);
        EXPECT_EQ (version->findColour (juce::TextButton::textColourOffId), kvl::MyColours::text);

        PluginHost::pumpMessagesUntil ([&] { return version->findColour (juce::TextButton::textColourOffId) == kvl::MyColours::red; }, 10000);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (server.getLastRequestLine(), "GET /latestversions/drellin HTTP/1.1");
        EXPECT_EQ (version->findColour (juce::TextButton::textColourOffId), kvl::MyColours::red);
        EXPECT_EQ (version->getButtonText(), juce::String (kvl::build::versionString) + " "
                                                 + juce::String::fromUTF8 ("\xe2\x80\x94") + "> 1.0.2");
    }

    delete kvl::VersionChecker::getInstance();
}
