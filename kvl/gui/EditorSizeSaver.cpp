#include "EditorSizeSaver.h"

namespace kvl
{
namespace
{
const juce::Identifier widthProperty { "Editor width" };
const juce::Identifier heightProperty { "Editor height" };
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
    const int width = tree->getProperty (widthProperty, defaultWidth);
    const int height = tree->getProperty (heightProperty, defaultHeight);
    editor.setSize (width, height);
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
