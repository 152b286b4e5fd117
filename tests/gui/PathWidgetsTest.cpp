// Path buttons, the path component and the text widgets: the fitting rule (a table of sizes
// and strokes), and what they paint in each state through the kit's look and feel: path
// colours off and on, the press and hover overlays and thicker stroke, the host highlight,
// half alpha when disabled, no outline on the power button, the line label's lines.

#include "MessageLoop.h"
#include "WidgetTestSupport.h"

#include "kvl/gui/LineLabel.h"
#include "kvl/gui/MyLookAndFeel.h"
#include "kvl/gui/PathButton.h"
#include "kvl/gui/PathComponent.h"
#include "kvl/gui/PathFitting.h"
#include "kvl/gui/TextOnlyButton.h"

#include <gtest/gtest.h>

namespace
{
using namespace widget_test;

// With its corner at the origin and sides of 10, the fitted bounds give scale and offset directly:
// { 6, 6, 33, 33 } means scaled by 3.3 and moved by 6.
juce::Path tenPixelSquare()
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    return p;
}

//==============================================================================
struct FitCase
{
    const char* name;
    int width;
    int height;
    float thickness;
    float expectedInset;
    juce::Rectangle<float> expectedBounds; // of a 10 x 10 square after fitting
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FitCase; a failing case is then reported by its name instead of a dump of its bytes.
void PrintTo (const FitCase& c, std::ostream* os) { *os << c.name; }

class PathFitting : public ::testing::TestWithParam<FitCase>
{
};

// Works for widgets that can be built without arguments and share the setStrokeType, setPath and
// getPath calls. Stroke and path are set before the bounds because the fitting happens on the
// resize and needs both.
template <typename Widget>
void expectFitted (const FitCase& c, const char* kind)
{
    Widget widget;
    widget.setStrokeType (juce::PathStrokeType (c.thickness));
    widget.setPath (tenPixelSquare());
    widget.setBounds (0, 0, c.width, c.height);

    const auto bounds = widget.getPath().getBounds();
    EXPECT_NEAR (bounds.getX(), c.expectedBounds.getX(), 1.0e-4f) << kind;
    EXPECT_NEAR (bounds.getY(), c.expectedBounds.getY(), 1.0e-4f) << kind;
    EXPECT_NEAR (bounds.getWidth(), c.expectedBounds.getWidth(), 1.0e-4f) << kind;
    EXPECT_NEAR (bounds.getHeight(), c.expectedBounds.getHeight(), 1.0e-4f) << kind;
}

// Supplies the default constructor that expectFitted needs to create its widget.
struct NamedPathButton : kvl::PathButton
{
    NamedPathButton() : kvl::PathButton ("button") {}
};

// Checks the inset on its own first, then the fitted bounds in both widgets, so a failure shows
// whether the rule or a widget's use of it is off.
TEST_P (PathFitting, SquareFitsCentredInsideTheInset)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (kvl::pathInset (c.width, c.height, c.thickness), c.expectedInset);
    expectFitted<NamedPathButton> (c, "path button");
    expectFitted<kvl::PathComponent> (c, "path component");
}

// The expected insets follow the larger of the stroke and three tenths of the shorter side, capped
// at 6. For 10 x 40 that is max(1.25, 3) = 3, leaving 4 x 34: the square becomes 4 wide and sits
// at y = 3 + (34 - 4) / 2 = 18. For 45 x 20 the stroke of 8 is capped to 6, leaving 33 x 8, hence
// x = 6 + 12.5 = 18.5.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    PathFitting,
    ::testing::Values (FitCase { "LinkButtonCappedAtSix", 45, 45, 1.25f, 6.0f, { 6, 6, 33, 33 } },
                       FitCase { "NarrowTakesThreeTenths", 10, 40, 1.25f, 3.0f, { 3, 18, 4, 4 } },
                       FitCase { "TinyTakesTheStroke", 2, 2, 1.25f, 1.25f, { 0, 0, 10, 10 } }, // no room: untouched
                       FitCase { "ThickStrokeStillCappedAtSix", 45, 20, 8.0f, 6.0f, { 18.5f, 6, 8, 8 } },
                       FitCase { "StrokeWinsOverThreeTenths", 5, 5, 2.0f, 2.0f, { 2, 2, 1, 1 } }));

TEST (PathButton, NewPathOnALaidOutButtonIsDrawnUnscaledUntilTheNextResize)
{
    NamedPathButton button;
    button.setBounds (0, 0, 45, 45);
    button.setPath (tenPixelSquare());
    EXPECT_EQ (button.getPath().getBounds(), juce::Rectangle<float> (0, 0, 10, 10));

    // One pixel taller, because setting the same size again would not count as a resize. The inset
    // of 6 leaves 33 x 34, so the square takes 33 and half of the spare pixel goes above it: y =
    // 6.5.
    button.setBounds (0, 0, 45, 46);
    EXPECT_EQ (button.getPath().getBounds(), juce::Rectangle<float> (6, 6.5f, 33, 33));
}

//==============================================================================
// A 45 x 45 button whose path, set after layout so that it stays unscaled, is a horizontal
// bar 10 pixels thick on y = 20: rows 15 to 24, and rows 14 to 25 at 1.2 times the stroke.
enum class Kind
{
    plain,
    power
};

// Stands for the two flags paintButton takes: down alone is a press with the pointer elsewhere,
// overAndDown sets both.
enum class Pointer
{
    away,
    over,
    down,
    overAndDown
};

struct PaintCase
{
    const char* name;
    Kind kind;
    bool on;
    Pointer pointer;
    bool enabled;
    // ARGB value for the highlight colour. Zero alpha means no highlight whatever the other bits
    // hold, which the 0x00ffffff case covers.
    juce::uint32 hostHighlight;
    float scale;
    // Given before blending, so it may be translucent; the test passes it through onBackground
    // before comparing.
    juce::Colour expectedPath;
    bool thicker;
    juce::Colour expectedEdge; // on the left edge, where outline and highlight ring lie
};

void PrintTo (const PaintCase& c, std::ostream* os) { *os << c.name; }

class PathButtonPaint : public ::testing::TestWithParam<PaintCase>
{
protected:
    // A fixture member is built before the test body and destroyed after it, so it outlives the
    // button created there.
    kvl::MyLookAndFeel lookAndFeel;
};

std::unique_ptr<kvl::PathButton> makeButton (Kind kind)
{
    if (kind == Kind::power)
        return std::make_unique<kvl::OnOffPathButton>();
    return std::make_unique<NamedPathButton>();
}

// Paints into an image and probes three pixels: one inside the bar, one in the row that only the
// thicker stroke reaches, and one on the left edge.
TEST_P (PathButtonPaint, PathAndEdgeTakeTheStatesColours)
{
    const auto& c = GetParam();
    auto button = makeButton (c.kind);
    // The bounds have to come before the path: a later resize would fit the bar to the button and
    // move it away from the probed rows.
    button->setBounds (0, 0, 45, 45);
    juce::Path bar;
    // The bar starts at x = 8, so its stroke cannot reach the edge probe at x = 0 even though that
    // probe's row crosses the bar's height.
    bar.startNewSubPath (8.0f, 20.0f);
    bar.lineTo (37.0f, 20.0f);
    button->setPath (bar);
    button->setStrokeType (juce::PathStrokeType (10.0f));
    button->setToggleState (c.on, juce::dontSendNotification);
    button->setEnabled (c.enabled);
    button->setColour (kvl::MyColourIds::hostHighlightColourId, juce::Colour (c.hostHighlight));

    const bool over = c.pointer == Pointer::over || c.pointer == Pointer::overAndDown;
    const bool down = c.pointer == Pointer::down || c.pointer == Pointer::overAndDown;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (45 * c.scale), juce::roundToInt (45 * c.scale), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        // Called directly with the flags, so each state is painted without mouse events or a
        // running message loop.
        button->paintButton (g, over, down);
    }

    // Takes positions in button coordinates and truncates to a pixel index. The halves aim at
    // pixel centres: y = 25.5 is row 25 at scale 1 and row 51 at scale 2, where the thicker stroke
    // covers rows 28 to 51 and the normal one stops at 49.
    const auto at = [&c] (float x, float y) { return juce::Point<int> ((int) (x * c.scale), (int) (y * c.scale)); };
    const auto centre = at (22.5f, 20.5f);
    const auto thickRow = at (22.5f, 25.5f);
    const auto edge = at (0.5f, 22.5f);

    EXPECT_TRUE (pixelIs (image, centre.x, centre.y, onBackground (c.expectedPath)));
    EXPECT_TRUE (pixelIs (image, thickRow.x, thickRow.y, c.thicker ? onBackground (c.expectedPath) : juce::Colours::black));
    EXPECT_TRUE (pixelIs (image, edge.x, edge.y, onBackground (c.expectedEdge)));
}

const juce::Colour pathOff { 0xccd4d4d4 };
const juce::Colour outlineOff { 0xccd4d4d4 };
const juce::Colour green { 0xff79e58d };
const juce::Colour red { 0xffe5798c };
const juce::Colour pressOverlay { 0x1a000000 };
const juce::Colour hoverOverlay { 0x4cffffff };
// On the black fill this leaves black, so an expected edge of none means nothing was drawn there.
const juce::Colour none { 0x00000000 };
const juce::Colour highlight { 0xff2060ff };

// Where both flags are set, only the press overlay is expected, not the two stacked. Disabling
// halves the alpha already present: 0xcc becomes 0x66, so the grey 0xd4 comes out at about 85 on
// black.
INSTANTIATE_TEST_SUITE_P (
    States,
    PathButtonPaint,
    ::testing::Values (
        PaintCase { "Off", Kind::plain, false, Pointer::away, true, 0, 1.0f, pathOff, false, outlineOff },
        PaintCase { "On", Kind::plain, true, Pointer::away, true, 0, 1.0f, green, false, green },
        PaintCase { "Hovered", Kind::plain, false, Pointer::over, true, 0, 1.0f, pathOff.overlaidWith (hoverOverlay), true, outlineOff.overlaidWith (hoverOverlay) },
        PaintCase { "Pressed", Kind::plain, false, Pointer::down, true, 0, 1.0f, pathOff.overlaidWith (pressOverlay), true, outlineOff.overlaidWith (pressOverlay) },
        PaintCase { "PressedWinsOverHovered", Kind::plain, true, Pointer::overAndDown, true, 0, 1.0f, green.overlaidWith (pressOverlay), true, green.overlaidWith (pressOverlay) },
        PaintCase { "DisabledAtHalfAlpha", Kind::plain, false, Pointer::away, false, 0, 1.0f, pathOff.withMultipliedAlpha (0.5f), false, outlineOff.withMultipliedAlpha (0.5f) },
        PaintCase { "HostHighlighted", Kind::plain, false, Pointer::away, true, highlight.getARGB(), 1.0f, pathOff, false, highlight },
        PaintCase { "TransparentHighlightIsNone", Kind::plain, false, Pointer::away, true, 0x00ffffff, 1.0f, pathOff, false, outlineOff },
        PaintCase { "OffAtTwiceTheScale", Kind::plain, false, Pointer::away, true, 0, 2.0f, pathOff, false, outlineOff },
        PaintCase { "HoveredAtTwiceTheScale", Kind::plain, false, Pointer::over, true, 0, 2.0f, pathOff.overlaidWith (hoverOverlay), true, outlineOff.overlaidWith (hoverOverlay) },
        PaintCase { "PowerOffIsGreenWithoutOutline", Kind::power, false, Pointer::away, true, 0, 1.0f, green, false, none },
        PaintCase { "PowerOnIsRedWithoutOutline", Kind::power, true, Pointer::away, true, 0, 1.0f, red, false, none },
        PaintCase { "PowerHoveredHasNoOutlineEither", Kind::power, true, Pointer::over, true, 0, 1.0f, red.overlaidWith (hoverOverlay), true, none }));

// No path is set here; the button brings its own. At 30 x 30 the inset is 6, leaving 18 x 18: the
// icon must stay inside that area and its longer side must fill it.
TEST (OnOffPathButton, AClickTogglesItAndItsIconFitsTheButton)
{
    kvl::MyLookAndFeel lookAndFeel;
    kvl::OnOffPathButton button;
    button.setBounds (0, 0, 30, 30);
    const auto icon = button.getPath().getBounds();
    EXPECT_TRUE (juce::Rectangle<float> (6, 6, 18, 18).expanded (1.0e-3f).contains (icon)) << icon.toString();
    EXPECT_NEAR (juce::jmax (icon.getWidth(), icon.getHeight()), 18.0f, 1.0e-3f);

    button.triggerClick();
    // triggerClick only posts a message, so the toggle state changes once the message loop has
    // run.
    testing_support::runMessageLoop (20);
    EXPECT_TRUE (button.getToggleState());
    button.triggerClick();
    testing_support::runMessageLoop (20);
    EXPECT_FALSE (button.getToggleState());
}

TEST (PathButton, BackgroundFollowsTheToggleState)
{
    kvl::MyLookAndFeel lookAndFeel;
    NamedPathButton button;
    button.setBounds (0, 0, 45, 45);
    // Greys, which the look and feel's saturation change leaves alone.
    button.setColour (kvl::PathButton::backgroundOffColourId, juce::Colour (0xff404040));
    button.setColour (kvl::PathButton::backgroundOnColourId, juce::Colour (0xffa0a0a0));

    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = renderOver (button);
        // This button has no path set, so its centre shows the plain background.
        EXPECT_TRUE (pixelIs (image, 22, 22, juce::Colour (on ? 0xffa0a0a0 : 0xff404040))) << "on " << on;
    }
}

TEST (PathComponent, StrokesInItsColourAndIsNotDimmedWhenDisabled)
{
    kvl::MyLookAndFeel lookAndFeel;
    for (const bool enabled : { true, false })
    {
        kvl::PathComponent component;
        component.setBounds (0, 0, 45, 45);
        juce::Path bar;
        bar.startNewSubPath (8.0f, 20.0f);
        bar.lineTo (37.0f, 20.0f);
        component.setPath (bar);
        component.setStrokeType (juce::PathStrokeType (6.0f));
        component.setEnabled (enabled);

        const auto image = renderOver (component);
        // A stroke of 6 around y = 20 covers rows 17 to 22, so row 20 is inside it and row 30 is
        // clear. Both passes expect the same colour, unlike the buttons, which go to half alpha.
        EXPECT_TRUE (pixelIs (image, 22, 20, onBackground (kvl::MyColours::text))) << "enabled " << enabled;
        EXPECT_TRUE (pixelIs (image, 22, 30, juce::Colours::black));
    }
}

//==============================================================================
TEST (TextOnlyButton, DrawsItsTextAndNoBackgroundOrOutline)
{
    kvl::MyLookAndFeel lookAndFeel;
    kvl::TextOnlyButton button;
    button.setButtonText ("Drellin");
    // Red for both background and outline makes either one detectable if it is painted, since the
    // text is not expected to be red.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setColour (kvl::MyColourIds::Button::outlineOffColourId, juce::Colours::red);
    button.setBounds (0, 0, 80, 30);

    for (const auto& [over, down] : { std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
    {
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            button.paintButton (g, over, down);
        }

        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The margin of 40 lets neutral antialiased text through. The assertion leaves the
                // test at the first red pixel instead of reporting up to 2400 of them.
                ASSERT_FALSE (p.getRed() > p.getGreen() + 40) << "red background or outline at " << x << ", " << y;
                lit += p.getBrightness() > 0.4f ? 1 : 0;
            }
        EXPECT_GT (lit, 20) << "the text is drawn";
        // Near the left edge and clear of the text; it also catches a hover or press fill that is
        // not red.
        EXPECT_TRUE (pixelIs (image, 1, 15, juce::Colours::black));
    }
}

//==============================================================================
struct LineLabelCase
{
    const char* name;
    int width;
    juce::String text;
    bool enabled;
    bool expectLines;
};

void PrintTo (const LineLabelCase& c, std::ostream* os) { *os << c.name; }

class LineLabelPaint : public ::testing::TestWithParam<LineLabelCase>
{
protected:
    kvl::MyLookAndFeel lookAndFeel;
};

TEST_P (LineLabelPaint, DrawsOnePixelLinesBesideTheText)
{
    const auto& c = GetParam();
    const juce::Colour textColour { 0xff20c0ff };
    kvl::LineLabel label;
    label.setText (c.text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, textColour);
    label.setEnabled (c.enabled);
    label.setBounds (0, 0, c.width, 21);

    const auto image = renderOver (label);
    const int cy = 10;
    // The gap is the text with a space on either side, so empty text still leaves two spaces open
    // around the centre.
    const int half = label.getFont().getStringWidth (" " + c.text + " ") / 2;
    const int cx = c.width / 2;
    const auto lineColour = onBackground (textColour.withMultipliedAlpha (c.enabled ? 1.0f : 0.5f));

    // Probes near both outer ends and just outside the gap. The extra pixel or two beside the gap
    // absorbs the rounding of the halved text width.
    for (const int x : { 2, cx - half - 2, cx + half + 1, c.width - 3 })
    {
        // Text wider than the label pushes the inner probes outside the image: at width 30, a half
        // of 15 or more gives x of -2 or less and 31 or more. The outer probes at 2 and 27 remain.
        if (x < 0 || x >= c.width)
            continue;

        EXPECT_TRUE (pixelIs (image, x, cy, c.expectLines ? lineColour : juce::Colours::black)) << "x " << x;
        EXPECT_TRUE (pixelIs (image, x, cy - 1, juce::Colours::black)) << "one pixel thick, x " << x;
        EXPECT_TRUE (pixelIs (image, x, cy + 1, juce::Colours::black)) << "one pixel thick, x " << x;
    }

    if (c.text.isEmpty())
    {
        EXPECT_TRUE (pixelIs (image, cx, cy, juce::Colours::black)) << "a gap of two spaces";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    LineLabelPaint,
    ::testing::Values (LineLabelCase { "LinesOnBothSides", 200, "SCALE", true, true },
                       LineLabelCase { "EmptyTextLeavesTwoSpaces", 200, "", true, true },
                       LineLabelCase { "DisabledAtHalfAlpha", 200, "SCALE", false, true },
                       // Dots sit on the baseline, clear of the middle row.
                       LineLabelCase { "TextWiderThanTheLabelDrawsNoLines", 30, "..............", true, false }));
} // namespace
