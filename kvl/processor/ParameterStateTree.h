#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvl
{
/** Makes a tree read from a state blob ready for juce::AudioProcessorValueTreeState::replaceState,
    before the parameter tree sees it. Returns false when the tree must be ignored.

    - Every entry of a parameter (a child of the root whose "id" names it, as the parameter
      tree finds them) gets a "value" that is a finite number inside the parameter's range
      (kvl::plainValueFromState): the parameter tree would otherwise read a stored text with
      the framework's number reader, and save a NaN again as it found it.
    - A parameter without an entry gets one, with its default, as the parameter tree would
      add it; so the save after a restore holds exactly the tree restored.
    - A NaN double anywhere else (an "id", the editor's state, an array, the value of a child
      that belongs to no parameter) makes the tree unusable: the framework's double-to-text
      conversion, which the parameter tree applies to every child's "id" and any text
      comparison applies to a property, is undefined for NaN, and the plug-in never writes one.
    - The tree, with the entries added and room for the "EditorState" child that the
      editor side adds when it is missing, must stay within maximumValueTreeEntries
      properties and children, so that the plug-in's own save of it passes its own check.
*/
bool conformParameterState (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters);
} // namespace kvl
