/*
 * Draws buttons, combo boxes, labels, sliders and the corner resizer in the kit's palette, with
 * one embedded typeface. Construction hands a colour scheme to the V4 base, makes the instance the
 * framework's default and registers the kit's own colour identifiers. The drawing methods mostly
 * read their colours back through the component, so a colour set on a single control overrides the
 * one registered here. Buttons and sliders also look up the host highlight and lay it over their
 * finished shape. The small geometry helpers feed the drawing methods, so changing one moves what
 * is drawn from it.
 */
#include "kvl/gui/MyLookAndFeel.h"

#include <FontData.h>

namespace kvl
{
namespace
{
juce::LookAndFeel_V4::ColourScheme makeColourScheme()
{
    // The scheme is filled by position, in the order of the framework's own list of interface
    // colours: swapping two lines compiles but recolours widgets.
    return { MyColours::background,                      // windowBackground
             MyColours::widgetBackground,                // widgetBackground
             juce::Colours::white.darker (0.4f),         // menuBackground
             MyColours::grey,                            // outline
             MyColours::text,                            // defaultText
             MyColours::fill,                            // defaultFill
             juce::Colours::white,                       // highlightedText
             MyColours::fill.darker (0.4f),              // highlightedFill
             juce::Colours::black };                     // menuText
}

void drawHighlightRing (juce::Graphics& g, juce::Colour highlight, juce::Rectangle<float> ring,
                        float cornerSize, float thickness)
{
    g.setColour (highlight);
    g.drawRoundedRectangle (ring, cornerSize, thickness);
}

// A rectangle moved in by one pixel on every side, no size below 0.
juce::Rectangle<float> insetForRing (juce::Rectangle<float> r)
{
    // A 2 pixel stroke is centred on its path, so moving the path in by 1 puts the stroke's outer
    // edge on the original edge. A width of 1.5 would come to -0.5 and is held at 0.
    return { r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
             juce::jmax (r.getHeight() - 2.0f, 0.0f) };
}
} // namespace

MyLookAndFeel::MyLookAndFeel() : juce::LookAndFeel_V4 (makeColourScheme())
{
    // From here on, components with no look and feel of their own or from a parent draw with this
    // instance.
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    setDefaultSansSerifTypeface (getEmbeddedFont().getTypefacePtr());

    using Button = MyColourIds::Button;
    using PathButton = MyColourIds::PathButton;
    using Meter = MyColourIds::LinearBarMeter;
    // Alpha 0 serves as "nothing here": overlaid returns its base unchanged for it, and
    // findHostHighlight reports no highlight.
    const auto transparent = juce::Colour (0x00000000);
    // The darkening divides each channel by 1.2 and keeps the alpha, so 0xccffffff becomes
    // 0xccd4d4d4.
    const auto offText = MyColours::text.darker (0.2f);
    const auto downOverlay = juce::Colours::black.withAlpha (0.1f);
    const auto overOverlay = juce::Colours::white.withAlpha (0.3f);

    // This default is needed: for an identifier registered nowhere the framework falls back to
    // opaque black, which would count as a visible highlight on controls the host has not marked.
    setColour (MyColourIds::hostHighlightColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::rotarySliderFillColourId, MyColours::fill);
    setColour (juce::Slider::rotarySliderOutlineColourId, MyColours::grey);
    setColour (juce::TextButton::buttonColourId, transparent);
    setColour (juce::TextButton::buttonOnColourId, transparent);
    setColour (juce::TextButton::textColourOffId, offText);
    setColour (juce::TextButton::textColourOnId, MyColours::green);
    setColour (Button::outlineOnColourId, MyColours::green);
    setColour (Button::outlineOffColourId, offText);
    setColour (Button::downOverlayColourId, downOverlay);
    setColour (Button::overOverlayColourId, overOverlay);
    setColour (Button::outlineDownOverlayColourId, downOverlay);
    setColour (Button::outlineOverOverlayColourId, overOverlay);
    // With both fill overlays transparent, pressing or hovering changes a button's outline and
    // text but leaves its fill alone, unless a button sets these colours itself.
    setColour (Button::fillDownOverlayColourId, transparent);
    setColour (Button::fillOverOverlayColourId, transparent);
    setColour (juce::ComboBox::backgroundColourId, transparent);
    setColour (PathButton::backgroundOffColourId, transparent);
    setColour (PathButton::backgroundOnColourId, transparent);
    setColour (PathButton::pathOffColourId, offText);
    setColour (PathButton::pathOnColourId, MyColours::green);
    setColour (MyColourIds::PathComponent::pathColourId, MyColours::text);
    setColour (Meter::meterOutlineColourId, transparent);
    setColour (Meter::meterBackgroundColourId, MyColours::widgetBackground);
    // The palette's green is already darkened once, and this darkens it again: 0xff79e58d becomes
    // 0xff6ed080. The red below goes the same way, from 0xffe5798c to 0xffd06e7f.
    setColour (Meter::meterFillColourId, MyColours::green.darker (0.1f));
    setColour (Meter::meterFillBelowReferenceColourId, MyColours::red.darker (0.1f));
}

// The framework's default look and feel is a weak reference: it lapses with this instance.
MyLookAndFeel::~MyLookAndFeel() = default;

// Makes the typeface from the embedded bytes on each call and keeps it in the member. Typefaces
// are reference counted, so fonts handed out earlier keep theirs when the member is replaced.
juce::Font MyLookAndFeel::getEmbeddedFont()
{
    typeface = juce::Typeface::createSystemTypefaceFor (FontData::DejaVuSans_ttf,
                                                        (size_t) FontData::DejaVuSans_ttfSize);
    return juce::Font (typeface);
}

// Every request, whatever its family, style or height, gets the one embedded Book face: bold
// and italic are neither emboldened nor slanted.
juce::Typeface::Ptr MyLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return getEmbeddedFont().getTypefacePtr();
}

// The lookup asks the component and then its look and feel, but not the parents, so a highlight
// set on a slider does not spread to its text box. An empty result lets callers skip the ring
// altogether.
std::optional<juce::Colour> MyLookAndFeel::findHostHighlight (const juce::Component& component)
{
    const auto highlight = component.findColour (MyColourIds::hostHighlightColourId);
    if (! isVisibleHighlight (highlight))
        return std::nullopt;
    return highlight;
}

void MyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                          const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using Ids = MyColourIds::Button;
    // Disabled buttons keep their colours at half the alpha. The overlays are blended in
    // afterwards and are not halved.
    const auto enabledFactor = button.isEnabled() ? 1.0f : 0.5f;

    // Focus, on the button or a child of it, shows as a stronger tint. It is visible only on a
    // coloured fill: a grey has no saturation to multiply, and a transparent fill stays
    // transparent.
    auto fill = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (enabledFactor);
    auto outline = button.findColour (button.getToggleState() ? Ids::outlineOnColourId : Ids::outlineOffColourId)
                       .withMultipliedAlpha (enabledFactor);

    // The inset is half the line, so that the outline's outer edge lies on the bounds.
    auto line = 1.25f;
    // Pressed is tested before hovered because a pressed button usually has the pointer over it as
    // well; the two overlays are not stacked.
    if (shouldDrawButtonAsDown)
    {
        fill = overlaid (fill, button.findColour (Ids::fillDownOverlayColourId));
        outline = overlaid (outline, button.findColour (Ids::outlineDownOverlayColourId));
        line = 1.5f;
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        fill = overlaid (fill, button.findColour (Ids::fillOverOverlayColourId));
        outline = overlaid (outline, button.findColour (Ids::outlineOverOverlayColourId));
        line = 1.5f;
    }
    // At rest a 100 by 30 button gets an inset of 0.625 and a rectangle of 98.75 by 28.75; pressed
    // or hovered, 0.75 and 98.5 by 28.5. The thicker line therefore grows inwards and is not
    // clipped at the bounds.
    const auto inset = line * 0.5f;
    const auto bounds = button.getLocalBounds().toFloat();
    const juce::Rectangle<float> r { bounds.getX() + inset, bounds.getY() + inset,
                                     juce::jmax (bounds.getWidth() - 2.0f * inset, 0.0f),
                                     juce::jmax (bounds.getHeight() - 2.0f * inset, 0.0f) };
    constexpr auto cornerSize = 4.0f;

    if (button.getConnectedEdgeFlags() != 0)
    {
        const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
        const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
        juce::Path path;
        // A corner is rounded only when neither of the edges meeting there is joined to a
        // neighbour. A button connected on its left has square left corners and round right ones,
        // so a row of buttons reads as one shape.
        path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), cornerSize, cornerSize,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.setColour (fill);
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (line));
    }
    else
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (r, cornerSize, line);
    }

    // Drawn last, so that it covers the outline. It is measured from the full bounds and not from
    // r, which keeps its place the same whether the line is 1.25 or 1.5 wide.
    if (const auto highlight = findHostHighlight (button))
        drawHighlightRing (g, *highlight, insetForRing (bounds), cornerSize, 2.0f);
}

juce::Font MyLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size follows the height without a cap, unlike the combo box font: a height of 30 gives
    // 18.
    return juce::Font ((float) buttonHeight * 0.6f);
}

// The indents come from integer divisions. A free-standing 100 by 30 button has yIndent 4 and
// cornerSize 15, so both side indents are 3 and the area is 94 by 22 at (3, 4). If it is connected
// on the left, that indent is 15 / 8 = 1, and the text gets closer to the joined edge.
juce::Rectangle<int> MyLookAndFeel::getButtonTextArea (const juce::Button& button)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (width, height) / 2;
    // At a height of 1 yIndent rounds to 0, and the lower limit of 1 prevents a division by zero.
    const auto leftIndent = cornerSize / juce::jmax (1, button.isConnectedOnLeft() ? 2 * yIndent : yIndent);
    const auto rightIndent = cornerSize / juce::jmax (1, button.isConnectedOnRight() ? 2 * yIndent : yIndent);
    return { leftIndent, yIndent, width - leftIndent - rightIndent, height - 2 * yIndent };
}

void MyLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using Ids = MyColourIds::Button;
    g.setFont (getTextButtonFont (button, button.getHeight()));

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                              : juce::TextButton::textColourOffId)
                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    // The same precedence as in drawButtonBackground, so text and outline change state together.
    if (shouldDrawButtonAsDown)
        colour = overlaid (colour, button.findColour (Ids::downOverlayColourId));
    else if (shouldDrawButtonAsHighlighted)
        colour = overlaid (colour, button.findColour (Ids::overOverlayColourId));
    g.setColour (colour);

    const auto area = getButtonTextArea (button);
    // A tiny button can lose its whole width to the indents: 2 by 3 pixels gives 1 on each side
    // and leaves 0.
    if (area.getWidth() > 0)
        g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2);
}

int MyLookAndFeel::getAlertWindowButtonHeight() { return 30; }

void MyLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    // Inside a property panel's choice row the box gets square corners.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const auto w = (float) width, h = (float) height;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // Half a pixel of inset keeps the 1 pixel outline inside the component, where it is not
    // clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerSize, 1.0f);

    // The arrow: a triangle pointing down in the square of side h at the right end.
    const auto left = (w - h) + 0.25f * h;
    // In a 100 by 20 box left is 85, top 6.6, across 10 and drop 6.8, so the triangle runs from
    // (85, 6.6) to (95, 6.6) with its tip at (90, 13.4).
    const auto top = 0.33f * h;
    const auto across = juce::jmax (h - 2.0f * 0.25f * h, 0.0f);
    const auto drop = juce::jmax (h - 2.0f * 0.33f * h, 0.0f);
    juce::Path arrow;
    arrow.addTriangle (left, top, left + across, top, left + 0.5f * across, top + drop);
    // withAlpha replaces the colour's own alpha instead of scaling it, so a translucent arrow
    // colour still comes out at 0.9 or 0.2.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.fillPath (arrow);
}

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A 16 pixel box gets a font of 13.6; from 18 pixels on the limit of 15 applies.
    const auto height = (float) box.getHeight() * 0.85f;
    return juce::Font (height < 15.0f ? height : 15.0f);
}

void MyLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label gives up a square of the box's height for the arrow that drawComboBox puts there.
    // In a 100 by 20 box it ends at x = 81, short of the arrow's left corner at 85.
    label.setBounds (1, 1, box.getWidth() - box.getHeight(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void MyLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited its text editor shows the text, so drawing it here as well
    // would double it.
    if (! label.isBeingEdited())
    {
        const auto alphaFactor = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alphaFactor));
        g.setFont (font);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // As many lines as fit the area, but at least one: a height of 40 with a font height of 15
        // allows 2. Text that is still too long is squeezed down to the label's minimum horizontal
        // scale.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alphaFactor));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The outline uses the colour that the branches above leave in the graphics context, so it has
    // to follow them. The inset is half of the 0.5 pixel line.
    const auto bounds = label.getLocalBounds().toFloat();
    g.drawRoundedRectangle (bounds.getX() + 0.25f, bounds.getY() + 0.25f, juce::jmax (bounds.getWidth() - 0.5f, 0.0f),
                            juce::jmax (bounds.getHeight() - 0.5f, 0.0f), 4.0f, 0.5f);
}

// A quarter of the size across the track, up to 6: a horizontal slider 20 pixels high gets 5, and
// from 24 upwards it gets 6.
float MyLookAndFeel::getTrackWidth (bool horizontal, float width, float height)
{
    return juce::jmin (6.0f, horizontal ? height * 0.25f : width * 0.25f);
}

// The framework's drop shadow requires a radius above 0, hence the lower limit for very thin
// tracks. A track of 6 gives 21.
int MyLookAndFeel::getThumbShadowRadius (float trackWidth) { return juce::jmax (1, (int) (trackWidth * 3.5f)); }

// Computes the band of the track in which the thumb's shadow may show, lengthened at both ends by
// half the track width to take in the rounded caps. For bounds of 200 by 24 at (0, 0) and a track
// of 6, e is 3 and dy is 9, which gives 206 by 6 at (-3, 9).
juce::Rectangle<int> MyLookAndFeel::getThumbShadowArea (juce::Rectangle<int> b, bool horizontal, int width,
                                                         int height, float trackWidth)
{
    const auto k = (int) trackWidth;
    const auto e = (int) (trackWidth * 0.5f);
    if (horizontal)
    {
        const auto dy = (height - k) / 2;
        return { b.getX() - e, b.getY() + dy, juce::jmax (b.getWidth(), 0) + 2 * e,
                 juce::jmax (b.getHeight() - 2 * dy, 0) };
    }
    // The vertical case mirrors the one above, with the band centred across the width and the caps
    // added at top and bottom.
    const auto dx = (width - k) / 2;
    return { b.getX() + dx, b.getY() - e, juce::jmax (b.getWidth() - 2 * dx, 0), juce::jmax (b.getHeight(), 0) + 2 * e };
}

void MyLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    using S = juce::Slider;
    const auto X = (float) x, Y = (float) y, W = (float) width, H = (float) height;
    const auto horizontal = slider.isHorizontal();
    const auto highlight = findHostHighlight (slider);

    // Bar styles have no thumb or separate track: the filled rectangle is the value, and the
    // method ends here. Since y grows downwards, a vertical bar is filled from sliderPos to the
    // bottom; with y 0, height 100 and sliderPos 30 it is 70 high.
    if (slider.isBar())
    {
        const auto bar = horizontal ? juce::Rectangle<float> (X, Y + 0.5f, sliderPos - X, H - 1.0f)
                                    : juce::Rectangle<float> (X + 0.5f, sliderPos, W - 1.0f, Y + H - sliderPos);
        g.setColour (slider.findColour (S::trackColourId));
        g.fillRect (bar);
        // Near the minimum the bar may be thinner than the ring's insets; insetForRing then
        // supplies a size of 0 instead of a negative one.
        if (highlight)
        {
            g.setColour (*highlight);
            g.drawRect (insetForRing (bar), 2.0f);
        }
        return;
    }

    const auto isTwoValue = style == S::TwoValueHorizontal || style == S::TwoValueVertical;
    const auto isThreeValue = style == S::ThreeValueHorizontal || style == S::ThreeValueVertical;
    const auto trackWidth = getTrackWidth (horizontal, W, H);

    // The track starts at the minimum end, which is the left of a horizontal slider and the bottom
    // of a vertical one.
    const juce::Point<float> start { horizontal ? X : X + 0.5f * W, horizontal ? Y + 0.5f * H : (float) (y + height) };
    const juce::Point<float> end { horizontal ? (float) (x + width) : start.x, horizontal ? start.y : Y };

    // The two- and three-value points take half the width or height without adding x or y,
    // as the framework's own drawing does.
    const auto across = [&] (float pos) {
        return horizontal ? juce::Point<float> { pos, 0.5f * H } : juce::Point<float> { 0.5f * W, pos };
    };
    // With a single value minPoint stays at the start, so the first background piece below has no
    // length and the value line runs from the start to the thumb.
    juce::Point<float> minPoint = start, farPoint;
    if (isTwoValue)
    {
        minPoint = across (minSliderPos);
        farPoint = across (maxSliderPos);
    }
    else if (isThreeValue)
    {
        // The value line of a three-value slider ends at the current value, where the thumb sits;
        // the maximum is marked only by its pointer.
        minPoint = across (minSliderPos);
        farPoint = across (sliderPos);
    }
    else
    {
        farPoint = horizontal ? juce::Point<float> { sliderPos, Y + 0.5f * H } : juce::Point<float> { X + 0.5f * W, sliderPos };
    }

    const juce::PathStrokeType stroke { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    // The background covers only the stretches outside the value. The value line is stroked after
    // it, so that its rounded ends lie on top where the two meet.
    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (minPoint);
    background.startNewSubPath (farPoint);
    background.lineTo (end);
    g.setColour (slider.findColour (S::backgroundColourId));
    g.strokePath (background, stroke);

    juce::Path value;
    value.startNewSubPath (minPoint);
    value.lineTo (farPoint);
    g.setColour (slider.findColour (S::trackColourId));
    g.strokePath (value, stroke);

    if (! isTwoValue)
    {
        // The thumb's size is its diameter; its shadow shows only inside the track.
        const auto d = (float) getSliderThumbRadius (slider);
        // A horizontal slider 24 pixels high has d = 12, so the thumb reaches 6 pixels to each
        // side of farPoint.
        const juce::Rectangle<float> thumb { farPoint.x - 0.5f * d, farPoint.y - 0.5f * d, d, d };
        const auto shadowRadius = getThumbShadowRadius (trackWidth);
        const auto clipArea = getThumbShadowArea (getSliderLayout (slider).sliderBounds, horizontal, width, height,
                                                  trackWidth);
        {
            // The saved state confines the clip to this block. Without it the thumb and the
            // pointers drawn later would be cut off at the track's edges.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (clipArea.toFloat(), trackWidth * 0.5f);
            g.reduceClipRegion (clip);
            juce::DropShadow (juce::Colours::black, shadowRadius, {}).drawForRectangle (g, thumb.toNearestInt());
        }
        g.setColour (slider.findColour (S::thumbColourId));
        g.fillEllipse (thumb);
        if (highlight)
        {
            g.setColour (*highlight);
            // The line is 3 wide on a path 1 pixel inside the thumb, so it reaches from 0.5
            // outside the thumb's edge to 2.5 inside.
            g.drawEllipse (thumb.getX() + 1.0f, thumb.getY() + 1.0f, juce::jmax (d - 2.0f, 0.0f),
                           juce::jmax (d - 2.0f, 0.0f), 3.0f);
        }
    }

    if (isTwoValue || isThreeValue)
    {
        // The track width is at most a quarter of this dimension, so sr comes out equal to
        // trackWidth. That is half of side, which centres each pointer on its value.
        const auto sr = juce::jmin (trackWidth, 0.4f * (horizontal ? H : W));
        const auto side = 2.0f * trackWidth;
        const auto pointerColour = slider.findColour (S::thumbColourId);
        if (horizontal)
        {
            // The last argument counts quarter turns from pointing up, so the minimum's pointer
            // sits above the track pointing down and the maximum's below it pointing up. With y 0,
            // height 24 and a track of 6 they fill 0 to 12 and 12 to 24, their tips meeting on the
            // centre line.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, Y + 0.5f * H - 2.0f * trackWidth), side,
                         pointerColour, 2);
            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - 2.0f * trackWidth, Y + 0.5f * H), side, pointerColour, 4);
        }
        else
        {
            // Here the minimum's pointer is on the left pointing right, and the maximum's on the
            // right pointing left.
            drawPointer (g, juce::jmax (0.0f, X + 0.5f * W - 2.0f * trackWidth), minSliderPos - trackWidth, side,
                         pointerColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - 2.0f * trackWidth, X + 0.5f * W), maxSliderPos - sr,
                         side, pointerColour, 3);
        }
    }
}

void MyLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The disc keeps 4 pixels free all round: 40 by 40 gives a radius of 20 and r = 16. Below 4, r
    // would be negative, so nothing is drawn, not even a highlight.
    const auto radius = juce::jmin (width / 2, height / 2);
    if (radius < 4)
        return;

    const juce::Point<float> centre { (float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height };
    const auto r = (float) (radius - 4);
    const juce::Rectangle<float> disc { centre.x - r, centre.y - r, 2.0f * r, 2.0f * r };

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (disc);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.drawEllipse (disc, 1.0f);

    juce::Path pointer;
    // Drawn about the origin and pointing straight up, which is angle 0; with r = 16 it runs from
    // 14.4 to 8 pixels above the centre.
    pointer.startNewSubPath (0.0f, -0.9f * r);
    pointer.lineTo (0.0f, -0.5f * r);
    // sliderPos is a proportion from 0 to 1 here, not a pixel position as in drawLinearSlider.
    // Between 1.2 pi and 2.8 pi, 0.5 gives 2 pi, straight up again.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The rotation has to come before the move to the centre; the other way round the pointer
    // would swing about the component's corner.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.strokePath (pointer, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    if (const auto highlight = findHostHighlight (slider))
    {
        g.setColour (*highlight);
        g.drawEllipse (insetForRing (disc), 2.0f);
    }
}

// Half the size across the track, up to 18: 24 gives 12. drawLinearSlider takes the result as a
// diameter, while the framework's slider layout shortens the track by it at both ends, so a change
// here moves the track as well as the thumb.
int MyLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto size = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    return juce::jmin (18, (int) (size * 0.5));
}

juce::Label* MyLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // Long values may be squeezed to half their width before they are cut short; drawLabel reads
    // this limit when it fits the text.
    label->setMinimumHorizontalScale (0.5f);
    return label;
}

void MyLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    juce::Path triangle;
    // Fills the half below the diagonal from bottom left to top right. The extra pixel carries the
    // shape past the right and bottom edges, so no gap shows there.
    triangle.addTriangle (0.0f, (float) (h + 1), (float) (w + 1), 0.0f, (float) (w + 1), (float) (h + 1));
    g.setColour (MyColours::fill);
    g.fillPath (triangle);
}
} // namespace kvl
