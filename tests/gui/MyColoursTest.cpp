// The palette's values as the framework's colour operations derive them, the identifiers'
// block, and the overlay rule that leaves a colour alone under a transparent overlay.

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// Compares whole ARGB values, alpha first, so a change in opacity fails too: the text colour is
// white at alpha 0xcc, which is 204 of 255 or 80 percent.
TEST (MyColours, PaletteHoldsItsExactValues)
{
    using namespace kvl::MyColours;
    const struct
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    } cases[] = {
        { "white", white, 0xffffffff },
        { "green", green, 0xff79e58d },
        { "red", red, 0xffe5798c },
        { "background", background, 0xff111111 },
        { "widgetBackground", widgetBackground, 0xff242424 },
        { "text", text, 0xccffffff },
        { "grey", grey, 0xff6e6e6e },
        { "fill", fill, 0xffcfcfcf },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name << " is " << c.colour.toDisplayString (true);
}

// With alpha zero the base has to come back bit for bit, whatever the overlay's other channels
// say. The visible row by numbers: 0x14 is 20 of 255, so white moves 17 to 17 + 238 * 20 / 255,
// about 35.7, which is 0x24.
TEST (MyColours, TransparentOverlayLeavesTheColourUnchanged)
{
    const struct
    {
        juce::uint32 base;
        juce::uint32 overlay;
        juce::uint32 expected;
    } cases[] = {
        { 0xff79e58d, 0x00000000, 0xff79e58d }, // the framework's blend alone gives 0xff78e48c
        { 0xff79e58d, 0x00ffffff, 0xff79e58d },
        { 0xccd4d4d4, 0x00000000, 0xccd4d4d4 },
        { 0xff111111, 0x14ffffff, 0xff242424 }, // a visible overlay blends as the framework does
        { 0xff79e58d, 0xff000000, 0xff000000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvl::overlaid (juce::Colour (c.base), juce::Colour (c.overlay)).getARGB(), c.expected)
            << std::hex << c.base << " under " << c.overlay;
}

// Components and look and feels store colours under plain integers, so two identifiers with the
// same value would overwrite each other's colour. The exact numbers are pinned for that reason.
TEST (MyColourIds, LieInTheKitsBlockAndKeepTheFillsAdjacent)
{
    using namespace kvl::MyColourIds;
    const int ids[] = {
        Button::outlineOffColourId, Button::outlineOnColourId, Button::downOverlayColourId,
        Button::overOverlayColourId, Button::fillDownOverlayColourId, Button::fillOverOverlayColourId,
        Button::outlineDownOverlayColourId, Button::outlineOverOverlayColourId,
        PathButton::backgroundOffColourId, PathButton::backgroundOnColourId,
        PathButton::pathOffColourId, PathButton::pathOnColourId,
        LinearBarMeter::meterOutlineColourId, LinearBarMeter::meterBackgroundColourId,
        LinearBarMeter::meterFillColourId, LinearBarMeter::meterFillBelowReferenceColourId,
        PathComponent::pathColourId, hostHighlightColourId,
    };
    // In the same order as the list above, one group of 0x100 for each kind of widget and the host
    // highlight near the end of the block.
    const int expected[] = {
        0x0f000000, 0x0f000001, 0x0f000002, 0x0f000003, 0x0f000004, 0x0f000005, 0x0f000006, 0x0f000007,
        0x0f000100, 0x0f000101, 0x0f000102, 0x0f000103,
        0x0f000200, 0x0f000201, 0x0f000202, 0x0f000203,
        0x0f000300, 0x0ffffff0,
    };
    // Adding an identifier to only one of the lists stops the build, so the loop cannot run past
    // the shorter one.
    static_assert (std::size (ids) == std::size (expected));
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (ids[i], expected[i]) << "identifier " << i;

    // Code may reach the second fill by adding one to the first, here 0x0f000202 and 0x0f000203.
    EXPECT_EQ (LinearBarMeter::meterFillColourId + 1, LinearBarMeter::meterFillBelowReferenceColourId);

    // The framework's own identifiers stay below the kit's block.
    const int frameworkIds[] = {
        juce::Slider::textBoxOutlineColourId, juce::Slider::trackColourId, juce::TextButton::textColourOnId,
        juce::ComboBox::arrowColourId, juce::Label::outlineWhenEditingColourId,
        juce::PopupMenu::highlightedTextColourId, juce::AlertWindow::outlineColourId,
        juce::ResizableWindow::backgroundColourId, juce::TextEditor::focusedOutlineColourId,
    };
    for (int id : frameworkIds)
        EXPECT_LT (id, 0x0f000000) << std::hex << id;
}
} // namespace
