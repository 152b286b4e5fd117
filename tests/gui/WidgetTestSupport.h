#pragma once

// Helpers for the widget tests: synthetic mouse events (they bypass the framework's mouse
// source, so the code under test must read the event's modifiers, position and distance
// from the drag start), in-process rendering and pixel comparison.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace widget_test
{
// Plain integers, so that tables of cases built at load time can use them safely.
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;
constexpr int leftAndRight = left | right;
constexpr int leftShift = left | juce::ModifierKeys::shiftModifier;
constexpr int leftAlt = left | juce::ModifierKeys::altModifier;

/** One press, its drags and its release on a component, as the framework would deliver them. */
class SyntheticMouse
{
public:
    SyntheticMouse (juce::Component& target, juce::Point<float> pressPoint) : component (target), press (pressPoint) {}

    void down (juce::ModifierKeys mods = left) { component.mouseDown (event (press, mods)); }
    void dragBy (juce::Point<float> offset, juce::ModifierKeys mods = left)
    {
        component.mouseDrag (event (press + offset, mods));
    }
    void up (juce::Point<float> offset = {}, juce::ModifierKeys mods = left)
    {
        component.mouseUp (event (press + offset, mods));
    }
    void doubleClick (juce::ModifierKeys mods = left) { component.mouseDoubleClick (event (press, mods)); }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods) const
    {
        return gui_testing::mouseEvent (component, position, press, mods, position != press);
    }

private:
    juce::Component& component;
    juce::Point<float> press;
};

/** The component painted, with its children, into an ARGB image at the given scale, over an
    opaque background, as it would appear on screen (so that a pixel's colour is exact). */
inline juce::Image renderOver (juce::Component& component, float scale = 1.0f,
                           juce::Colour background = juce::Colour (0xff000000))
{
    const int w = juce::roundToInt ((float) component.getWidth() * scale);
    const int h = juce::roundToInt ((float) component.getHeight() * scale);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

/** expected laid over an opaque background, as a pixel of renderOver() shows it. */
inline juce::Colour onBackground (juce::Colour expected, juce::Colour background = juce::Colour (0xff000000))
{
    return background.overlaidWith (expected);
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    const bool close = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                       && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                       && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
                       && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace widget_test
