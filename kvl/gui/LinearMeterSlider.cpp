/*
 * Computes where a meter lies within a slider track, and binds the single-meter slider's named
 * reference to its array element.
 */
#include "kvl/gui/LinearMeterSlider.h"

namespace kvl
{
juce::Rectangle<int> meterBoundsForTrack (juce::Rectangle<int> track, bool horizontalSlider) noexcept
{
    const int cross = horizontalSlider ? track.getHeight() : track.getWidth();
    const int thickness = cross <= 23 ? cross / 4 : 6;
    const int extension = cross <= 23 ? cross / 8 : 3;
    // A track 20 across gives thickness 5, extension 2 and margin 7, so 6 pixels remain after both
    // margins are cut.
    const int margin = (cross - thickness) / 2;
    auto r = track;

    if (! horizontalSlider)
    {
        r.removeFromLeft (juce::jmin (margin, r.getWidth()));
        r.removeFromRight (juce::jmin (margin, r.getWidth()));
        // Moving the top edge keeps the height, so the height then takes both extensions: 100
        // becomes 106 with an extension of 3.
        r.setY (r.getY() - extension);
        r.setHeight (juce::jmax (0, track.getHeight() + 2 * extension));
    }
    else
    {
        r.removeFromTop (juce::jmin (margin, r.getHeight()));
        r.removeFromBottom (juce::jmin (margin, r.getHeight()));
        r.setX (r.getX() - extension);
        r.setWidth (juce::jmax (0, track.getWidth() + 2 * extension));
    }

    return r;
}

LinearMeterSlider::LinearMeterSlider() : meter (meters[0]) {}

LinearMeterSlider::~LinearMeterSlider() = default;
} // namespace kvl
