#include "kvl/gui/MySlider.h"

namespace kvl
{
MySlider::MySlider()
{
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false,
                               (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier
                                                            | juce::ModifierKeys::altModifier));
    setPopupMenuEnabled (false);
}

bool MySlider::isRightButtonDown (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || juce::ModifierKeys::currentModifiers.isRightButtonDown();
}

void MySlider::mouseDown (const juce::MouseEvent& e)
{
    if (isRightButtonDown (e))
    {
        ignoreDrag = true;
        return;
    }

    juce::Slider::mouseDown (e);

    // With the framework's double-click value enabled, an Alt click sets that value.
    if (e.mods.isAltDown())
    {
        ignoreDrag = true;
        return;
    }

    lastDragOffset = {};
    accumulatedOffset = {};
    dragOrigin = e.mouseDownPosition;

    // The pixels that the full range spans, and where along them the drag starts.
    double length = getMouseDragSensitivity();
    double proportion = valueToProportionOfLength (getValue());
    if (! isRotary() && getSliderSnapsToMousePosition())
    {
        // A snapping slider reads the pointer's position on the track. The drag is measured
        // from the press point clamped to the track, not from the value: a press beyond an end
        // (on the part of the thumb that overhangs it) must still reach the other end.
        const auto horizontal = isHorizontal();
        const auto atMinimum = (double) getPositionOfValue (getMinimum());
        const auto atMaximum = (double) getPositionOfValue (getMaximum());
        length = horizontal ? atMaximum - atMinimum : atMinimum - atMaximum;
        const auto press = (double) (horizontal ? e.mouseDownPosition.x : e.mouseDownPosition.y);
        const auto onTrack = juce::jlimit (juce::jmin (atMinimum, atMaximum), juce::jmax (atMinimum, atMaximum), press);
        proportion = length > 0.0 ? std::abs (onTrack - atMinimum) / length : 0.0;
        if (horizontal)
            dragOrigin.x = (float) onTrack;
        else
            dragOrigin.y = (float) onTrack;
    }

    minOffset = -proportion * (length + 1.0);
    maxOffset = juce::jmax ((1.0 - proportion) * (length + 1.0), minOffset);

    e.source.enableUnboundedMouseMovement (true, false);
}

void MySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoreDrag)
        return;
    if (isRightButtonDown (e))
    {
        ignoreDrag = true;
        return;
    }

    const auto offset = e.getOffsetFromDragStart().toDouble();
    auto delta = offset - lastDragOffset;
    lastDragOffset = offset;

    // Scaling each movement rather than the total: a fine key pressed mid-drag makes no jump.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
        delta *= fineFactor;
    accumulatedOffset += delta;

    if (getSliderStyle() != RotaryHorizontalVerticalDrag)
    {
        // Upward movement raises a vertical slider: y is bounded by the negated range.
        accumulatedOffset.x = accumulatedOffset.x < minOffset ? minOffset : juce::jmin (accumulatedOffset.x, maxOffset);
        accumulatedOffset.y = accumulatedOffset.y < -maxOffset ? -maxOffset : juce::jmin (accumulatedOffset.y, -minOffset);
    }

    juce::Slider::mouseDrag (e.withNewPosition (dragOrigin + accumulatedOffset.toFloat()));
}

void MySlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    ignoreDrag = false;
}

void MySlider::modifierKeysChanged (const juce::ModifierKeys&) {}
} // namespace kvl
