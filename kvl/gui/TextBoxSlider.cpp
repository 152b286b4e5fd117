#include "kvl/gui/TextBoxSlider.h"

#include "kvl/gui/MyColours.h"

namespace kvl
{
TextBoxSlider::TextBoxSlider()
{
    setSliderStyle (LinearBarVertical);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setColour (textBoxOutlineColourId, MyColours::text);
    setColour (trackColourId, juce::Colours::transparentBlack);
    setColour (backgroundColourId, juce::Colours::black);
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (450);
}

void TextBoxSlider::setHorizontal (bool horizontal)
{
    setSliderStyle (horizontal ? LinearBar : LinearBarVertical);
    setMouseCursor (horizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
}

void TextBoxSlider::mouseUp (const juce::MouseEvent& e)
{
    const auto wasUnbounded = e.source.isUnboundedMouseMovementEnabled();
    MySlider::mouseUp (e);

    // The pointer reappears where it was pressed.
    if (wasUnbounded)
    {
        auto source = e.source;
        source.setScreenPosition (e.getMouseDownScreenPosition().toFloat());
    }

    // An Alt click has set the double-click value: close the editor the click opened.
    if (e.mods.isAltDown())
        hideTextBox (true);
}

void TextBoxSlider::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (bounds, 4.0f);

    // Nothing here may change a colour: the framework rebuilds the value box on every colour
    // change, which in the middle of painting would lose an open edit or a drag's release.
    const auto highlight = findColour (MyColourIds::hostHighlightColourId);
    if (isVisibleHighlight (highlight))
    {
        g.setColour (highlight);
        g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (bounds.getWidth() - 2.0f, 0.0f),
                                juce::jmax (bounds.getHeight() - 2.0f, 0.0f), 4.0f, 2.0f);
    }
}

void TextBoxSlider::lookAndFeelChanged()
{
    MySlider::lookAndFeelChanged();

    // The value box copies the slider's outline colour when it is built; while highlighted it
    // shows none, and the slider's own outline colour stays as its owner set it.
    const auto highlighted = isVisibleHighlight (findColour (MyColourIds::hostHighlightColourId));
    const auto outline = highlighted ? juce::Colours::transparentBlack : findColour (textBoxOutlineColourId);
    for (auto* child : getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*> (child))
            valueBox->setColour (juce::Label::outlineColourId, outline);
}
} // namespace kvl
