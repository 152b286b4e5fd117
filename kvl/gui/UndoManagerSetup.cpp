/*
 * Turns key presses on a component into undo and redo, while a timer splits the changes into
 * transactions and refreshes the two optional buttons. The constructor and setButtons call
 * timerCallback directly, so neither waits for the first tick.
 */
#include "UndoManagerSetup.h"

namespace kvl
{
namespace
{
const juce::KeyPress undoKey { 'z', juce::ModifierKeys::ctrlModifier, 0 };
const juce::KeyPress redoKey { 'y', juce::ModifierKeys::ctrlModifier, 0 };
// Modifiers are compared exactly, so Ctrl+Shift+Z does not match undoKey.
const juce::KeyPress shiftedRedoKey { 'z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 };
} // namespace

UndoManagerSetup::UndoManagerSetup (juce::UndoManager& undoManagerToUse, juce::Component& keySourceToUse, int intervalMs)
    : undoManager (&undoManagerToUse), keySource (keySourceToUse)
{
    keySource.addKeyListener (this);
    timerCallback();
    startTimer (intervalMs);
}

UndoManagerSetup::~UndoManagerSetup()
{
    stopTimer();
    // The key source normally goes with this object, but it may outlive it.
    keySource.removeKeyListener (this);
}

void UndoManagerSetup::setButtons (juce::Component* undoComponent, juce::Component* redoComponent)
{
    // Kept as plain pointers and used at later ticks, so the components must stay alive until they
    // are replaced here.
    undoButton = undoComponent;
    redoButton = redoComponent;
    timerCallback();
}

void UndoManagerSetup::timerCallback()
{
    if (juce::ModifierKeys::getCurrentModifiers().isAnyMouseButtonDown())
        return;

    // Only marks that the next action opens a new transaction, so idle ticks add no empty undo
    // steps.
    undoManager->beginNewTransaction();

    if (undoButton != nullptr)
        undoButton->setEnabled (undoManager->canUndo());

    if (redoButton != nullptr)
        redoButton->setEnabled (undoManager->canRedo());
}

bool UndoManagerSetup::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == undoKey)
    {
        undoManager->undo();
        // Consumed even when there was nothing to undo.
        return true;
    }

    if (key == redoKey || key == shiftedRedoKey)
    {
        undoManager->redo();
        return true;
    }

    return false;
}
} // namespace kvl
