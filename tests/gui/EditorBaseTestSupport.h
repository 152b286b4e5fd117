#pragma once

#include "kvl/processor/MyAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

/** A synthetic mouse event on a component, at a position in its own coordinates. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition,
                                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, 1, false);
}

/** Presses at one point of a component, drags through the others and releases at the last,
    with the left button held throughout; between the steps it runs the given callback. */
template <typename BetweenSteps>
void dragThrough (juce::Component& component, std::initializer_list<juce::Point<float>> points, BetweenSteps&& betweenSteps)
{
    jassert (points.size() >= 2);
    const auto down = *points.begin();
    {
        const ScopedMouseButtonsDown held;
        component.mouseDown (mouseEventAt (component, down, down));
        betweenSteps();

        for (auto it = points.begin() + 1; it != points.end(); ++it)
        {
            component.mouseDrag (mouseEventAt (component, *it, down));
            betweenSteps();
        }
    }

    component.mouseUp (mouseEventAt (component, *(points.end() - 1), down, juce::ModifierKeys()));
}

/** Runs the message loop for the given time (timers only fire while it runs). */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace editorbase_test
