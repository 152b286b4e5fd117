// Scale marks beside a slider: each text rectangle from the slider's position of the mark's
// value (a table), no rectangles without a slider, and the texts painted inside their own
// rectangles, left-justified on the right side and right-justified on the left.

#include "WidgetTestSupport.h"

#include "kvl/gui/MyLookAndFeel.h"
#include "kvl/gui/SliderMarks.h"

#include <gtest/gtest.h>

namespace
{
using namespace widget_test;

// A 72-wide vertical slider over -36..0 without a text box: the kit's thumb (18) indents the
// track by 18 at both ends, so a 240-high slider's track runs from y 18 to 222.
struct MarkedSlider
{
    // Slider and marks get the same bounds, so a y position reported by the slider is also the
    // right y inside the marks component, with no conversion between the two.
    explicit MarkedSlider (int height)
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (-36.0, 0.0);
        slider.setBounds (0, 0, 72, height);
        marks.setBounds (0, 0, 72, height);
    }

    // Declared first, so it is built before both components and destroyed after them.
    kvl::MyLookAndFeel lookAndFeel;
    juce::Slider slider;
    kvl::SliderMarks marks;
};

struct MarkCase
{
    const char* name;
    int sliderHeight;
    bool onRightSide;
    int fontHeight;
    float value;
    juce::Rectangle<int> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo (const MarkCase& c, std::ostream* os) { *os << c.name; }

class SliderMarkBounds : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P (SliderMarkBounds, FollowTheSlidersPositionOfTheValue)
{
    const auto& c = GetParam();
    MarkedSlider s (c.sliderHeight);
    s.marks.setMarks (&s.slider, { { c.value, "x", juce::Colours::white } }, c.onRightSide, c.fontHeight);

    ASSERT_EQ (s.marks.getMarkBounds().size(), 1u);
    EXPECT_EQ (s.marks.getMarkBounds()[0], c.expected);
    EXPECT_EQ (s.marks.getJustification().getFlags(),
               c.onRightSide ? juce::Justification::centredLeft : juce::Justification::centredRight);
}

// The expected y is the slider's position cut to a whole pixel, less half the font height in
// integer division. On the 240-high slider, 0 sits at 18, so y is 18 - 5 = 13; -27 sits at 18 +
// 0.75 * 204 = 171, so a height of 12 gives 171 - 6 = 165. On the 241-high one, -9 sits at 18 +
// 205 / 4 = 69.25, which gives 69 - 5 = 64.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    SliderMarkBounds,
    ::testing::Values (MarkCase { "TopOnTheRight", 240, true, 11, 0.0f, { 48, 13, 72, 11 } },
                       MarkCase { "BottomOnTheRight", 240, true, 11, -36.0f, { 48, 217, 72, 11 } },
                       MarkCase { "MiddleOnTheLeft", 240, false, 11, -18.0f, { 0, 115, 24, 11 } },
                       MarkCase { "FractionalPositionTruncates", 241, false, 11, -9.0f, { 0, 64, 24, 11 } }, // 69.25
                       MarkCase { "FontHeightSetsHeightAndOffset", 240, true, 12, -27.0f, { 48, 165, 72, 12 } }));

TEST (SliderMarks, WithoutASliderTheRectanglesStayEmpty)
{
    MarkedSlider s (240);
    s.marks.setMarks (&s.slider, { { 0.0f, "0", juce::Colours::white } }, true, 11);
    // The first call left a real rectangle behind, so this one also checks that old bounds do not
    // survive: there is still one rectangle per mark, but both are empty.
    s.marks.setMarks (nullptr, { { 0.0f, "0", juce::Colours::white }, { -6.0f, "-6", juce::Colours::white } }, true, 11);

    ASSERT_EQ (s.marks.getMarkBounds().size(), 2u);
    for (const auto& r : s.marks.getMarkBounds())
        EXPECT_TRUE (r.isEmpty()) << r.toString();

    const auto image = renderOver (s.marks);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE (pixelIs (image, x, y, juce::Colours::black, 0)) << "nothing is drawn";
}

TEST (SliderMarks, TextsArePaintedInsideTheirRectanglesOnTheirSides)
{
    MarkedSlider s (240);
    const juce::Colour red { 0xffff2020 }, green { 0xff20ff20 };
    s.marks.setMarks (&s.slider, { { 0.0f, "0", red } }, true, 11);

    kvl::SliderMarks left;
    left.setBounds (0, 0, 72, 240);
    left.setMarks (&s.slider, { { -18.0f, "-18", green } }, false, 11);

    // Gives the smallest box around the pixels that isInk accepts, or an empty box if there are
    // none. The callers' threshold of 80 leaves out the faintest antialiased edges.
    const auto boundsOf = [] (const juce::Image& image, auto isInk)
    {
        juce::Rectangle<int> box;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
        return box;
    };

    const auto redInk = boundsOf (renderOver (s.marks), [] (juce::Colour p) { return p.getRed() > 80; });
    ASSERT_FALSE (redInk.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (48, 13, 72, 11).contains (redInk)) << redInk.toString();
    // The rectangle starts at 48, and 2 px are allowed for the blank edge of the first glyph.
    // Centred text would sit around x 84, beyond the 72-wide component.
    EXPECT_LE (redInk.getX(), 50) << "left-justified on the right side";

    const auto greenInk = boundsOf (renderOver (left), [] (juce::Colour p) { return p.getGreen() > 80; });
    ASSERT_FALSE (greenInk.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (0, 115, 24, 11).contains (greenInk)) << greenInk.toString();
    // The rectangle ends at 24, again with 2 px allowed.
    EXPECT_GE (greenInk.getRight(), 22) << "right-justified on the left side";
}
} // namespace
