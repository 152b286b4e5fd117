#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** Drives an undo manager from an editor: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, and
    a timer begins a new undo transaction at every tick at which no mouse button is down, so
    that everything changed during one drag becomes one undo step. Optional undo and redo
    components are enabled exactly while there is something to undo or redo.
*/
class UndoManagerSetup : public juce::Timer,
                         public juce::KeyListener
{
public:
    /** Listens to the key source's keys, begins a transaction unless a mouse button is down,
        and starts the timer with the given interval. */
    UndoManagerSetup (juce::UndoManager& undoManager, juce::Component& keySource, int intervalMs);
    ~UndoManagerSetup() override;

    /** The components whose enabled state follows the undo manager (either may be null);
        brought up to date at once. What clicking them does is the owner's to connect. */
    void setButtons (juce::Component* undoComponent, juce::Component* redoComponent);

    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::UndoManager* undoManager;
    juce::Component* undoButton = nullptr;
    juce::Component* redoButton = nullptr;
    juce::Component& keySource;

    JUCE_DECLARE_NON_COPYABLE (UndoManagerSetup)
};
} // namespace kvl
