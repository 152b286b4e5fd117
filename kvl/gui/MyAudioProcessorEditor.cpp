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
    addMouseListener (&pressTracker, true);
}

MyAudioProcessorEditor::~MyAudioProcessorEditor()
{
    removeMouseListener (&pressTracker);
    releaseHeldPresses();
}

void MyAudioProcessorEditor::PressTracker::mouseDown (const juce::MouseEvent& e)
{
    pressed.addIfNotAlreadyThere (e.source);
}

void MyAudioProcessorEditor::PressTracker::mouseUp (const juce::MouseEvent& e)
{
    pressed.removeAllInstancesOf (e.source);
}

void MyAudioProcessorEditor::releaseHeldPresses()
{
    // The window system sends a button's release to the window that holds the press; when the
    // host closes the editor first, the release goes to one of the host's windows, and the
    // framework here keeps the button down. Its next press, in any window of the plug-in,
    // would then be taken for part of that drag and reach no control. Deliver the release
    // through the peer as the window system's handler does, while the peer still exists
    // (the controls are gone by now, so nothing but the framework's own state hears it).
    auto* peer = getPeer();

    if (peer == nullptr)
        return;

    // The release must reach the editor's parent, not this half-destroyed editor.
    setInterceptsMouseClicks (false, false);

    for (auto& source : pressTracker.pressed)
    {
        auto* under = source.getComponentUnderMouse();

        if (! source.isDragging() || (under != nullptr && under != this && ! isParentOf (under)))
            continue;

        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        peer->handleMouseEvent (source.getType(), peer->globalToLocal (source.getRawScreenPosition()),
                                juce::ModifierKeys::currentModifiers, source.getCurrentPressure(),
                                source.getCurrentOrientation(), juce::Time::currentTimeMillis(), {}, source.getIndex());
    }

    pressTracker.pressed.clear();
}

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
