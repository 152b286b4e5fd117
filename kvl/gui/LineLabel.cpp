/*
 * Draws a label whose centred text sits between two horizontal lines, with their ends worked out
 * at every paint from the current font, text and bounds.
 */
#include "kvl/gui/LineLabel.h"

namespace kvl
{
LineLabel::LineLabel() : juce::Label (juce::String(), juce::String())
{
    setJustificationType (juce::Justification::centred);
}

LineLabel::~LineLabel() = default;

void LineLabel::paint (juce::Graphics& g)
{
    // The two spaces become the gap beside the text: at a measured 40 in a 100-pixel label, the
    // lines run 0 to 30 and 70 to 100.
    const int textWidth = getFont().getStringWidth (" " + getText() + " ");

    juce::Label::paint (g);

    const int half = textWidth / 2;
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;

    g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    const auto drawLine = [&g, cy] (int left, int right)
    {
        if (right > left)
            g.drawHorizontalLine (cy, (float) left, (float) right);
    };

    drawLine (0, cx - half);
    drawLine (cx + half, getWidth());
}
} // namespace kvl
