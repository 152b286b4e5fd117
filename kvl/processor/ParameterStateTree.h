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
    - A root child whose "id" is a double that is not finite makes the tree unusable: the
      parameter tree reads every child's "id" as text, and the framework's double-to-text
      conversion is undefined for NaN.
    - The tree, with the entries added and room for the "EditorState" child that the
      editor side adds when it is missing, must stay within maximumValueTreeEntries
      properties and children, so that the plug-in's own save of it passes its own check.
*/
bool conformParameterState (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters);
} // namespace kvl
