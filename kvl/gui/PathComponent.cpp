/*
 * Keeps a path that each resize refits in place and each paint strokes unchanged, so the fit
 * depends on the stroke thickness held at the last resize.
 */
#include "kvl/gui/PathComponent.h"

#include "kvl/gui/PathFitting.h"

namespace kvl
{
PathComponent::PathComponent() = default;

PathComponent::~PathComponent() = default;

void PathComponent::setPath (const juce::Path& newPath) { path = newPath; }

void PathComponent::setPathFromSVG (const char* svgPathData) { path = juce::Drawable::parseSVGPath (svgPathData); }

void PathComponent::setStrokeType (const juce::PathStrokeType& newStrokeType) { strokeType = newStrokeType; }

void PathComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (pathColourId));
    g.strokePath (path, strokeType);
}

void PathComponent::resized() { fitPathToBounds (path, getWidth(), getHeight(), strokeType.getStrokeThickness()); }

// The colour is looked up at paint time, so a repaint is enough.
void PathComponent::colourChanged() { repaint(); }
} // namespace kvl
