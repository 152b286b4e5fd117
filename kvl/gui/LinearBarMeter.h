#pragma once

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A rectangular bar meter: it holds a value and a reference inside a range and draws the
    bar between the two, so it serves as a level meter (reference at the bottom of the range)
    and as a gain-reduction meter hanging from the top (reference at the top). The bar takes
    meterFillColourId while the value is at or above the reference, meterFillBelowReferenceColourId
    below it.

    Values are snapped and limited by the range. A NaN is ignored (the meter keeps its last
    value), and a range whose end is not above its start maps everything to proportion 0, so
    the bar is empty. The meter never animates by itself: setValueSmoothed takes one step per
    call. */
class LinearBarMeter : public juce::Component, public MyColourIds::LinearBarMeter
{
public:
    enum Orientation
    {
        vertical = 0,  // bar measured from the bottom
        horizontal = 1 // bar measured from the left
    };

    LinearBarMeter();
    ~LinearBarMeter() override;

    void setValue (float newValue);
    /** One step towards target: the fall coefficient while the value is at or above the
        target, the rise coefficient below it (1 jumps, 0 holds). */
    void setValueSmoothed (float target, float riseCoefficient, float fallCoefficient);
    void setReference (float newReference);
    void setRange (const juce::NormalisableRange<float>& newRange);
    /** Exchanges the two fill colours in effect on this meter. */
    void swapFillColours();
    void setCornerSize (float newCornerSize);
    void setOrientation (int newOrientation);
    int getOrientation() const noexcept { return orientation; }

    float getValue() const noexcept { return value; }
    float getValueProportion() const noexcept { return valueProportion; }
    float getReference() const noexcept { return reference; }
    float getReferenceProportion() const noexcept { return referenceProportion; }
    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    float getCornerSize() const noexcept { return cornerSize; }

    /** The bar's rectangle inside area for the current proportions and orientation. */
    juce::Rectangle<float> getBarArea (juce::Rectangle<float> area) const noexcept;

    void paint (juce::Graphics& g) override;

private:
    // True when v was taken: a NaN, or a value the range maps to something not finite, is not.
    static bool snapInto (const juce::NormalisableRange<float>& range, float v, float& target, float& proportion);

    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    int orientation = vertical;
    float value = 0.0f;
    float valueProportion = 0.0f;
    float reference = 0.0f;
    float referenceProportion = 0.0f;
    float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearBarMeter)
};
} // namespace kvl
