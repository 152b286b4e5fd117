#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
// The kit's base slider. A drag hides the pointer and frees it from the screen's edges; the
// framework slider sees a virtual pointer that follows the real one (at fineFactor of its speed
// while Shift, Ctrl or Alt is held) and never runs more than about a pixel past either end of
// the range, so that reversing a drag moves the value back at once. The right button does
// nothing, and an Alt press is left to the framework slider alone.
class MySlider : public juce::Slider
{
public:
    MySlider();

    // The factor applied to pointer movement while Shift, Ctrl or Alt is held; a new factor
    // applies from the next drag event on.
    void setFineFactor (double newFactor) noexcept { fineFactor = newFactor; }
    double getFineFactor() const noexcept { return fineFactor; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // Does nothing: the framework would restore the hidden pointer when a fine key changes.
    void modifierKeysChanged (const juce::ModifierKeys&) override;

private:
    static bool isRightButtonDown (const juce::MouseEvent&);

    juce::Point<double> lastDragOffset;    // pointer offset from the press at the last drag event
    juce::Point<double> accumulatedOffset; // the virtual pointer's offset from dragOrigin
    double minOffset = 0.0;                // bounds of the offset along the drag axis
    double maxOffset = 0.0;
    double fineFactor = 0.2;
    bool ignoreDrag = false;               // the current press is not dragged
    // Where the virtual pointer starts: the press point, or for a slider that snaps to the
    // pointer, the press point moved onto the track (its value is the same there).
    juce::Point<float> dragOrigin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};
} // namespace kvl
