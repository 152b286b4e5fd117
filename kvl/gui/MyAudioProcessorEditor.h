#pragma once

#include "kvl/gui/AttachmentSet.h"
#include "kvl/gui/MyLookAndFeel.h"
#include "kvl/gui/PersistentGlobalScaleFactor.h"
#include "kvl/gui/UndoManagerSetup.h"
#include "kvl/processor/MyAudioProcessor.h"
#include "kvl/processor/ProcessorSpecListener.h"

#include <map>
#include <memory>

namespace kvl
{
/** The kit's base of a plug-in editor.

    It gives every editor built on it the process-wide look and feel and interface scale,
    undo and redo keys with drag-long undo steps on the processor's undo manager, the
    "EditorState" child of the processor's parameter state (saved with the plug-in state; any
    change in it is reported to the host; after a state restore the editor takes the child of
    the restored state), and the map from controls to parameter indices through which the host
    asks which parameter a control edits and highlights the control of a parameter.

    A derived editor builds its attachment set after this base, from the processor's parameters
    and getEditorState, fills controlParameterIndices in its constructor, and must be built and
    destroyed on the message thread.
*/
class MyAudioProcessorEditor : public juce::AudioProcessorEditor,
                               public ProcessorSpecListener,
                               private juce::ValueTree::Listener
{
public:
    MyAudioProcessorEditor (MyAudioProcessor& processor, AttachmentSet& attachments);
    ~MyAudioProcessorEditor() override;

    /** Sets the host-highlight colour of the first mapped control of the parameter: the
        suggested colour while highlighted, transparent black otherwise. */
    void setControlHighlight (ParameterControlHighlightInfo info) override;

    /** The parameter index of the control, or of the nearest enclosing mapped control (so that
        the parts of a control, such as a slider's text box, answer for it); -1 for anything
        else, the editor itself included. */
    int getControlParameterIndex (juce::Component& control) override;

    /** The editor-state tree object itself: bindings that listen to it follow it when the
        editor takes the child of a restored state. */
    juce::ValueTree& getEditorState() noexcept { return editorState; }

    /** The process-wide look and feel and scale holder that this editor shares. */
    const std::shared_ptr<MyLookAndFeel>& getSharedLookAndFeel() const noexcept { return lookAndFeel; }
    const PersistentGlobalScaleFactor& getGlobalScaleFactor() const noexcept { return globalScaleFactor; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeParentChanged (juce::ValueTree& tree) override;

    void fetchEditorState();

    /** Takes the editor-state child again whenever the processor's parameter state is replaced,
        also when the replaced tree lives on elsewhere (so that its children are not told). */
    struct StateReplacementListener : juce::ValueTree::Listener
    {
        explicit StateReplacementListener (MyAudioProcessorEditor& owner);
        ~StateReplacementListener() override;
        void valueTreeRedirected (juce::ValueTree&) override;

        MyAudioProcessorEditor& owner;
    };

    UndoManagerSetup undoManagerSetup;
    std::shared_ptr<MyLookAndFeel> lookAndFeel;
    juce::ValueTree editorState;

protected:
    AttachmentSet& attachments;
    MyAudioProcessor& processor;

private:
    PersistentGlobalScaleFactor globalScaleFactor;

protected:
    /** Control to parameter index (getParameterIndex); filled by the derived editor. */
    std::map<juce::Component*, int> controlParameterIndices;

private:
    StateReplacementListener stateReplacementListener { *this };

    /** The mouse sources pressed on this editor or any control in it, until their release. */
    struct PressTracker : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        juce::Array<juce::MouseInputSource> pressed;
    };

    /** Gives the framework the release of every press on this editor that is still held: an
        editor closed under a held button never sees it, and the framework would otherwise take
        the next press in any window of the plug-in for a drag already under way. */
    void releaseHeldPresses();

    PressTracker pressTracker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAudioProcessorEditor)
};
} // namespace kvl
