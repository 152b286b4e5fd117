// The bar meter's values (snapping, proportions, smoothing steps, range changes, NaN and
// empty ranges) and its painting: where the bar lies and which colour it takes.

#include "WidgetTestSupport.h"

#include "kvl/gui/LinearBarMeter.h"
#include "kvl/gui/MyLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace widget_test;

// Drives the bar meter through tables of cases and a few single tests, first by its numbers and
// then by its pixels. The range is set before value and reference, since both are limited by the
// range in force. Values and proportions are read back directly, the bar's rectangle comes from
// getBarArea, and the painting tests render the meter and compare colours. Many expected numbers
// rest on this 36 dB range: -12 dB lies 24/36, or two thirds, of the way up.
const juce::NormalisableRange<float> decibels { -36.0f, 0.0f };
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

//==============================================================================
struct ValueCase
{
    const char* name;
    juce::NormalisableRange<float> range;
    // Stored before the input, so that an ignored input can be told from an accepted one: after
    // -20 a NaN must leave -20, with the proportion (-20 + 36) / 36 = 16/36.
    float previous; // set first
    float input;
    float expectedValue;
    float expectedProportion;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside its struct.
// With it a failing case is reported by name instead of as a dump of bytes.
void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }

class BarMeterValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (BarMeterValue, IsSnappedLimitedAndMappedByTheRange)
{
    const auto& c = GetParam();

    kvl::LinearBarMeter valueMeter;
    valueMeter.setRange (c.range);
    valueMeter.setValue (c.previous);
    valueMeter.setValue (c.input);
    // EXPECT_FLOAT_EQ fails when either side is NaN, so a NaN that got into the meter would show
    // here.
    EXPECT_FLOAT_EQ (valueMeter.getValue(), c.expectedValue);
    EXPECT_FLOAT_EQ (valueMeter.getValueProportion(), c.expectedProportion);

    // The reference follows the same rules.
    kvl::LinearBarMeter referenceMeter;
    referenceMeter.setRange (c.range);
    referenceMeter.setReference (c.previous);
    referenceMeter.setReference (c.input);
    EXPECT_FLOAT_EQ (referenceMeter.getReference(), c.expectedValue);
    EXPECT_FLOAT_EQ (referenceMeter.getReferenceProportion(), c.expectedProportion);
}

// With the interval of 6, -13.5 lies 22.5 above the start, or 3.75 steps, which rounds to 4 and
// gives -36 + 24 = -12. The skew of 0.5 maps 25 of 100 to 0.25 to the power 0.5, which is 0.5. A
// range whose end is not above its start stores the start, with proportion 0.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    BarMeterValue,
    ::testing::Values (ValueCase { "Inside", decibels, 0.0f, -12.0f, -12.0f, 2.0f / 3.0f },
                       ValueCase { "AboveTheEnd", decibels, 0.0f, 5.0f, 0.0f, 1.0f },
                       ValueCase { "BelowTheStart", decibels, 0.0f, -50.0f, -36.0f, 0.0f },
                       ValueCase { "DigitalSilence", decibels, 0.0f, -764.6f, -36.0f, 0.0f },
                       ValueCase { "MinusInfinity", decibels, 0.0f, -inf, -36.0f, 0.0f },
                       ValueCase { "PlusInfinity", decibels, -20.0f, inf, 0.0f, 1.0f },
                       ValueCase { "NaNKeepsTheLastValue", decibels, -20.0f, nan, -20.0f, 16.0f / 36.0f },
                       ValueCase { "IntervalSnaps", { -36.0f, 0.0f, 6.0f }, 0.0f, -13.5f, -12.0f, 2.0f / 3.0f },
                       ValueCase { "SkewedMapping", { 0.0f, 100.0f, 0.0f, 0.5f }, 0.0f, 25.0f, 25.0f, 0.5f },
                       ValueCase { "EmptyRangeStoresTheStart", { 5.0f, 5.0f }, 0.0f, 7.0f, 5.0f, 0.0f },
                       ValueCase { "EmptyRangeAtItsStartIsEmpty", { 5.0f, 5.0f }, 0.0f, 5.0f, 5.0f, 0.0f },
                       ValueCase { "ReversedRangeStoresTheStart", { 0.0f, -36.0f }, 0.0f, -12.0f, 0.0f, 0.0f }));

//==============================================================================
struct SmoothingCase
{
    const char* name;
    float start;
    float target;
    float rise;
    float fall;
    std::vector<float> steps; // the value after each call
};

void PrintTo (const SmoothingCase& c, std::ostream* os) { *os << c.name; }

class BarMeterSmoothing : public ::testing::TestWithParam<SmoothingCase>
{
};

TEST_P (BarMeterSmoothing, TakesOneStepPerCall)
{
    const auto& c = GetParam();
    kvl::LinearBarMeter meter;
    meter.setRange (decibels);
    meter.setValue (c.start);

    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        // The target stays put while the value moves, so a rising step covers a share of what is
        // left: from -20 towards 0 with 0.4 the values are -20 + 8 = -12, -12 + 4.8 = -7.2 and
        // -7.2 + 2.88 = -4.32.
        meter.setValueSmoothed (c.target, c.rise, c.fall);
        EXPECT_FLOAT_EQ (meter.getValue(), c.steps[i]) << "step " << i;
        // The expected proportion is computed from the expected value, so a step that moved the
        // value but kept the old proportion fails.
        EXPECT_FLOAT_EQ (meter.getValueProportion(), decibels.convertTo0to1 (c.steps[i])) << "step " << i;
    }
}

// The limit applies to the result of a step: -inf with coefficient 0.5 lands on -36 in one call,
// while limiting the target first would give -20 + 0.5 * -16 = -28. Coefficient 0 holds the value
// and 1 jumps to the target.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    BarMeterSmoothing,
    ::testing::Values (SmoothingCase { "FallJumpsWithCoefficientOne", 0.0f, -20.0f, 0.4f, 1.0f, { -20.0f, -20.0f } },
                       SmoothingCase { "RiseTakesFortyPercentEachStep", -20.0f, 0.0f, 0.4f, 1.0f, { -12.0f, -7.2f, -4.32f } },
                       SmoothingCase { "AtTheTargetUsesTheFallCoefficient", -6.0f, -6.0f, 0.0f, 0.5f, { -6.0f } },
                       SmoothingCase { "CoefficientZeroHolds", -20.0f, 0.0f, 0.0f, 1.0f, { -20.0f, -20.0f } },
                       SmoothingCase { "TargetPastTheEndIsLimited", -6.0f, 12.0f, 1.0f, 1.0f, { 0.0f } },
                       SmoothingCase { "NaNTargetKeepsTheValue", -20.0f, nan, 0.4f, 1.0f, { -20.0f, -20.0f } },
                       SmoothingCase { "MinusInfinityFallsToTheStart", -20.0f, -inf, 0.4f, 0.5f, { -36.0f } }));

TEST (BarMeter, RecoversFromANaNOnTheNextFiniteValue)
{
    kvl::LinearBarMeter meter;
    meter.setRange (decibels);
    meter.setValue (-10.0f);
    meter.setValueSmoothed (nan, 0.4f, 1.0f);
    meter.setValueSmoothed (-20.0f, 0.4f, 1.0f);
    // Had the NaN been stored, value + coefficient * (target - value) would stay NaN from then on.
    // The fall with coefficient 1 reaches -20, and the rise with 0.5 then covers half of the 20 dB
    // back to 0.
    EXPECT_FLOAT_EQ (meter.getValue(), -20.0f);
    meter.setValueSmoothed (0.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ (meter.getValue(), -10.0f);
}

TEST (BarMeter, NarrowerRangePullsValueAndReferenceInAndRemapsThem)
{
    kvl::LinearBarMeter meter;
    meter.setRange (decibels);
    meter.setValue (-30.0f);
    meter.setReference (-2.0f);

    // The stored values are limited again by the new range without another setValue: -30 rises to
    // its start at -24 and -2 drops to its end at -6.
    meter.setRange ({ -24.0f, -6.0f });
    EXPECT_FLOAT_EQ (meter.getValue(), -24.0f);
    EXPECT_FLOAT_EQ (meter.getValueProportion(), 0.0f);
    EXPECT_FLOAT_EQ (meter.getReference(), -6.0f);
    EXPECT_FLOAT_EQ (meter.getReferenceProportion(), 1.0f);

    // An empty range leaves both at its start, with empty proportions rather than 0 / 0.
    meter.setRange ({ -6.0f, -6.0f });
    EXPECT_FLOAT_EQ (meter.getValue(), -6.0f);
    EXPECT_FLOAT_EQ (meter.getValueProportion(), 0.0f);
    EXPECT_FLOAT_EQ (meter.getReferenceProportion(), 0.0f);
}

TEST (BarMeter, SwapFillColoursExchangesTheColoursInEffect)
{
    kvl::LinearBarMeter meter;
    meter.setColour (kvl::LinearBarMeter::meterFillColourId, juce::Colour (0xff112233));
    meter.setColour (kvl::LinearBarMeter::meterFillBelowReferenceColourId, juce::Colour (0xff445566));
    meter.swapFillColours();
    EXPECT_EQ (meter.findColour (kvl::LinearBarMeter::meterFillColourId).getARGB(), 0xff445566u);
    EXPECT_EQ (meter.findColour (kvl::LinearBarMeter::meterFillBelowReferenceColourId).getARGB(), 0xff112233u);
}

//==============================================================================
struct BarCase
{
    const char* name;
    // 0 is vertical and 1 horizontal; with another number, such as 2, the bar fills the whole
    // area.
    int orientation;
    float reference;
    float value;
    juce::Rectangle<float> expectedBar; // in a 20 x 210 meter (210 x 20 when horizontal)
};

void PrintTo (const BarCase& c, std::ostream* os) { *os << c.name; }

class BarMeterGeometry : public ::testing::TestWithParam<BarCase>
{
};

TEST_P (BarMeterGeometry, BarLiesBetweenValueAndReference)
{
    const auto& c = GetParam();
    kvl::LinearBarMeter meter;
    meter.setRange (decibels);
    meter.setOrientation (c.orientation);
    meter.setReference (c.reference);
    meter.setValue (c.value);

    const juce::Rectangle<float> area { 0.0f, 0.0f, c.orientation == 1 ? 210.0f : 20.0f, c.orientation == 1 ? 20.0f : 210.0f };
    const auto bar = meter.getBarArea (area);
    EXPECT_NEAR (bar.getX(), c.expectedBar.getX(), 1.0e-3f);
    EXPECT_NEAR (bar.getY(), c.expectedBar.getY(), 1.0e-3f);
    EXPECT_NEAR (bar.getWidth(), c.expectedBar.getWidth(), 1.0e-3f);
    EXPECT_NEAR (bar.getHeight(), c.expectedBar.getHeight(), 1.0e-3f);
}

// Vertically the range's end is at the top, so a value lies at 210 * (1 - proportion), which is 70
// for -12 dB. With the reference at 0 the bar runs from 0 to 70, with -36 from 70 to 210.
// Horizontally the start is at the left and -12 dB lies at x 140.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    BarMeterGeometry,
    ::testing::Values (BarCase { "GainReductionHangsFromTheTop", 0, 0.0f, -12.0f, { 0, 0, 20, 70 } },
                       BarCase { "LevelRisesFromTheBottom", 0, -36.0f, -12.0f, { 0, 70, 20, 140 } },
                       BarCase { "ValueAtTheReferenceIsEmpty", 0, -12.0f, -12.0f, { 0, 70, 20, 0 } },
                       BarCase { "FullScale", 0, -36.0f, 0.0f, { 0, 0, 20, 210 } },
                       BarCase { "HorizontalFromTheLeft", 1, -36.0f, -12.0f, { 0, 0, 140, 20 } },
                       BarCase { "HorizontalFromTheRight", 1, 0.0f, -12.0f, { 140, 0, 70, 20 } },
                       BarCase { "OtherOrientationFillsTheArea", 2, -36.0f, -30.0f, { 0, 0, 20, 210 } }));
//==============================================================================
// Painted with the kit's default colours: a 20 x 210 vertical meter, every row of its middle
// column checked, so that a bar in the wrong place, of the wrong length or in the wrong one
// of the two fill colours shows.
struct PaintCase
{
    const char* name;
    juce::NormalisableRange<float> range;
    float reference;
    float value;
    bool swapFills;
    float scale;
    int barTop; // rows at scale 1
    // The top row belongs to the bar and the bottom row does not. Equal numbers mean no bar, and
    // barColour then plays no part.
    int barBottom;
    juce::uint32 barColour;
};

void PrintTo (const PaintCase& c, std::ostream* os) { *os << c.name; }

class BarMeterPaint : public ::testing::TestWithParam<PaintCase>
{
protected:
    kvl::MyLookAndFeel lookAndFeel;
};

constexpr juce::uint32 meterBackground = 0xff242424;
constexpr juce::uint32 fillAtOrAbove = 0xff6dd080;
constexpr juce::uint32 fillBelow = 0xffd06d7f;

TEST_P (BarMeterPaint, RowsShowTheBarInItsColourOverTheBackground)
{
    const auto& c = GetParam();
    kvl::LinearBarMeter meter;
    meter.setBounds (0, 0, 20, 210);
    meter.setRange (c.range);
    meter.setReference (c.reference);
    meter.setValue (c.value);
    if (c.swapFills)
        meter.swapFillColours();

    const auto image = renderOver (meter, c.scale);
    const int x = juce::roundToInt (10 * c.scale);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        // At scale 2 a bar from 0 to 70 takes rows 0 to 139, and row 140 must already show the
        // background.
        const bool inBar = y >= c.barTop * c.scale && y < c.barBottom * c.scale;
        ASSERT_TRUE (pixelIs (image, x, y, juce::Colour (inBar ? c.barColour : meterBackground), 1));
    }
}

// A value under the reference takes fillBelow, otherwise fillAtOrAbove, unless the fills are
// swapped. The NaN case starts with a fresh meter, so there is no earlier bar to keep and the
// whole column shows the background.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    BarMeterPaint,
    ::testing::Values (
        // Gain reduction at -12 dB hangs from the top: the top third, below the reference.
        PaintCase { "ReductionCoversTheTopThird", decibels, 0.0f, -12.0f, false, 1.0f, 0, 70, fillBelow },
        PaintCase { "LevelCoversTheBottomTwoThirds", decibels, -36.0f, -12.0f, false, 1.0f, 70, 210, fillAtOrAbove },
        PaintCase { "ValueAtTheReferenceDrawsNoBar", decibels, -12.0f, -12.0f, false, 1.0f, 0, 0, fillAtOrAbove },
        PaintCase { "SwappedFillsExchangeTheColours", decibels, -36.0f, -12.0f, true, 1.0f, 70, 210, fillBelow },
        PaintCase { "TwiceTheScale", decibels, 0.0f, -12.0f, false, 2.0f, 0, 70, fillBelow },
        PaintCase { "EmptyRangeDrawsNoBar", { -6.0f, -6.0f }, 0.0f, -12.0f, false, 1.0f, 0, 0, fillAtOrAbove },
        PaintCase { "NaNLeavesTheLastBar", decibels, 0.0f, nan, false, 1.0f, 0, 0, fillAtOrAbove }));

TEST (BarMeter, NaNAfterAValueKeepsItsBar)
{
    kvl::MyLookAndFeel lookAndFeel;
    kvl::LinearBarMeter meter;
    meter.setBounds (0, 0, 20, 210);
    meter.setRange (decibels);
    meter.setValue (-12.0f);
    meter.setValue (nan);
    meter.setValueSmoothed (nan, 0.5f, 0.5f);

    const auto image = renderOver (meter);
    // The bar for -12 dB ends at y 70, so 35 is inside it and 105 is outside. The reference is not
    // set here, so the first check relies on the one the meter starts with lying above the value.
    EXPECT_TRUE (pixelIs (image, 10, 35, juce::Colour (fillBelow), 1));
    EXPECT_TRUE (pixelIs (image, 10, 105, juce::Colour (meterBackground), 1));
}
} // namespace
