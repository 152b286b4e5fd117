/*
 * Reduces a text button to its label: paintButton calls only the look and feel's drawButtonText,
 * without the background drawing that the base class would do first.
 */
#include "kvl/gui/TextOnlyButton.h"

#include "kvl/gui/MyColours.h"

namespace kvl
{
TextOnlyButton::TextOnlyButton()
{
    setColour (MyColourIds::Button::outlineDownOverlayColourId, juce::Colours::transparentBlack);
    setColour (MyColourIds::Button::outlineOverOverlayColourId, juce::Colours::transparentBlack);
}

TextOnlyButton::~TextOnlyButton() = default;

void TextOnlyButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
} // namespace kvl
