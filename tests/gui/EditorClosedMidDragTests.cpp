// An editor closed by its host while a mouse button is held on one of its controls: the
// framework in the plug-in never receives that button's release (the window system sends it
// to the host's window). The editor base must leave the framework's button state up, so that
// the next press in a new editor reaches its control, and must touch no drag it does not own.
// Presses and drags go through a window's peer, as the window system's handler delivers them.

#include "EditorBaseTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorbase_test;

// A top-level window on the desktop, standing for the host's window around the editor.
struct Window : juce::Component
{
    Window()
    {
        setBounds (40, 40, 320, 220);
        addToDesktop (0);
        setVisible (true);
    }

    ~Window() override { removeFromDesktop(); }

    /** A button event as the window system's handler hands it to the framework. */
    void send (juce::Point<int> position, bool buttonDown)
    {
        auto& mods = juce::ModifierKeys::currentModifiers;
        mods = buttonDown ? mods.withFlags (juce::ModifierKeys::leftButtonModifier) : mods.withoutMouseButtons();
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::Time::currentTimeMillis());
    }
};

class EditorClosedMidDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (window.getPeer() == nullptr)
            GTEST_SKIP() << "needs a display (the tests run under Xvfb)";

        openEditor();
    }

    void TearDown() override
    {
        // Leave the framework's mouse as every other test expects it: no button held.
        if (window.getPeer() != nullptr && mouse().isDragging())
            window.send ({ 300, 200 }, false);

        closeEditor (editor);
    }

    void openEditor()
    {
        editor = std::make_unique<TestEditor> (processor);
        window.addAndMakeVisible (*editor);
    }

    // A point on the gain slider's track, in the window.
    juce::Point<int> onGainSlider (float value) const
    {
        return { juce::roundToInt (editor->gainSlider.getPositionOfValue (value)), 15 };
    }

    static juce::MouseInputSource mouse() { return juce::Desktop::getInstance().getMainMouseSource(); }

    ScopedTemporaryHome home;
    GuiTestProcessor processor;
    GestureLog gestures { processor };
    Window window;
    std::unique_ptr<TestEditor> editor;
};

TEST_F (EditorClosedMidDrag, ReleasesTheHeldButtonSoTheNextEditorsFirstPressWorks)
{
    window.send (onGainSlider (0.0f), true);
    window.send (onGainSlider (6.0f), true);
    ASSERT_EQ (GestureLog::total (gestures.begins), 1);
    ASSERT_TRUE (mouse().isDragging());

    closeEditor (editor); // the button still held: its release never comes to this window

    EXPECT_EQ (GestureLog::total (gestures.ends), 1) << "the slider's gesture is ended";
    EXPECT_FALSE (mouse().isDragging()) << "the framework no longer thinks a drag is under way";
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());

    openEditor();
    window.send (onGainSlider (0.0f), true);
    EXPECT_EQ (GestureLog::total (gestures.begins), 2) << "the first press in the next editor reaches its control";
    window.send (onGainSlider (12.0f), true);
    EXPECT_FLOAT_EQ (processor.getPlainValue ("GAIN"), 12.0f);
    window.send (onGainSlider (12.0f), false);
    EXPECT_EQ (GestureLog::total (gestures.ends), 2);
}

TEST_F (EditorClosedMidDrag, WithNoButtonHeldClosingChangesNothing)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    window.send (onGainSlider (0.0f), true);
    window.send (onGainSlider (0.0f), false);

    closeEditor (editor);

    EXPECT_EQ (GestureLog::total (gestures.begins), 1);
    EXPECT_EQ (GestureLog::total (gestures.ends), 1);
    EXPECT_TRUE (juce::ModifierKeys::currentModifiers.isShiftDown()) << "keyboard modifiers are left alone";
    juce::ModifierKeys::currentModifiers = {};
}

TEST_F (EditorClosedMidDrag, LeavesADragInAnotherWindowAlone)
{
    // A drag held on a component of another window of the same process.
    struct Pad : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }
        int downs = 0, ups = 0;
    };

    Window other;
    Pad pad;
    other.setTopLeftPosition (400, 40);
    other.addAndMakeVisible (pad);
    pad.setBounds (0, 0, 100, 100);
    other.send ({ 50, 50 }, true);
    ASSERT_EQ (pad.downs, 1);

    closeEditor (editor);

    EXPECT_TRUE (mouse().isDragging());
    EXPECT_EQ (pad.ups, 0);
    other.send ({ 50, 50 }, false);
    EXPECT_EQ (pad.ups, 1) << "the other window's drag ends with its own release";
}
} // namespace
