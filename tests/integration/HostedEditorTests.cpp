// The plug-in's own editor in a real host: opened through the VST3 interface into a window on
// the X display, at its fixed size, with meters that move while audio runs, opened and closed
// many times while audio keeps running, and following a parameter that the host changes.

#include "HostedAudioThread.h"
#include "HostedDrellin.h"
#include "ImageChecks.h"

namespace
{
using image_checks::countPixels;

// The editor's fixed size, and where its Compress control and meter lie in it.
constexpr int editorWidth = 240;
constexpr int editorHeight = 377;
constexpr int compThumbX = 30 + 36;     // the centre of the Compress column
constexpr int compThumbTopY = 31 + 18;  // the track's top end (0 dB)
constexpr int compThumbLowY = 31 + 222; // the track's bottom end (-36 dB)
const juce::Rectangle<int> compColumn { 30, 31, 72, 265 };
const juce::Rectangle<int> compMeterArea { 30 + 33, 31 + 15, 6, 210 };
const juce::Rectangle<int> trimMeterArea { 138 + 33, 31 + 15, 6, 210 };

// The host's side of an open editor: the window it creates for the plug-in's view, on the desktop.
struct OpenEditor
{
    explicit OpenEditor (juce::AudioProcessor& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
            PluginHost::pumpMessages (100);
        }
    }

    ~OpenEditor()
    {
        editor.reset();
        PluginHost::pumpMessages (5);
    }

    juce::Image screen() const { return PluginHost::grabFromScreen (*editor); }

    /** The screen once the plug-in has drawn the area and it stays the same for two grabs in a
        row (the plug-in draws on its own schedule, later under load); the last grab after 10 s. */
    juce::Image settledScreen (juce::Rectangle<int> area) const
    {
        juce::Image previous;

        for (int attempt = 0; attempt < 200; ++attempt)
        {
            PluginHost::pumpMessages (50);
            auto current = screen();

            if (current.isValid() && previous.isValid() && current.getPixelAt (5, 5).getARGB() == 0xff111111u
                && image_checks::sameIn (current, previous, area))
                return current;

            previous = current;
        }

        return previous;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool isReddish (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getGreen() + 60; }

class HostedEditor : public HostedDrellin
{
protected:
    void SetUp() override
    {
        HostedDrellin::SetUp();

        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
};

TEST_F (HostedEditor, OpensAtItsFixedSizeThroughTheVst3View)
{
    auto& plugin = host.getInstance();
    host.prepare (44100.0, 512);

    OpenEditor open (plugin);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getWidth(), editorWidth);
    EXPECT_EQ (open.editor->getHeight(), editorHeight);
    EXPECT_EQ (plugin.getActiveEditor(), open.editor.get());

    const auto screen = open.settledScreen ({ 0, 0, editorWidth, editorHeight });
    ASSERT_TRUE (screen.isValid());
    EXPECT_EQ (screen.getWidth(), editorWidth);
    EXPECT_EQ (screen.getHeight(), editorHeight);

    // The plug-in's editor has drawn its background and its separator line, not the host's black.
    EXPECT_EQ (screen.getPixelAt (5, 5).getARGB(), 0xff111111u);
    EXPECT_EQ (screen.getPixelAt (5, editorHeight - 76).getARGB(), 0xff111111u);
    EXPECT_EQ (screen.getPixelAt (5, editorHeight - 75).getARGB(), 0xff6f6f6fu); // grey line under the faint band
}

TEST_F (HostedEditor, MetersFollowTheAudioWhileItIsProcessed)
{
    auto& plugin = host.getInstance();
    ASSERT_TRUE (host.setParameterText ("COMP", "-30"));
    host.prepare (44100.0, 512);

    OpenEditor open (plugin);
    ASSERT_NE (open.editor, nullptr);
    const auto before = open.settledScreen (trimMeterArea);
    ASSERT_EQ (countPixels (before, compMeterArea, isReddish), 0) << "no reduction before any audio";

    // Loud audio in real-time slices, the message loop running in between: a few meter ticks.
    const auto signal = testSignal (2, 4410);
    for (int i = 0; i < 8; ++i)
    {
        host.render (signal, 512);
        PluginHost::pumpMessages (40);
    }

    const auto during = open.settledScreen (trimMeterArea.getUnion (compMeterArea));

    // What the host's window shows, beside the test binary, for a person to look at.
    EXPECT_TRUE (image_checks::writePng (during, juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                                     .getSiblingFile ("hosted-editor.png")));
    EXPECT_GT (countPixels (during, compMeterArea, isReddish), 0) << "the gain-reduction bar hangs from the top";

    // The output meter, grey from the bottom, stands high with the loud output; before any
    // audio it had sunk to the floor.
    const auto isMeterGrey = [] (juce::Colour c) { return c.getARGB() == 0xff808080u; };
    EXPECT_GT (countPixels (during, trimMeterArea, isMeterGrey), countPixels (before, trimMeterArea, isMeterGrey) + 50);
}

TEST_F (HostedEditor, ClosesAndReopensManyTimesWhileAudioRuns)
{
    auto& plugin = host.getInstance();
    host.prepare (44100.0, 256);

    HostedAudioThread audio (plugin, 256, 25, testSignal (2, 44100));
    audio.startThread();

    for (int i = 0; i < 25; ++i)
    {
        OpenEditor open (plugin);
        ASSERT_NE (open.editor, nullptr) << "opening " << i;
        EXPECT_EQ (open.editor->getWidth(), editorWidth);
        PluginHost::pumpMessages (i % 5 == 0 ? 60 : 15);
    }

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
    EXPECT_TRUE (audio.stopAndCheck (20));
}

TEST_F (HostedEditor, ControlFollowsAParameterChangedByTheHost)
{
    auto& plugin = host.getInstance();
    host.prepare (44100.0, 512);
    ASSERT_TRUE (host.setParameter ("COMP", 1.0f)); // 0 dB: the thumb at the top

    OpenEditor open (plugin);
    ASSERT_NE (open.editor, nullptr);
    const auto before = open.settledScreen (compColumn);

    ASSERT_TRUE (host.setParameter ("COMP", 0.0f)); // -36 dB: the thumb at the bottom
    const auto after = open.settledScreen (compColumn);

    ASSERT_TRUE (before.isValid() && after.isValid());
    const auto thumbColour = before.getPixelAt (compThumbX, compThumbTopY);
    EXPECT_NE (thumbColour, before.getPixelAt (compThumbX, compThumbLowY));
    EXPECT_EQ (after.getPixelAt (compThumbX, compThumbLowY), thumbColour) << "the thumb moved to the bottom";
    EXPECT_NE (after.getPixelAt (compThumbX, compThumbTopY), thumbColour) << "and left the top";
}

TEST_F (HostedEditor, KeepsItsFixedSizeWhatTheHostAsksAndHowItScalesWhileAudioRuns)
{
    auto& plugin = host.getInstance();
    host.prepare (44100.0, 256);
    HostedAudioThread audio (plugin, 256, 41, testSignal (2, 44100));
    audio.startThread();

    // What a host does to its editor window: ask for another size (a scale of 0), or scale the
    // plug-in's view (a width and height of 0). The view is not resizable: it keeps 240 x 377
    // times the scale, exactly so at 100 % after any number of other scales.
    struct Step
    {
        const char* name;
        int width, height;
        float scale;
    };

    const Step steps[] = {
        { "larger", 500, 600, 0.0f },         { "smaller", 100, 100, 0.0f },       { "one pixel taller", 240, 378, 0.0f },
        { "scale 150 %", 0, 0, 1.5f },        { "scale 200 %", 0, 0, 2.0f },       { "larger at 200 %", 700, 900, 0.0f },
        { "scale 125 %", 0, 0, 1.25f },       { "scale 75 %", 0, 0, 0.75f },       { "scale 100 %", 0, 0, 1.0f },
        { "larger again", 300, 450, 0.0f },
    };

    for (int round = 0; round < 3; ++round)
    {
        // Each round opens the editor anew, at 100 %.
        OpenEditor open (plugin);
        ASSERT_NE (open.editor, nullptr);
        float scale = 1.0f;

        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String ("round ") + juce::String (round) + ", " + step.name);

            if (step.scale > 0.0f)
                open.editor->setScaleFactor (scale = step.scale);
            else
                open.editor->setSize (step.width, step.height);

            PluginHost::pumpMessages (30);

            // The host's window holds the plug-in's view as its only child.
            ASSERT_EQ (open.editor->getNumChildComponents(), 1);
            const auto view = open.editor->getChildComponent (0)->getBounds();
            EXPECT_NEAR (view.getWidth(), editorWidth * scale, 1.0);
            EXPECT_NEAR (view.getHeight(), editorHeight * scale, 1.0);

            if (scale == 1.0f)
            {
                EXPECT_EQ (view.getWidth(), editorWidth);
                EXPECT_EQ (view.getHeight(), editorHeight);
            }

            // A larger window than the view: the plug-in draws in its own area only.
            if (step.scale == 0.0f && step.width > view.getWidth() + 20)
            {
                const auto screen = open.screen();
                ASSERT_TRUE (screen.isValid());
                EXPECT_EQ (screen.getPixelAt (5, 5).getARGB(), 0xff111111u);
                EXPECT_NE (screen.getPixelAt (view.getRight() + 10, 10).getARGB(), 0xff111111u);
            }
        }

        // Back at 100 %, the panel is laid out for its own size: the grey line under the faint band.
        const auto screen = open.screen();
        ASSERT_TRUE (screen.isValid());
        EXPECT_EQ (screen.getPixelAt (5, editorHeight - 75).getARGB(), 0xff6f6f6fu);
        EXPECT_EQ (screen.getPixelAt (5, editorHeight - 74).getARGB(), 0xff131313u) << "the faint band below it";
    }

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
    EXPECT_TRUE (audio.stopAndCheck (50));
}
} // namespace
