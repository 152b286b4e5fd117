/*
 * Binds controls to plug-in parameters or to properties of one value tree, and holds each binding
 * until the set is destroyed. The attach methods each append to the vector of their own kind, so
 * attaching a control twice adds a second binding and replaces nothing.
 */
#include "AttachmentSet.h"

namespace kvl
{
namespace
{
/** Destroys the attachments from first to last (a vector's own destructor gives no order). */
template <typename Attachments>
void destroyInOrder (Attachments& attachments)
{
    // Each reset leaves a null pointer behind, so clear() has nothing left to destroy in an order
    // of its own.
    for (auto& attachment : attachments)
        attachment.reset();

    attachments.clear();
}
} // namespace

// Both are kept as references, so the parameter state and this tree object must outlive the set.
AttachmentSet::AttachmentSet (juce::AudioProcessorValueTreeState& apvtsToUse, juce::ValueTree& treeToUse)
    : apvts (apvtsToUse), tree (treeToUse)
{
}

AttachmentSet::~AttachmentSet()
{
    // Kinds go in reverse order of their declaration; within a kind, the first attached goes
    // first.
    destroyInOrder (valueTreeComboBoxAttachments);
    destroyInOrder (valueTreeButtonAttachments);
    destroyInOrder (valueTreeSliderAttachments);
    destroyInOrder (comboBoxAttachments);
    destroyInOrder (buttonAttachments);
    destroyInOrder (sliderAttachments);
}

void AttachmentSet::attachSlider (juce::Slider& slider, juce::StringRef parameterId)
{
    sliderAttachments.push_back (std::make_unique<GestureClosingSliderAttachment> (apvts, juce::String (parameterId), slider));
}

void AttachmentSet::attachButton (juce::Button& button, juce::StringRef parameterId)
{
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        apvts, juce::String (parameterId), button));
}

void AttachmentSet::attachComboBox (juce::ComboBox& comboBox, juce::StringRef parameterId)
{
    const juce::String id (parameterId);
    auto* parameter = apvts.getParameter (id);
    jassert (parameter != nullptr);

    if (parameter != nullptr)
        comboBox.addItemList (parameter->getAllValueStrings(), 1);

    // Comes after the items are added, because the attachment selects the current value at once by
    // scaling it to the item count: with three items, a normalised 0.5 gives index 1, identifier
    // 2.
    comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        apvts, id, comboBox));
}

void AttachmentSet::attachValueTreeSlider (juce::Slider& slider, const juce::Identifier& property)
{
    valueTreeSliderAttachments.push_back (
        std::make_unique<ValueTreeSliderAttachment> (tree, slider, property, apvts.undoManager));
}

void AttachmentSet::attachValueTreeButton (juce::Button& button, const juce::Identifier& property)
{
    valueTreeButtonAttachments.push_back (
        std::make_unique<ValueTreeButtonAttachment> (tree, button, property, apvts.undoManager));
}

void AttachmentSet::attachValueTreeComboBox (juce::ComboBox& comboBox, const juce::Identifier& property)
{
    valueTreeComboBoxAttachments.push_back (
        std::make_unique<ValueTreeComboBoxAttachment> (tree, comboBox, property, apvts.undoManager));
}
} // namespace kvl
