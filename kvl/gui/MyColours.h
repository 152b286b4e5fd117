#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvl
{
// The kit's palette. Later entries derive from earlier ones with the framework's colour
// operations, once, at load time; the values they come to are fixed (tests hold them).
namespace MyColours
{
inline const juce::Colour white = juce::Colours::white;                                  // 0xffffffff
inline const juce::Colour green = juce::Colour (0xff86fc9c).darker (0.1f);               // 0xff79e58d
inline const juce::Colour red = juce::Colour (0xfffc869b).darker (0.1f);                 // 0xffe5798c
inline const juce::Colour background = juce::Colour (0xff111111);                        // 0xff111111
inline const juce::Colour widgetBackground = background.overlaidWith (white.withAlpha (0.08f)); // 0xff242424
inline const juce::Colour text = white.withAlpha (0.8f);                                 // 0xccffffff
inline const juce::Colour grey = juce::Colour (0xff6e6e6e);                              // 0xff6e6e6e
inline const juce::Colour fill = background.overlaidWith (text);                         // 0xffcfcfcf
} // namespace MyColours

// Lays overlay over base. A fully transparent overlay leaves base exactly as it is (the
// framework's blend would still move each channel by its rounding: 0xff79e58d would come
// back as 0xff78e48c).
inline juce::Colour overlaid (juce::Colour base, juce::Colour overlay) noexcept
{
    return overlay.getAlpha() == 0 ? base : base.overlaidWith (overlay);
}

// A host highlight colour counts only when it is not fully transparent.
inline bool isVisibleHighlight (juce::Colour highlight) noexcept { return highlight.getAlpha() != 0; }

// The kit's colour identifiers, in a block the framework's own identifiers do not use. The
// widgets of the same name derive from PathButton, LinearBarMeter and PathComponent so that
// the identifiers read as their members; the button group is named with its scope.
namespace MyColourIds
{
struct Button
{
    enum ColourIds
    {
        outlineOffColourId = 0x0f000000,         // outline while the toggle state is off
        outlineOnColourId = 0x0f000001,          // outline while the toggle state is on
        downOverlayColourId = 0x0f000002,        // over text and path while pressed
        overOverlayColourId = 0x0f000003,        // over text and path while the pointer is over it
        fillDownOverlayColourId = 0x0f000004,    // over the fill while pressed
        fillOverOverlayColourId = 0x0f000005,    // over the fill while the pointer is over it
        outlineDownOverlayColourId = 0x0f000006, // over the outline while pressed
        outlineOverOverlayColourId = 0x0f000007  // over the outline while the pointer is over it
    };
};

struct PathButton
{
    enum ColourIds
    {
        backgroundOffColourId = 0x0f000100,
        backgroundOnColourId = 0x0f000101,
        pathOffColourId = 0x0f000102,
        pathOnColourId = 0x0f000103
    };
};

struct LinearBarMeter
{
    // The bar takes meterFillColourId + 1 below the reference: keep the two fills adjacent.
    enum ColourIds
    {
        meterOutlineColourId = 0x0f000200,
        meterBackgroundColourId = 0x0f000201,
        meterFillColourId = 0x0f000202,
        meterFillBelowReferenceColourId = 0x0f000203
    };
};

struct PathComponent
{
    enum ColourIds
    {
        pathColourId = 0x0f000300
    };
};

// The colour in which the host asks a control to be highlighted; alpha 0 means none.
inline constexpr int hostHighlightColourId = 0x0ffffff0;
} // namespace MyColourIds
} // namespace kvl
