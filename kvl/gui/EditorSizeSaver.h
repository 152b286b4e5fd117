#pragma once

#include "kvl/gui/MyAudioProcessorEditor.h"

namespace kvl
{
/** Keeps an editor's size in its editor-state tree ("Editor width", "Editor height") and
    applies a stored size when it changes or comes with a restored state.

    A member of the editor it serves; the owner calls restoreSize with its default size once,
    and saveSize after its size has changed.
*/
class EditorSizeSaver : private juce::ValueTree::Listener
{
public:
    explicit EditorSizeSaver (MyAudioProcessorEditor& editor);
    ~EditorSizeSaver() override;

    /** Applies the stored size, with the given width or height where none is stored. */
    void restoreSize (int defaultWidth, int defaultHeight);

    /** Stores the editor's current size (without telling this saver, and without undo). */
    void saveSize();

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    MyAudioProcessorEditor& editor;
    juce::ValueTree* tree;

    JUCE_DECLARE_NON_COPYABLE (EditorSizeSaver)
};
} // namespace kvl
