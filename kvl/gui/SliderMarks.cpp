/*
 * Draws texts beside a slider at heights taken from the slider's own mapping of values to
 * positions. The setMarks method stores the texts and the side, updateMarkPositions turns them
 * into rectangles, and paint only reads those.
 */
#include "kvl/gui/SliderMarks.h"

namespace kvl
{
namespace
{
// The gap between the slider's centre line and the texts on either side.
constexpr int centreGap = 12;
} // namespace

SliderMarks::SliderMarks() = default;

SliderMarks::~SliderMarks() = default;

void SliderMarks::setMarks (juce::Slider* sliderToFollow, std::vector<Mark> newMarks, bool rightSide, int newFontHeight)
{
    slider = sliderToFollow;
    marks = std::move (newMarks);
    onRightSide = rightSide;
    justification = rightSide ? juce::Justification::centredLeft : juce::Justification::centredRight;
    fontHeight = newFontHeight;
    // One rectangle for each mark, because later loops index both vectors together; with a null
    // slider they stay empty.
    markBounds.assign (marks.size(), {});
    updateMarkPositions();
    repaint();
}

void SliderMarks::updateMarkPositions()
{
    if (slider == nullptr)
        return;

    const int w = getWidth();

    for (size_t i = 0; i < marks.size(); ++i)
    {
        // Centres the text on the value's position: position 100 with font height 11 gives y = 95.
        const int y = (int) slider->getPositionOfValue ((double) marks[i].value) - fontHeight / 2;

        // At width 100, right texts start at 62 and are clipped at the component's edge; left
        // texts end at 38.
        markBounds[i] = onRightSide ? juce::Rectangle<int> (w / 2 + centreGap, y, w, fontHeight)
                                    : juce::Rectangle<int> (0, y, juce::jmax (0, w / 2 - centreGap), fontHeight);
    }
}

void SliderMarks::resized() { updateMarkPositions(); }

void SliderMarks::paint (juce::Graphics& g)
{
    g.setFont ((float) fontHeight);

    for (size_t i = 0; i < marks.size(); ++i)
    {
        g.setColour (marks[i].colour);
        g.drawText (marks[i].text, markBounds[i], juce::Justification (justification), false);
    }
}
} // namespace kvl
