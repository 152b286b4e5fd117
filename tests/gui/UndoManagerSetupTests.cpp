// The undo keys and the transaction timer: the key table, one undo step for changes made
// while a mouse button stays down across ticks, and the undo and redo components' enabled
// state.

#include "EditorBaseTestSupport.h"
#include "kvl/gui/UndoManagerSetup.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace editorbase_test;

const juce::Identifier value { "value" };

class UndoManagerSetupTest : public ::testing::Test
{
protected:
    // A long interval: the tests tick the timer themselves.
    UndoManagerSetupTest() { setup.emplace (undoManager, keySource, 60 * 60 * 1000); }

    // One change recorded in the undo manager's current transaction.
    void change (int newValue) { tree.setProperty (value, newValue, &undoManager); }
    int current() const { return tree.getProperty (value); }

    juce::UndoManager undoManager;
    juce::ValueTree tree { "State" };
    juce::Component keySource;
    std::optional<kvl::UndoManagerSetup> setup;
};

struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool handled;
    int valueAfter; // from 2, with one step to undo (back to 1) and one to redo (on to 3)
};

void PrintTo (const KeyCase& c, std::ostream* os) { *os << c.name; }

class UndoKeys : public UndoManagerSetupTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (UndoKeys, KeyTable)
{
    const auto& c = GetParam();
    // Steps 1, 2 and 3, the last one undone: undo goes back to 1, redo forward to 3.
    for (const int step : { 1, 2, 3 })
    {
        setup->timerCallback();
        change (step);
    }
    undoManager.undo();
    ASSERT_EQ (current(), 2);

    EXPECT_EQ (setup->keyPressed (c.key, &keySource), c.handled);
    EXPECT_EQ (current(), c.valueAfter);
}

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

INSTANTIATE_TEST_SUITE_P (
    UndoManagerSetup, UndoKeys,
    ::testing::Values (
        KeyCase { "CtrlZUndoes", juce::KeyPress ('z', ctrl, 0), true, 1 },
        KeyCase { "CtrlCapitalZUndoes", juce::KeyPress ('Z', ctrl, 0), true, 1 },
        KeyCase { "CtrlYRedoes", juce::KeyPress ('y', ctrl, 0), true, 3 },
        KeyCase { "CtrlShiftZRedoes", juce::KeyPress ('z', ctrl | shift, 0), true, 3 },
        KeyCase { "CtrlShiftCapitalZRedoes", juce::KeyPress ('Z', ctrl | shift, 0), true, 3 },
        KeyCase { "CtrlAltZIsNotHandled", juce::KeyPress ('z', ctrl | alt, 0), false, 2 },
        KeyCase { "CtrlShiftYIsNotHandled", juce::KeyPress ('y', ctrl | shift, 0), false, 2 },
        KeyCase { "PlainZIsNotHandled", juce::KeyPress ('z', 0, 'z'), false, 2 },
        KeyCase { "PlainYIsNotHandled", juce::KeyPress ('y', 0, 'y'), false, 2 },
        KeyCase { "ShiftZIsNotHandled", juce::KeyPress ('Z', shift, 'Z'), false, 2 },
        KeyCase { "CtrlXIsNotHandled", juce::KeyPress ('x', ctrl, 0), false, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Delivers a key as the window system does: through the key source's window, which offers
// it to the component's key listeners.
bool dispatchKey (juce::Component& component, const juce::KeyPress& key)
{
    auto* peer = component.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

TEST_F (UndoManagerSetupTest, KeysReachTheSetupThroughTheKeySourceUntilItIsGone)
{
    keySource.setSize (50, 50);
    keySource.addToDesktop (0);
    ASSERT_NE (keySource.getPeer(), nullptr) << "needs a display (the tests run under Xvfb)";

    setup->timerCallback();
    change (1);
    setup->timerCallback();
    change (2);

    const juce::KeyPress undo ('z', ctrl, 0);
    EXPECT_TRUE (dispatchKey (keySource, undo));
    EXPECT_EQ (current(), 1);

    setup.reset();
    EXPECT_FALSE (dispatchKey (keySource, undo)) << "the setup no longer listens";
    EXPECT_EQ (current(), 1);
    keySource.removeFromDesktop();
}

TEST_F (UndoManagerSetupTest, UndoAndRedoKeysConsumeTheKeyWithEmptyHistory)
{
    EXPECT_TRUE (setup->keyPressed (juce::KeyPress ('z', ctrl, 0), &keySource));
    EXPECT_TRUE (setup->keyPressed (juce::KeyPress ('y', ctrl, 0), &keySource));
    EXPECT_FALSE (tree.hasProperty (value));
}

TEST_F (UndoManagerSetupTest, ChangesWhileAButtonStaysDownFormOneStep)
{
    setup->timerCallback();
    change (1);

    for (const int button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                              juce::ModifierKeys::middleButtonModifier })
    {
        SCOPED_TRACE (button);
        setup->timerCallback();
        {
            const ScopedMouseButtonsDown held (button);
            for (const int step : { 10, 11, 12 })
            {
                change (step);
                setup->timerCallback(); // ticks while held begin nothing
            }
        }

        setup->timerCallback(); // the first tick after release begins a new step
        change (20);
        undoManager.undo();
        EXPECT_EQ (current(), 12);
        undoManager.undo();
        EXPECT_EQ (current(), 1) << "the three held changes were one step";
        undoManager.redo();
        undoManager.redo();
        ASSERT_EQ (current(), 20);
        setup->timerCallback();
        change (1);
    }
}

TEST_F (UndoManagerSetupTest, ChangesWithinOneTickShareAStep)
{
    setup->timerCallback();
    change (1);
    change (2);
    setup->timerCallback();
    change (3);

    undoManager.undo();
    EXPECT_EQ (current(), 2);
    undoManager.undo();
    EXPECT_FALSE (tree.hasProperty (value));
}

TEST_F (UndoManagerSetupTest, UndoAndRedoComponentsFollowTheHistoryAtTheNextTick)
{
    juce::Component undoButton, redoButton;
    setup->setButtons (&undoButton, &redoButton);
    EXPECT_FALSE (undoButton.isEnabled()) << "set at once";
    EXPECT_FALSE (redoButton.isEnabled());

    change (1);
    setup->timerCallback();
    EXPECT_TRUE (undoButton.isEnabled());
    EXPECT_FALSE (redoButton.isEnabled());

    undoManager.undo();
    {
        const ScopedMouseButtonsDown held;
        setup->timerCallback();
        EXPECT_TRUE (undoButton.isEnabled()) << "no update while a button is down";
    }
    setup->timerCallback();
    EXPECT_FALSE (undoButton.isEnabled());
    EXPECT_TRUE (redoButton.isEnabled());

    setup->setButtons (nullptr, &redoButton);
    undoManager.redo();
    setup->timerCallback();
    EXPECT_FALSE (redoButton.isEnabled());
}

TEST_F (UndoManagerSetupTest, TimerBeginsTransactionsOnTheMessageLoop)
{
    setup.reset();
    setup.emplace (undoManager, keySource, 20);
    change (1);

    // The next tick, 20 ms on (later on a loaded machine), begins a new transaction; the loop
    // runs until it has, or ten seconds of the loop have passed.
    for (int pumped = 0; undoManager.getNumActionsInCurrentTransaction() > 0 && pumped < 10000; pumped += 10)
        pumpMessages (10);

    change (2);
    undoManager.undo();
    EXPECT_EQ (current(), 1) << "a tick came between the two changes";
}
} // namespace
