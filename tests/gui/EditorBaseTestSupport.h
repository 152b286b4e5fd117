#pragma once

#include "GuiTestSupport.h"
#include "SettingsTestSupport.h"
#include "kvl/gui/MyAudioProcessorEditor.h"
#include "kvl/processor/MyAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace editorbase_test
{
/** A minimal product on the processor base for the editor-side tests: a float "GAIN"
    (-24 to 24, step 0.5, default -6), a choice "MODE" (Soft, Hard, Brick; default Hard) and
    the boolean "BYPASS" (default off). It makes no editor of its own: tests build theirs.
*/
class GuiTestProcessor : public kvl::MyAudioProcessor
{
public:
    GuiTestProcessor() : kvl::MyAudioProcessor (createLayout()) {}

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void parameterChanged (const juce::String&, float) override {}
    void prepare (double, int) override {}
    using kvl::MyAudioProcessor::process;
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    float getPlainValue (const juce::String& id) const
    {
        return apvts.getRawParameterValue (id)->load();
    }

    void setPlainValue (const juce::String& id, float plainValue)
    {
        auto* parameter = apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Copies the parameters' values into the tree now, where the undo manager records them
        (the framework otherwise does so on its own timer). */
    void flushParametersToTree() { apvts.copyState(); }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "GAIN", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f, 0.5f),
                                                                 -6.0f),
                    std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "MODE", 1 }, "Mode",
                                                                  juce::StringArray { "Soft", "Hard", "Brick" }, 1),
                    std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "BYPASS", 1 }, "Bypass", false));
        return layout;
    }
};

/** Sets the framework's idea of the mouse buttons held (what the undo timer looks at) for
    as long as it lives. */
class ScopedMouseButtonsDown
{
public:
    explicit ScopedMouseButtonsDown (int buttonFlags = juce::ModifierKeys::leftButtonModifier)
        : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = previous.withFlags (buttonFlags);
    }

    ~ScopedMouseButtonsDown() { juce::ModifierKeys::currentModifiers = previous; }

private:
    const juce::ModifierKeys previous;
};

/** Presses at one point of a component, drags through the others and releases at the last,
    with the left button held throughout; between the steps it runs the given callback. */
template <typename BetweenSteps>
void dragThrough (juce::Component& component, std::initializer_list<juce::Point<float>> points, BetweenSteps&& betweenSteps)
{
    jassert (points.size() >= 2);
    const auto down = *points.begin();
    {
        const ScopedMouseButtonsDown held;
        component.mouseDown (gui_testing::mouseEvent (component, down, down, gui_testing::leftButton, false));
        betweenSteps();

        for (auto it = points.begin() + 1; it != points.end(); ++it)
        {
            component.mouseDrag (gui_testing::mouseEvent (component, *it, down, gui_testing::leftButton));
            betweenSteps();
        }
    }

    component.mouseUp (gui_testing::mouseEvent (component, *(points.end() - 1), down, gui_testing::leftButton));
}

/** An editor on the base with one control of each kind bound to a parameter, a slider bound
    to the editor-state property "Zoom", and a child that maps to no parameter. */
class TestEditor : public kvl::MyAudioProcessorEditor
{
public:
    explicit TestEditor (GuiTestProcessor& p)
        : kvl::MyAudioProcessorEditor (p, attachmentSet)
    {
        gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
        zoomSlider.setRange (0.5, 4.0);
        zoomSlider.setValue (1.0, juce::dontSendNotification);

        for (auto* child : std::initializer_list<juce::Component*> { &gainSlider, &modeBox, &bypassButton, &zoomSlider, &unmapped })
            addAndMakeVisible (child);

        attachmentSet.attachSlider (gainSlider, "GAIN");
        attachmentSet.attachComboBox (modeBox, "MODE");
        attachmentSet.attachButton (bypassButton, "BYPASS");
        attachmentSet.attachValueTreeSlider (zoomSlider, "Zoom");

        controlParameterIndices[&gainSlider] = indexOf ("GAIN");
        controlParameterIndices[&modeBox] = indexOf ("MODE");
        controlParameterIndices[&bypassButton] = indexOf ("BYPASS");

        setSize (300, 200);
        gainSlider.setBounds (0, 0, 260, 30); // the track runs over about 200 px, the text box takes the rest
        modeBox.setBounds (0, 40, 100, 24);
        bypassButton.setBounds (0, 70, 100, 24);
        zoomSlider.setBounds (0, 100, 260, 30);
        unmapped.setBounds (0, 140, 50, 50);
    }

    int indexOf (const juce::String& id) const { return processor.apvts.getParameter (id)->getParameterIndex(); }

    juce::Slider gainSlider, zoomSlider;
    juce::ComboBox modeBox;
    juce::ToggleButton bypassButton;
    juce::Component unmapped;
    kvl::AttachmentSet attachmentSet { processor.apvts, getEditorState() };
};

/** Closes an editor as a host does: tells its processor first. */
inline void closeEditor (std::unique_ptr<TestEditor>& editor)
{
    if (editor != nullptr)
    {
        editor->getAudioProcessor()->editorBeingDeleted (editor.get());
        editor.reset();
    }
}

/** The gestures the host hears from a processor, per parameter index. */
class GestureLog : public juce::AudioProcessorListener
{
public:
    explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    static int total (const std::map<int, int>& counts)
    {
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    std::map<int, int> begins, ends;

private:
    juce::AudioProcessor& processor;
};

/** A fresh home folder while it lives (the user's settings go there), and the framework's
    global scale back to 1 when it goes. */
class ScopedTemporaryHome : public kvl::test::TemporaryHome
{
public:
    ~ScopedTemporaryHome() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};

// Runs the message loop for the given time (timers only fire while it runs).
using kvl::test::pumpMessages;
} // namespace editorbase_test
