/*
 * Strokes an icon over a background that the look and feel draws, and builds a toggling button on
 * top of that. A resize rewrites the stored path in the component's own coordinates, and painting
 * strokes it as it stands without any fitting. The toggle state selects the colours at each paint,
 * while hovering and pressing alter only local copies of colour and stroke.
 */
#include "kvl/gui/PathButton.h"

#include "kvl/gui/PathFitting.h"

namespace kvl
{
namespace
{
// An open ring with a gap at the top and a bar from its centre up through the gap.
constexpr const char* powerIcon =
    "m28 .65c2.3.98 4.4 2.4 6.1 4.1 3.5 3.5 5.7 8.3 5.7 14 0 11-8.6 19-19 19-11-.0028-19-8.6-19-19 "
    "0-5.3 2.2-10 5.7-14 1.7-1.7 3.8-3.2 6.1-4.1m7.5 18-.0025-9.5v-9";

constexpr float pressedOrHoveredThickness = 1.2f;
} // namespace

PathButton::PathButton (const juce::String& buttonName) : juce::Button (buttonName) {}

PathButton::~PathButton() = default;

void PathButton::setPath (const juce::Path& newPath) { path = newPath; }

void PathButton::setPathFromSVG (const char* svgPathData) { path = juce::Drawable::parseSVGPath (svgPathData); }

void PathButton::setStrokeType (const juce::PathStrokeType& newStrokeType) { strokeType = newStrokeType; }

// The fit uses the resting thickness, so hovering never moves the path. The default 1.25 becomes
// 1.5 then, spreading 0.125 further to either side of the line.
void PathButton::resized() { fitPathToBounds (path, getWidth(), getHeight(), strokeType.getStrokeThickness()); }

void PathButton::colourChanged() { repaint(); }

void PathButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = getToggleState();

    getLookAndFeel().drawButtonBackground (g,
                                           *this,
                                           findColour (on ? backgroundOnColourId : backgroundOffColourId),
                                           shouldDrawButtonAsHighlighted,
                                           shouldDrawButtonAsDown);

    auto colour = findColour (on ? pathOnColourId : pathOffColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    // A copy, so that the thickening below lasts for one paint and cannot build up over repaints.
    auto stroke = strokeType;

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
    {
        // Down is tested first, because a pressed button is usually hovered as well.
        const auto overlayId = shouldDrawButtonAsDown ? MyColourIds::Button::downOverlayColourId
                                                      : MyColourIds::Button::overOverlayColourId;
        colour = overlaid (colour, findColour (overlayId));
        stroke.setStrokeThickness (stroke.getStrokeThickness() * pressedOrHoveredThickness);
    }

    g.setColour (colour);
    g.strokePath (path, stroke);
}

OnOffPathButton::OnOffPathButton() : PathButton (juce::String())
{
    setPathFromSVG (powerIcon);
    setColour (pathOffColourId, MyColours::green);
    setColour (pathOnColourId, MyColours::red);

    // Set on this button alone, so other buttons keep their outlines.
    for (const auto id : { MyColourIds::Button::outlineOffColourId,
                           MyColourIds::Button::outlineOnColourId,
                           MyColourIds::Button::outlineDownOverlayColourId,
                           MyColourIds::Button::outlineOverOverlayColourId })
        setColour (id, juce::Colours::transparentBlack);

    // A click flips the state that paintButton reads, so the icon changes colour without a click
    // handler.
    setClickingTogglesState (true);
}

OnOffPathButton::~OnOffPathButton() = default;
} // namespace kvl
