#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gui_testing
{
// Paints a component (and its children) into an image at the given scale, in-process.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// A synthetic mouse event on a component: position and press position in its coordinates.
// It does not pass through a MouseInputSource, so the source reports no button down and no
// drag; the code under test reads the event's modifiers and positions.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> pressPosition, juce::ModifierKeys mods,
                                    bool dragged = true)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, pressPosition, now, 1, dragged };
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline juce::ModifierKeys leftButtonWith (int modifierFlags)
{
    return juce::ModifierKeys { juce::ModifierKeys::leftButtonModifier | modifierFlags };
}

// Presses at press, drags through each point in turn and releases at the last one.
inline void drag (juce::Component& component, juce::Point<float> press, std::initializer_list<juce::Point<float>> path,
                  juce::ModifierKeys mods = leftButton)
{
    component.mouseDown (mouseEvent (component, press, press, mods, false));
    auto last = press;
    for (auto point : path)
    {
        component.mouseDrag (mouseEvent (component, point, press, mods));
        last = point;
    }
    component.mouseUp (mouseEvent (component, last, press, mods));
}
} // namespace gui_testing
