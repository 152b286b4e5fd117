// Meter sliders: where the meter goes inside the slider's track (the table of track sizes),
// how the component is put together (the meter behind the slider, hidden from
// accessibility, the slider's track left empty), and the meter showing through the track.

#include "WidgetTestSupport.h"

#include "kvl/gui/LinearMeterSlider.h"
#include "kvl/gui/MyLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace widget_test;

// Checks the meter's rectangle first as plain arithmetic on a track rectangle, then on a real
// slider component, and last in rendered pixels. The same numbers return at each stage: a 72 x 240
// vertical slider has a track at y 18, 204 high, which gives a meter at x 33, y 15, 6 wide and 210
// high. The component tests share a fixture whose slider stays at -36, which keeps the thumb clear
// of the pixels tested.
struct TrackCase
{
    const char* name;
    juce::Rectangle<int> track;
    bool horizontal;
    juce::Rectangle<int> expectedMeter;
};

void PrintTo (const TrackCase& c, std::ostream* os) { *os << c.name; }

class MeterInTrack : public ::testing::TestWithParam<TrackCase>
{
};

TEST_P (MeterInTrack, IsCentredAcrossAndLongerAtBothEnds)
{
    const auto& c = GetParam();
    EXPECT_EQ (kvl::meterBoundsForTrack (c.track, c.horizontal), c.expectedMeter);
}

// The expected numbers follow from a thickness t, a quarter of the track's width rounded down and
// at most 6. The extension e at both ends is t / 2 and the side margin m is (width - t) / 2, both
// rounded down, and the meter takes what lies between the margins. For 20 wide that is 20 - 2 * 7
// = 6, one more than t; for 23 wide t is 5, e 2 and m 9, leaving 5.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    MeterInTrack,
    ::testing::Values (TrackCase { "ProductSlider", { 0, 18, 72, 204 }, false, { 33, 15, 6, 210 } },
                       TrackCase { "TwentyWide", { 0, 10, 20, 100 }, false, { 7, 8, 6, 104 } }, // t 5, e 2, m 7
                       TrackCase { "TenWide", { 0, 10, 10, 100 }, false, { 4, 9, 2, 102 } },
                       TrackCase { "TwentyThreeWide", { 0, 0, 23, 50 }, false, { 9, -2, 5, 54 } },
                       TrackCase { "TwentyFourWide", { 0, 0, 24, 50 }, false, { 9, -3, 6, 56 } },
                       TrackCase { "Horizontal", { 18, 0, 204, 72 }, true, { 15, 33, 210, 6 } },
                       TrackCase { "HorizontalTenHigh", { 10, 5, 100, 10 }, true, { 9, 9, 102, 2 } },
                       TrackCase { "NoTrack", { 0, 0, 0, 0 }, false, { 0, 0, 0, 0 } }));

//==============================================================================
struct MeterSliderFixture
{
    MeterSliderFixture (juce::Slider::SliderStyle style, int width, int height)
    {
        meterSlider.slider.setSliderStyle (style);
        meterSlider.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        meterSlider.slider.setRange (-36.0, 0.0);
        meterSlider.slider.setValue (-36.0);
        meterSlider.meter.setRange ({ -36.0f, 0.0f });
        // The bounds come last, so the meter is placed with the final style and without a text
        // box.
        meterSlider.setBounds (0, 0, width, height);
    }

    // Declared before the slider component, so it is destroyed after it.
    kvl::MyLookAndFeel lookAndFeel;
    kvl::LinearMeterSlider meterSlider;
};

TEST (LinearMeterSlider, MeterLiesBehindTheSliderInsideItsTrack)
{
    const struct
    {
        juce::Slider::SliderStyle style;
        int width, height;
        juce::Rectangle<int> expectedMeter;
    } cases[] = {
        { juce::Slider::LinearVertical, 72, 240, { 33, 15, 6, 210 } },
        { juce::Slider::LinearVertical, 72, 265, { 33, 15, 6, 235 } },
        { juce::Slider::LinearHorizontal, 240, 72, { 15, 33, 210, 6 } },
    };

    for (const auto& c : cases)
    {
        MeterSliderFixture f (c.style, c.width, c.height);
        auto& m = f.meterSlider;
        EXPECT_EQ (m.slider.getBounds(), m.getLocalBounds());
        // Lengthwise 30 pixels stay uncovered whatever the size: a height of 240 gives a meter of
        // 210, and 265 gives 235.
        EXPECT_EQ (m.meter.getBounds(), c.expectedMeter);
        EXPECT_EQ (&m.meter, &m.meters[0]);
        EXPECT_EQ (m.getIndexOfChildComponent (&m.meter), 0) << "painted before the slider";
        EXPECT_EQ (m.getIndexOfChildComponent (&m.slider), 1);
        EXPECT_TRUE (m.meter.isVisible());
        EXPECT_FALSE (m.meter.isAccessible());
        EXPECT_TRUE (m.slider.isAccessible());
        // Half of the meter's width of 6, which makes its ends fully round.
        EXPECT_EQ (m.meter.getCornerSize(), 3.0f);
        EXPECT_EQ (m.meter.findColour (kvl::LinearBarMeter::meterOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (m.slider.findColour (juce::Slider::trackColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (m.slider.findColour (juce::Slider::backgroundColourId), juce::Colours::transparentBlack);
    }
}

// Gain reduction of 12 dB hanging from the top of a 36 dB meter: the top third of the
// meter's 210 pixels (y 15 to 85) in the below-reference colour, seen through the slider's
// empty track, with the thumb down at the bottom.
TEST (LinearMeterSlider, MeterShowsThroughTheEmptyTrack)
{
    MeterSliderFixture f (juce::Slider::LinearVertical, 72, 240);
    f.meterSlider.meter.setReference (0.0f);
    f.meterSlider.meter.setValue (-12.0f);

    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = renderOver (f.meterSlider, scale);
        // Takes x and y at scale 1. The meter covers x 33 to 38, so 31 and 41 fall just outside it
        // on either side; at scale 2 the same points are read at 62 and 82.
        const auto at = [&] (int x, int y, juce::uint32 argb) { return pixelIs (image, (int) (x * scale), (int) (y * scale), juce::Colour (argb), 1); };
        EXPECT_TRUE (at (36, 20, 0xffd06d7f)) << "scale " << scale;
        EXPECT_TRUE (at (36, 80, 0xffd06d7f)) << "scale " << scale;
        EXPECT_TRUE (at (36, 90, 0xff242424)) << "scale " << scale;
        EXPECT_TRUE (at (36, 150, 0xff242424)) << "scale " << scale;
        EXPECT_TRUE (at (31, 50, 0xff000000)) << "nothing beside the meter, scale " << scale;
        EXPECT_TRUE (at (41, 50, 0xff000000)) << "nothing beside the meter, scale " << scale;
    }
}
} // namespace
