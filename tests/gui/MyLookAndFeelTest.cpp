// The look and feel: its scheme and colour defaults, the embedded typeface for every request,
// the metrics and geometry of its drawing, and the pixels where geometry alone would not show
// a fault (host-highlight rings, disabled alpha, overlays that must change nothing).

#include "GuiTestSupport.h"

#include "kvl/gui/MyLookAndFeel.h"

#include <FontData.h>

#include <gtest/gtest.h>

namespace
{
using gui_testing::render;

class MyLookAndFeelTest : public ::testing::Test
{
protected:
    // Made anew for each test. Constructing it also makes it the default, so components created in
    // a test use it without being told, and they are destroyed before it.
    kvl::MyLookAndFeel lookAndFeel;
};

TEST_F (MyLookAndFeelTest, InstallsItselfAsTheDefault)
{
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);
    // The button has no parent and no look and feel of its own, so it falls back to the default.
    juce::TextButton button;
    EXPECT_EQ (&button.getLookAndFeel(), &lookAndFeel);
}

TEST_F (MyLookAndFeelTest, ColourSchemeComesFromThePalette)
{
    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    // The scheme is checked apart from the colour identifiers below, since the framework derives
    // many widget colours from these entries.
    const struct
    {
        UI entry;
        juce::uint32 argb;
    } cases[] = {
        { UI::windowBackground, 0xff111111 }, { UI::widgetBackground, 0xff242424 },
        { UI::menuBackground, 0xffb6b6b6 },   { UI::outline, 0xff6e6e6e },
        { UI::defaultText, 0xccffffff },      { UI::defaultFill, 0xffcfcfcf },
        { UI::highlightedText, 0xffffffff },  { UI::highlightedFill, 0xff939393 },
        { UI::menuText, 0xff000000 },
    };
    auto& scheme = lookAndFeel.getCurrentColourScheme();
    for (const auto& c : cases)
        EXPECT_EQ (scheme.getUIColour (c.entry).getARGB(), c.argb) << "scheme entry " << (int) c.entry;
}

TEST_F (MyLookAndFeelTest, SetsEveryColourDefault)
{
    using namespace kvl::MyColourIds;
    // The alphas give the strength of the overlays: 0x4c is 76 of 255, about 30 percent white for
    // hover, and 0x1a is 26 of 255, about 10 percent black for pressed. The two fill overlays are
    // fully transparent.
    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { hostHighlightColourId, 0x00000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::rotarySliderFillColourId, 0xffcfcfcf },
        { juce::Slider::rotarySliderOutlineColourId, 0xff6e6e6e },
        { juce::TextButton::buttonColourId, 0x00000000 },
        { juce::TextButton::buttonOnColourId, 0x00000000 },
        { juce::TextButton::textColourOffId, 0xccd4d4d4 },
        { juce::TextButton::textColourOnId, 0xff79e58d },
        { Button::outlineOnColourId, 0xff79e58d },
        { Button::outlineOffColourId, 0xccd4d4d4 },
        { Button::downOverlayColourId, 0x1a000000 },
        { Button::overOverlayColourId, 0x4cffffff },
        { Button::outlineDownOverlayColourId, 0x1a000000 },
        { Button::outlineOverOverlayColourId, 0x4cffffff },
        { Button::fillDownOverlayColourId, 0x00000000 },
        { Button::fillOverOverlayColourId, 0x00000000 },
        { juce::ComboBox::backgroundColourId, 0x00000000 },
        { PathButton::backgroundOffColourId, 0x00000000 },
        { PathButton::backgroundOnColourId, 0x00000000 },
        { PathButton::pathOffColourId, 0xccd4d4d4 },
        { PathButton::pathOnColourId, 0xff79e58d },
        { PathComponent::pathColourId, 0xccffffff },
        { LinearBarMeter::meterOutlineColourId, 0x00000000 },
        { LinearBarMeter::meterBackgroundColourId, 0xff242424 },
        { LinearBarMeter::meterFillColourId, 0xff6dd080 },
        { LinearBarMeter::meterFillBelowReferenceColourId, 0xffd06d7f },
        // Left as the framework derives them from the scheme:
        { juce::ResizableWindow::backgroundColourId, 0xff111111 },
        { juce::Slider::textBoxTextColourId, 0xccffffff },
        { juce::PopupMenu::backgroundColourId, 0xffb6b6b6 },
    };
    for (const auto& c : cases)
    {
        // Fatal, so that a missing identifier is reported as such and the lookup below is not
        // reached for a colour that was never set.
        ASSERT_TRUE (lookAndFeel.isColourSpecified (c.id)) << std::hex << c.id;
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << "identifier 0x" << std::hex << c.id;
    }
}

TEST_F (MyLookAndFeelTest, ServesTheEmbeddedBookFaceForEveryRequest)
{
    // Debian's DejaVuSans.ttf, 759,720 bytes; the generator's array holds two zero bytes more,
    // which are not handed to the framework.
    ASSERT_EQ (FontData::DejaVuSans_ttfSize, 759720);
    const auto* bytes = reinterpret_cast<const unsigned char*> (FontData::DejaVuSans_ttf);
    EXPECT_EQ (juce::String::toHexString (bytes, 4, 0), "00010000");
    EXPECT_EQ (bytes[FontData::DejaVuSans_ttfSize], 0x00);
    EXPECT_EQ (bytes[FontData::DejaVuSans_ttfSize + 1], 0x00);

    // The requests differ in family, style and height, and each one must still end at the same
    // face.
    const juce::Font requests[] = {
        juce::Font (14.0f),
        juce::Font ("Some Other Family", 20.0f, juce::Font::bold),
        juce::Font (juce::Font::getDefaultMonospacedFontName(), 9.0f, juce::Font::italic),
        juce::Font (juce::Font::getDefaultSansSerifFontName(), 30.0f, juce::Font::bold | juce::Font::italic),
    };
    // Keeps the previous typeface alive while the next is made. If it were released, a new object
    // could get the same address and the comparison would take it for the old one. It starts as
    // null, so the first round passes.
    juce::Typeface::Ptr previous;
    for (const auto& font : requests)
    {
        const auto typeface = lookAndFeel.getTypefaceForFont (font);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "DejaVu Sans") << font.toString();
        EXPECT_EQ (typeface->getStyle(), "Book") << font.toString();
        EXPECT_NE (typeface, previous) << "each request makes a new typeface";
        previous = typeface;
    }

    // Bold and italic draw the very same glyphs as the plain face.
    const auto glyphOutline = [] (const juce::Font& font) {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        const auto typeface = font.getTypefacePtr();
        typeface->getGlyphPositions ("R", glyphs, offsets);
        juce::Path path;
        typeface->getOutlineForGlyph (glyphs.getFirst(), path);
        return path.toString();
    };
    EXPECT_EQ (glyphOutline (juce::Font (14.0f, juce::Font::bold)), glyphOutline (juce::Font (14.0f)));
    EXPECT_EQ (glyphOutline (juce::Font (14.0f, juce::Font::italic)), glyphOutline (juce::Font (14.0f)));
    EXPECT_EQ (juce::Font (14.0f, juce::Font::bold).getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ (lookAndFeel.getEmbeddedFont().getHeight(), 14.0f);
}

TEST_F (MyLookAndFeelTest, ButtonTextAreas)
{
    // The numbers for the 80 x 30 button: 4 off the top and bottom leave 22, and 3 off each side
    // leave 74. A connected side has an indent of 1 in place of 3, so one connected side gives 76
    // and two give 78.
    const struct
    {
        int width, height, connectedEdges;
        juce::Rectangle<int> area;
    } cases[] = {
        { 80, 30, 0, { 3, 4, 74, 22 } },
        { 80, 30, juce::Button::ConnectedOnLeft, { 1, 4, 76, 22 } },
        { 80, 30, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, { 1, 4, 78, 22 } },
        { 80, 10, 0, { 1, 3, 78, 4 } },  // yIndent = 3, cornerSize = 5
        { 4, 4, 0, { 2, 1, 0, 2 } },     // narrower than its two indents: no text
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("text");
        button.setSize (c.width, c.height);
        button.setConnectedEdges (c.connectedEdges);
        EXPECT_EQ (kvl::MyLookAndFeel::getButtonTextArea (button), c.area) << c.width << " x " << c.height;
    }
}

TEST_F (MyLookAndFeelTest, FontsAndMetrics)
{
    juce::TextButton button;
    // 18 is 0.6 times the button height of 30.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 30).getHeight(), 18.0f);
    EXPECT_FALSE (lookAndFeel.getTextButtonFont (button, 30).isBold());
    EXPECT_EQ (lookAndFeel.getAlertWindowButtonHeight(), 30);

    // The font is 0.85 times the box height, at most 15: 17 gives 14.45, while 18 would give 15.3
    // and is held at 15.
    const struct
    {
        int boxHeight;
        float fontHeight;
    } comboCases[] = { { 10, 8.5f }, { 17, 14.45f }, { 18, 15.0f }, { 40, 15.0f } };
    for (const auto& c : comboCases)
    {
        juce::ComboBox box;
        box.setSize (120, c.boxHeight);
        EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), c.fontHeight) << c.boxHeight;

        juce::Label label;
        lookAndFeel.positionComboBoxText (box, label);
        // The text begins 1 px inside the box and is narrower by the box height: an 18 px high box
        // of 120 gives 102 x 16.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 120 - c.boxHeight, c.boxHeight - 2));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
    }

    // Half the slider's size across its direction, at most 18. A vertical slider 30 wide gives 15,
    // and 37 wide gives 18. The horizontal one of 20 x 265 goes by its height and reaches the
    // limit, although it is only 20 wide.
    const struct
    {
        juce::Slider::SliderStyle style;
        int width, height, thumb;
    } thumbCases[] = {
        { juce::Slider::LinearVertical, 72, 265, 18 },
        { juce::Slider::LinearVertical, 30, 265, 15 },
        { juce::Slider::LinearVertical, 37, 265, 18 },
        { juce::Slider::LinearVertical, 8, 100, 4 },
        { juce::Slider::LinearHorizontal, 265, 30, 15 },
        { juce::Slider::LinearHorizontal, 20, 265, 18 },
    };
    for (const auto& c : thumbCases)
    {
        // Without a text box the whole component is left to the slider, so the sizes in the table
        // are the ones that count.
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.thumb) << c.width << " x " << c.height;
    }

    juce::Slider box (juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow);
    // The look and feel returns a new label that belongs to the caller, so it is taken into a
    // unique_ptr.
    std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (box));
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.5f);
}

TEST_F (MyLookAndFeelTest, ThumbShadowIsClippedToTheTrack)
{
    // Across the track the clip is exactly as wide as the track: 72 less 33 on both sides leaves
    // 6, 8 less 3 on both sides leaves 2, and 30 less 12 on both sides leaves 6. Along it the clip
    // reaches half a track width past each end. The shadow radius is 3.5 track widths, so 6 gives
    // 21.
    const struct
    {
        juce::Slider::SliderStyle style;
        int width, height;
        float trackWidth;
        int shadowRadius;
        // The order is top, left, bottom, right, so the negative pair stands first and third for
        // vertical sliders and second and fourth for horizontal ones.
        juce::BorderSize<int> shrink; // of the slider bounds: negative lengthens
    } cases[] = {
        { juce::Slider::LinearVertical, 72, 265, 6.0f, 21, { -3, 33, -3, 33 } },
        { juce::Slider::LinearVertical, 8, 100, 2.0f, 7, { -1, 3, -1, 3 } },
        { juce::Slider::LinearHorizontal, 265, 30, 6.0f, 21, { 12, -3, 12, -3 } },
    };
    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        const auto horizontal = slider.isHorizontal();
        const auto trackWidth = kvl::MyLookAndFeel::getTrackWidth (horizontal, (float) c.width, (float) c.height);
        EXPECT_FLOAT_EQ (trackWidth, c.trackWidth);
        EXPECT_EQ (kvl::MyLookAndFeel::getThumbShadowRadius (trackWidth), c.shadowRadius);

        const auto bounds = lookAndFeel.getSliderLayout (slider).sliderBounds;
        EXPECT_EQ (kvl::MyLookAndFeel::getThumbShadowArea (bounds, horizontal, c.width, c.height, trackWidth),
                   c.shrink.subtractedFrom (bounds))
            << c.width << " x " << c.height;
    }
}

// --- pixels -------------------------------------------------------------------------------

juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

TEST_F (MyLookAndFeelTest, HostHighlightRingOnlyWhenTheAlphaIsNotZero)
{
    const juce::Colour ringColour (0xffff0000);
    // Only the alpha decides: 0x00ffffff counts as no highlight though its channels are white,
    // while 0x01000000 counts although it is all but invisible.
    const struct
    {
        juce::uint32 highlight;
        bool visible;
    } cases[] = { { 0x00000000, false }, { 0x00ffffff, false }, { 0x01000000, true }, { 0xffff0000, true } };
    for (const auto& c : cases)
    {
        juce::Component component;
        component.setColour (kvl::MyColourIds::hostHighlightColourId, juce::Colour (c.highlight));
        EXPECT_EQ (kvl::MyLookAndFeel::findHostHighlight (component).has_value(), c.visible) << std::hex << c.highlight;
    }

    // A button: ring along the edges; a transparent highlight leaves every pixel alone.
    juce::TextButton button ("B");
    button.setSize (80, 30);
    // The reference rendering, taken before a highlight colour is set on the button.
    const auto plain = render (button);
    button.setColour (kvl::MyColourIds::hostHighlightColourId, juce::Colour (0x00ffffff));
    const auto transparent = render (button);
    // All 2400 pixels are compared. The assertion is fatal, so one difference ends the test with
    // its position and does not fill the log.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (pixel (transparent, x, y), pixel (plain, x, y)) << x << ", " << y;
    button.setColour (kvl::MyColourIds::hostHighlightColourId, ringColour);
    const auto ringed = render (button);
    // One point each at the left, top and right edge, away from the corners where the ring is
    // curved.
    EXPECT_EQ (pixel (ringed, 1, 15), ringColour);
    EXPECT_EQ (pixel (ringed, 40, 1), ringColour);
    EXPECT_EQ (pixel (ringed, 78, 15), ringColour);
    // The same point without a highlight, so the ring's colour cannot have been there already.
    EXPECT_NE (pixel (plain, 1, 15), ringColour);

    // A vertical slider: a ring on the thumb (thumb of 18 around the value's position).
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    // Half of the range puts the thumb in the middle, with room around it for the whole ring.
    slider.setValue (0.5);
    slider.setSize (72, 200);
    slider.setColour (kvl::MyColourIds::hostHighlightColourId, ringColour);
    // The ring's line runs 8 px from the thumb's centre (36, cy), 3 px wide: pick the pixels
    // whose centres lie on it.
    const auto cy = (float) slider.getPositionOfValue (0.5);
    const auto ringedSlider = render (slider);
    const auto cyPixel = (int) std::floor (cy);
    EXPECT_EQ (pixel (ringedSlider, 36, (int) std::floor (cy - 8.0f)), ringColour);
    EXPECT_EQ (pixel (ringedSlider, 36, (int) std::floor (cy + 8.0f)), ringColour);
    // The line on the left is centred on x = 28 and covers 26.5 to 29.5, and pixel 27 has its
    // centre at 27.5. On the right it covers 42.5 to 45.5, and pixel 44 has its centre at 44.5.
    EXPECT_EQ (pixel (ringedSlider, 27, cyPixel), ringColour);
    EXPECT_EQ (pixel (ringedSlider, 44, cyPixel), ringColour);
    // The ring is an outline only, so the middle still shows the thumb's own colour.
    EXPECT_EQ (pixel (ringedSlider, 36, cyPixel), slider.findColour (juce::Slider::thumbColourId));

    // A rotary slider too small for its disc draws nothing at all, ring included.
    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    rotary.setSize (7, 40);
    rotary.setColour (kvl::MyColourIds::hostHighlightColourId, ringColour);
    const auto tiny = render (rotary);
    // The size is taken from the image, and every pixel must have stayed fully transparent.
    for (int y = 0; y < tiny.getHeight(); ++y)
        for (int x = 0; x < tiny.getWidth(); ++x)
            ASSERT_EQ (pixel (tiny, x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (MyLookAndFeelTest, ButtonStatesOverlaysAndDisabledAlpha)
{
    juce::TextButton button;
    button.setSize (60, 30);
    // The default fill is transparent, so an opaque one is set to give the overlays something to
    // change.
    button.setColour (juce::TextButton::buttonColourId, kvl::MyColours::green);
    // Both helpers draw the button anew on each call, so they show the state set just before. The
    // edge point lies on the top outline at half the width, far from the rounded corners.
    const auto centre = [&] { return pixel (render (button), 30, 15); };
    const auto edge = [&] { return pixel (render (button), 30, 0); };

    const auto normal = centre();
    const auto normalEdge = edge();
    // The full alpha here is the base for the halved alpha at the end.
    EXPECT_EQ (normal.getAlpha(), 255);

    // The fill overlays default to transparent: hover and press leave the fill exactly as it is
    // (the framework's own blend would move it by one step per channel).
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (centre(), normal);
    EXPECT_NE (edge(), normalEdge) << "the outline takes the hover overlay";
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (centre(), normal);

    // A visible fill overlay shows, and pressed wins over hovered.
    button.setColour (kvl::MyColourIds::Button::fillOverOverlayColourId, juce::Colours::white);
    button.setColour (kvl::MyColourIds::Button::fillDownOverlayColourId, juce::Colours::black);
    // The button is still pressed. Both overlays are opaque and both are set, so black shows that
    // only the pressed one is used.
    EXPECT_EQ (centre(), juce::Colours::black);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (centre(), juce::Colours::white);
    button.setState (juce::Button::buttonNormal);

    // Disabled: half alpha for the fill.
    button.setEnabled (false);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR (centre().getAlpha(), 128, 1);
}

TEST_F (MyLookAndFeelTest, ConnectedEdgesSquareTheirCorners)
{
    juce::TextButton button;
    button.setSize (60, 30);
    // An opaque fill makes the corner pixel tell the shape: covered when the corner is square,
    // empty when it is rounded off.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    EXPECT_EQ (pixel (render (button), 0, 0).getAlpha(), 0) << "rounded corner";
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    const auto image = render (button);
    EXPECT_GT (pixel (image, 0, 0).getAlpha(), 200) << "square where connected";
    // Column 59 is the last of 60. Only the left side is connected, so the right corner has to
    // stay as it was.
    EXPECT_EQ (pixel (image, 59, 0).getAlpha(), 0) << "still rounded at the right";
}

TEST_F (MyLookAndFeelTest, ThumbShadowStaysInsideTheTrack)
{
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setSize (72, 200);
    // Background and filled part of the track get the same white, so anything darker on the track
    // can only be the shadow.
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::white);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
    // The value is the middle of the range, so the thumb's centre is the centre of the slider's
    // bounds.
    const auto thumbY = (int) lookAndFeel.getSliderLayout (slider).sliderBounds.getCentreY();
    const auto image = render (slider);

    // Beside the track, within the shadow's radius of the thumb: untouched.
    for (int y = thumbY - 20; y <= thumbY + 20; ++y)
        for (int x : { 20, 25, 30, 42, 47 })
        {
            // Leaves out the thumb itself, which covers pixels beside the track as well: x = 42 is
            // 6 px from the centre line and is tested only where the row is more than 8 px away
            // from the thumb's centre.
            if (juce::Point<int> (x, y).getDistanceFrom ({ 36, thumbY }) > 10)
            {
                // The track is 6 px wide around x = 36, so it ends at 33 and 39 and all the
                // sampled columns lie beside it. Most of these points are within the shadow's
                // radius of 21 and would be tinted if it were not clipped.
                ASSERT_EQ (pixel (image, x, y).getAlpha(), 0) << x << ", " << y;
            }
        }

    // On the track next to the thumb: darkened; far from it: the plain track.
    EXPECT_LT (pixel (image, 36, thumbY + 12).getBrightness(), 0.9f);
    // 60 px is well beyond the shadow's radius of 21, whereas the 12 px above lie outside the
    // thumb and inside that radius.
    EXPECT_EQ (pixel (image, 36, thumbY + 60), juce::Colours::white);
}
} // namespace
