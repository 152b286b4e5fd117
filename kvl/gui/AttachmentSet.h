#pragma once

#include "GestureClosingSliderAttachment.h"
#include "ValueTreeAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace kvl
{
/** Owns every attachment of one editor's controls: the framework's parameter attachments
    (host gestures and undo through the parameter tree; a slider's gesture is ended when its
    attachment goes in the middle of a drag) and the kit's value-tree bindings on the
    editor-state tree.

    Built by the product editor after its controls and destroyed before them, so every
    attachment detaches from a live control. Attachments are only ever added.
*/
class AttachmentSet
{
public:
    /** The parameters to attach to and the tree of the value-tree bindings (the editor base's
        editor-state tree object itself, so that the bindings follow it when it is redirected).
        The parameters' undo manager is also the bindings' undo manager. */
    AttachmentSet (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree);
    ~AttachmentSet();

    void attachSlider (juce::Slider& slider, juce::StringRef parameterId);
    void attachButton (juce::Button& button, juce::StringRef parameterId);
    /** Fills the (empty) combo box with the parameter's value texts, with the item
        identifiers 1, 2, 3 and so on, then attaches it. The identifier must name a parameter. */
    void attachComboBox (juce::ComboBox& comboBox, juce::StringRef parameterId);

    void attachValueTreeSlider (juce::Slider& slider, const juce::Identifier& property);
    void attachValueTreeButton (juce::Button& button, const juce::Identifier& property);
    void attachValueTreeComboBox (juce::ComboBox& comboBox, const juce::Identifier& property);

private:
    template <typename Attachment>
    using Owned = std::vector<std::unique_ptr<Attachment>>;

    juce::AudioProcessorValueTreeState& apvts;
    juce::ValueTree& tree;

    Owned<GestureClosingSliderAttachment> sliderAttachments;
    Owned<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    Owned<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;
    Owned<ValueTreeSliderAttachment> valueTreeSliderAttachments;
    Owned<ValueTreeButtonAttachment> valueTreeButtonAttachments;
    Owned<ValueTreeComboBoxAttachment> valueTreeComboBoxAttachments;

    JUCE_DECLARE_NON_COPYABLE (AttachmentSet)
};
} // namespace kvl
