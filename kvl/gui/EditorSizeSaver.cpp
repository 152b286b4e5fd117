#include "EditorSizeSaver.h"

#include <cmath>

namespace kvl
{
namespace
{
const juce::Identifier widthProperty { "Editor width" };
const juce::Identifier heightProperty { "Editor height" };

// The stored sizes come from a saved state, which may be damaged: a size that is not a whole
// number of pixels from 1 to maximumSize counts as absent.
constexpr double maximumSize = 16384.0;

int readSize (const juce::ValueTree& tree, const juce::Identifier& property, int defaultSize)
{
    if (! tree.hasProperty (property))
        return defaultSize;

    const auto stored = static_cast<double> (tree.getProperty (property));

    if (! (stored >= 1.0 && stored <= maximumSize) || stored != std::floor (stored))
        return defaultSize;

    return static_cast<int> (stored);
}
} // namespace

EditorSizeSaver::EditorSizeSaver (MyAudioProcessorEditor& editorToUse)
    : editor (editorToUse), tree (&editorToUse.getEditorState())
{
    tree->addListener (this);
}

EditorSizeSaver::~EditorSizeSaver()
{
    // The saver may go before its editor's tree: it must not be told anything afterwards.
    tree->removeListener (this);
}

void EditorSizeSaver::restoreSize (int defaultWidth, int defaultHeight)
{
    editor.setSize (readSize (*tree, widthProperty, defaultWidth), readSize (*tree, heightProperty, defaultHeight));
}

void EditorSizeSaver::saveSize()
{
    tree->setPropertyExcludingListener (this, widthProperty, editor.getWidth(), nullptr);
    tree->setPropertyExcludingListener (this, heightProperty, editor.getHeight(), nullptr);
}

void EditorSizeSaver::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property.toString() == widthProperty.toString() || property.toString() == heightProperty.toString())
        restoreSize (editor.getWidth(), editor.getHeight());
}

void EditorSizeSaver::valueTreeRedirected (juce::ValueTree&)
{
    restoreSize (editor.getWidth(), editor.getHeight());
}
} // namespace kvl
