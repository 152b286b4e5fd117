/*
 * Keeps a value and a reference together with their proportions of the range, and paints the bar
 * between the two proportions. Both setters go through one snapping step, which stores a number
 * and its proportion as a pair or leaves both alone. Painting reads only this stored state, so a
 * change of range has to pass both numbers through that step again.
 */
#include "kvl/gui/LinearBarMeter.h"

#include <cmath>

namespace kvl
{
LinearBarMeter::LinearBarMeter() = default;

LinearBarMeter::~LinearBarMeter() = default;

bool LinearBarMeter::snapInto (const juce::NormalisableRange<float>& r, float v, float& target, float& proportion)
{
    if (std::isnan (v))
        return false;

    const float snapped = r.snapToLegalValue (v);

    // Nothing has been written up to here, so a rejected input leaves the target and its
    // proportion as they were.
    if (! std::isfinite (snapped))
        return false;

    // An empty range has no length to map onto (its mapping would divide zero by zero).
    const float p = r.end > r.start ? r.convertTo0to1 (snapped) : 0.0f;

    target = snapped;
    proportion = std::isnan (p) ? 0.0f : juce::jlimit (0.0f, 1.0f, p);
    return true;
}

void LinearBarMeter::setValue (float newValue)
{
    if (snapInto (range, newValue, value, valueProportion))
        repaint();
}

void LinearBarMeter::setValueSmoothed (float target, float riseCoefficient, float fallCoefficient)
{
    // Moves by a fraction of the remaining distance: from 0 towards 1 with a rise coefficient of
    // 0.25, the value passed on is 0.25. The next step starts from the snapped result.
    const float coefficient = value >= target ? fallCoefficient : riseCoefficient;
    setValue (std::fma (target - value, coefficient, value));
}

void LinearBarMeter::setReference (float newReference)
{
    if (snapInto (range, newReference, reference, referenceProportion))
        repaint();
}

void LinearBarMeter::setRange (const juce::NormalisableRange<float>& newRange)
{
    // The new range must be stored first, because both setters snap against it. A value of 5
    // becomes 1 under a range of 0 to 1, and stays 1 if the range widens later.
    range = newRange;
    setValue (value);
    setReference (reference);
    repaint();
}

void LinearBarMeter::swapFillColours()
{
    // Both colours are read before either is set, or the second would pick up the first one's
    // replacement.
    const auto fill = findColour (meterFillColourId, false);
    const auto fillBelow = findColour (meterFillBelowReferenceColourId, false);
    setColour (meterFillColourId, fillBelow);
    setColour (meterFillBelowReferenceColourId, fill);
}

void LinearBarMeter::setCornerSize (float newCornerSize)
{
    cornerSize = newCornerSize;
    repaint();
}

void LinearBarMeter::setOrientation (int newOrientation)
{
    orientation = newOrientation;
    repaint();
}

juce::Rectangle<float> LinearBarMeter::getBarArea (juce::Rectangle<float> area) const noexcept
{
    const float lower = juce::jmin (valueProportion, referenceProportion);
    const float upper = juce::jmax (valueProportion, referenceProportion);
    auto bar = area;

    // Cuts away what lies outside the two proportions: with 0.25 and 0.75 in a height of 100, 25
    // goes from each end and 50 remains. The second cut is limited to what the first left, so
    // rounding can't make the size negative. An orientation that is neither of the two leaves the
    // area uncut.
    if (orientation == vertical)
    {
        const float h = area.getHeight();
        bar.removeFromBottom (juce::jmin (lower * h, h));
        bar.removeFromTop (juce::jmin ((1.0f - upper) * h, bar.getHeight()));
    }
    else if (orientation == horizontal)
    {
        const float w = area.getWidth();
        bar.removeFromLeft (juce::jmin (lower * w, w));
        bar.removeFromRight (juce::jmin ((1.0f - upper) * w, bar.getWidth()));
    }

    return bar;
}

void LinearBarMeter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto bar = getBarArea (area);

    g.setColour (findColour (meterBackgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);

    // The below-reference colour is the identifier right after the fill's.
    g.setColour (findColour (meterFillColourId + (value < reference ? 1 : 0)));
    g.fillRoundedRectangle (bar, cornerSize);

    g.setColour (findColour (meterOutlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}
} // namespace kvl
