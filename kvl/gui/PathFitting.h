#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvl
{
/** The inset that keeps a stroked path clear of its component's edges: 0.3 of the shorter
    side, at least the stroke's thickness, at most 6 pixels. */
float pathInset (int width, int height, float strokeThickness) noexcept;

/** Transforms path in place so that it fits, proportions kept and centred both ways, into
    the bounds (0, 0, width, height) moved in by pathInset on every side. Fitting an
    already fitted path again is what every later resize does. */
void fitPathToBounds (juce::Path& path, int width, int height, float strokeThickness);
} // namespace kvl
