#include "MyAudioProcessorEditor.h"

#include "kvl/gui/MyColours.h"
#include "kvl/gui/SharedObjectHolder.h"

namespace kvl
{
namespace
{
const juce::Identifier editorStateType { "EditorState" };
constexpr int undoTransactionIntervalMs = 500;

std::shared_ptr<MyLookAndFeel> acquireLookAndFeel()
{
    static SharedObjectHolder<MyLookAndFeel> holder;
    return holder.getOrCreate();
}
} // namespace

MyAudioProcessorEditor::MyAudioProcessorEditor (MyAudioProcessor& processorToUse, AttachmentSet& attachmentsToUse)
    : juce::AudioProcessorEditor (processorToUse),
      ProcessorSpecListener (processorToUse.processorSpec),
      undoManagerSetup (processorToUse.undoManager, *this, undoTransactionIntervalMs),
      lookAndFeel (acquireLookAndFeel()),
      attachments (attachmentsToUse),
      processor (processorToUse)
{
    fetchEditorState();
    editorState.addListener (this);
}

MyAudioProcessorEditor::~MyAudioProcessorEditor() = default;

void MyAudioProcessorEditor::fetchEditorState()
{
    editorState = processor.apvts.state.getOrCreateChildWithName (editorStateType, nullptr);
}

void MyAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void MyAudioProcessorEditor::valueTreeParentChanged (juce::ValueTree&)
{
    fetchEditorState();
}

void MyAudioProcessorEditor::setControlHighlight (ParameterControlHighlightInfo info)
{
    for (const auto& entry : controlParameterIndices)
    {
        auto* control = entry.first;

        if (getControlParameterIndex (*control) == info.parameterIndex)
        {
            const auto colour = info.isHighlighted ? info.suggestedColour : juce::Colour (0x00000000);
            control->setColour (MyColourIds::hostHighlightColourId, colour);
            return;
        }
    }
}

int MyAudioProcessorEditor::getControlParameterIndex (juce::Component& control)
{
    for (auto* component = &control; component != nullptr && component != this;
         component = component->getParentComponent())
    {
        if (const auto found = controlParameterIndices.find (component); found != controlParameterIndices.end())
            return found->second;
    }

    return -1;
}

//==============================================================================
MyAudioProcessorEditor::StateReplacementListener::StateReplacementListener (MyAudioProcessorEditor& ownerToUse)
    : owner (ownerToUse)
{
    owner.processor.apvts.state.addListener (this);
}

MyAudioProcessorEditor::StateReplacementListener::~StateReplacementListener()
{
    owner.processor.apvts.state.removeListener (this);
}

void MyAudioProcessorEditor::StateReplacementListener::valueTreeRedirected (juce::ValueTree&)
{
    owner.fetchEditorState();
}
} // namespace kvl
