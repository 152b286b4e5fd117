/*
 * Computes an inset from size and stroke, then scales and centres a path inside it.
 */
#include "kvl/gui/PathFitting.h"

namespace kvl
{
float pathInset (int width, int height, float strokeThickness) noexcept
{
    // A 16 by 30 area gives 4.8. The cap is applied last, so it wins even over a thicker stroke.
    return juce::jmin (juce::jmax (0.3f * (float) juce::jmin (width, height), strokeThickness), 6.0f);
}

void fitPathToBounds (juce::Path& path, int width, int height, float strokeThickness)
{
    const auto inset = pathInset (width, height, strokeThickness);
    // Tiny bounds would otherwise give a negative size.
    const juce::Rectangle<float> area { inset,
                                        inset,
                                        juce::jmax ((float) width - 2.0f * inset, 0.0f),
                                        juce::jmax ((float) height - 2.0f * inset, 0.0f) };

    path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
} // namespace kvl
