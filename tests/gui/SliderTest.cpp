// The kit's sliders driven with synthetic mouse events: the full range over the drag distance,
// the fine factor, the clamped virtual pointer, ignored right-button and Alt presses, a press
// beyond the track of a snapping slider; the value box's ring and its value box kept through
// painting; the step buttons.

#include "GuiTestSupport.h"
#include "MessageLoop.h"

#include "kvl/gui/MyLookAndFeel.h"
#include "kvl/gui/TextBoxSliderWithButtons.h"

#include <gtest/gtest.h>

namespace
{
using gui_testing::drag;
using gui_testing::leftButton;
using gui_testing::leftButtonWith;
using gui_testing::mouseEvent;
using gui_testing::render;
using gui_testing::rightButton;
using juce::ModifierKeys;
using P = juce::Point<float>;

// Each test gets its own look-and-feel, built before the test body and destroyed after the sliders
// that are local to it.
class SliderTest : public ::testing::Test
{
protected:
    kvl::MyLookAndFeel lookAndFeel;
};

// Counts the slider's drag callbacks, replacing any handlers set before. The handlers capture
// this, so a counter must not be copied or moved, and it has to live as long as the slider is
// being dragged.
struct DragCounter
{
    explicit DragCounter (juce::Slider& slider)
    {
        slider.onDragStart = [this] { ++starts; };
        slider.onDragEnd = [this] { ++ends; };
    }
    int starts = 0, ends = 0;
};

// Returns the first label among the slider's direct children, or nullptr if there is none. The
// slider owns the label and may replace it, so the pointer should not be kept across changes of
// style or colour.
juce::Label* findValueBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// A value box from 0 to 1 at its minimum.
struct ValueBox
{
    ValueBox()
    {
        slider.setRange (0.0, 1.0);
        slider.setValue (0.0);
        slider.setSize (60, 20);
    }
    kvl::TextBoxSlider slider;
};

// The value moves by pixels / 450 of the range, and by a fifth of that with Shift or Ctrl held:
// 225 px give 0.5, or 0.1 with Ctrl. Movement beyond an end is not stored up: after 1000 px down
// from the minimum the value is still 0, and the 45 px back up count in full, 45 / 450 = 0.1.
TEST_F (SliderTest, ValueBoxDragRules)
{
    const P press { 30.0f, 10.0f };
    // Component y grows downwards, so moving up subtracts; a negative argument gives a point below
    // the press.
    const auto up = [&] (float pixels) { return press - P (0.0f, pixels); };
    const struct
    {
        const char* name;
        ModifierKeys mods;
        std::vector<P> path;
        double expected;
    } cases[] = {
        { "450 px up spans the range", leftButton, { up (225), up (450) }, 1.0 },
        { "half of it", leftButton, { up (225) }, 0.5 },
        { "downwards from the minimum stays there", leftButton, { up (-300) }, 0.0 },
        { "Shift: a fifth as far", leftButtonWith (ModifierKeys::shiftModifier), { up (450) }, 0.2 },
        { "Shift: 2250 px for the range", leftButtonWith (ModifierKeys::shiftModifier), { up (2250) }, 1.0 },
        { "Ctrl: a fifth as far", leftButtonWith (ModifierKeys::ctrlModifier), { up (225) }, 0.1 },
        { "1000 px past the top, 10 back: at once lower", leftButton, { up (1000), up (990) }, 441.0 / 450.0 },
        { "1000 px past the bottom, 45 back", leftButton, { up (-1000), up (-955) }, 0.1 },
        { "sideways movement does nothing", leftButton, { press + P (300.0f, 0.0f) }, 0.0 },
        { "right button: ignored", rightButton, { up (450) }, 0.0 },
    };
    for (const auto& c : cases)
    {
        // A new slider and counter for each case, so that every path starts from value 0 with no
        // calls counted.
        ValueBox box;
        DragCounter counter (box.slider);
        box.slider.mouseDown (mouseEvent (box.slider, press, press, c.mods, false));
        for (auto point : c.path)
            box.slider.mouseDrag (mouseEvent (box.slider, point, press, c.mods));
        box.slider.mouseUp (mouseEvent (box.slider, c.path.back(), press, c.mods));
        EXPECT_NEAR (box.slider.getValue(), c.expected, 1.0e-9) << c.name;
        EXPECT_EQ (counter.starts, counter.ends) << c.name;
        // An ignored right-button press must not even announce a drag, because a listener that
        // opens a gesture on the start would then see one with no change in it.
        EXPECT_EQ (counter.starts, c.mods.isRightButtonDown() ? 0 : 1) << c.name;
    }
}

// Points are measured from the press, but the speed applies to the movement since the last event.
// With Shift, going from 90 to 315 px adds 225 * 0.2 / 450 = 0.1 to the 0.2 already reached.
// Scaling the whole distance instead would make the value drop to 90 * 0.2 / 450 = 0.04 as soon as
// Shift went down.
TEST_F (SliderTest, FineKeyMidDragChangesTheSpeedWithoutAJump)
{
    ValueBox box;
    const P press { 30.0f, 10.0f };
    auto& s = box.slider;
    s.mouseDown (mouseEvent (s, press, press, leftButton, false));
    s.mouseDrag (mouseEvent (s, press - P (0, 90), press, leftButton));
    EXPECT_NEAR (s.getValue(), 0.2, 1.0e-9);
    const auto shift = leftButtonWith (ModifierKeys::shiftModifier);
    s.mouseDrag (mouseEvent (s, press - P (0, 90), press, shift));
    EXPECT_NEAR (s.getValue(), 0.2, 1.0e-9) << "pressing Shift alone moves nothing";
    s.mouseDrag (mouseEvent (s, press - P (0, 315), press, shift));
    EXPECT_NEAR (s.getValue(), 0.3, 1.0e-9) << "225 px at a fifth";
    s.mouseDrag (mouseEvent (s, press - P (0, 360), press, leftButton));
    EXPECT_NEAR (s.getValue(), 0.4, 1.0e-9) << "full speed again";

    s.setFineFactor (0.5);
    // The 90 px since the last event now count half: 45 / 450 = 0.1 on top of 0.4.
    s.mouseDrag (mouseEvent (s, press - P (0, 450), press, shift));
    EXPECT_NEAR (s.getValue(), 0.5, 1.0e-9) << "a new factor applies from the next event";
    s.mouseUp (mouseEvent (s, press - P (0, 450), press, shift));
}

TEST_F (SliderTest, RightButtonDuringADragIgnoresTheRest)
{
    ValueBox box;
    DragCounter counter (box.slider);
    auto& s = box.slider;
    const P press { 30.0f, 10.0f };
    const auto both = ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::rightButtonModifier);
    s.mouseDown (mouseEvent (s, press, press, leftButton, false));
    s.mouseDrag (mouseEvent (s, press - P (0, 45), press, leftButton));
    s.mouseDrag (mouseEvent (s, press - P (0, 90), press, both));
    s.mouseDrag (mouseEvent (s, press - P (0, 300), press, leftButton));
    s.mouseUp (mouseEvent (s, press - P (0, 300), press, leftButton));
    EXPECT_NEAR (s.getValue(), 0.1, 1.0e-9);
    EXPECT_EQ (counter.starts, 1);
    EXPECT_EQ (counter.ends, 1);

    // The next press starts clean.
    drag (s, press, { press - P (0, 45) });
    // The new drag adds its 0.1 to the value left by the old one, so nothing of the ignored 300 px
    // is carried over.
    EXPECT_NEAR (s.getValue(), 0.2, 1.0e-9);
}

// JUCE itself resets a slider to its double-click value on an Alt click. Had the kit's drag run as
// well, the 100 px up would have added 100 / 450 to 0.75. The value box must not open for editing
// either, as it could after a plain click.
TEST_F (SliderTest, AltPressIsLeftToTheFramework)
{
    ValueBox box;
    auto& s = box.slider;
    s.setDoubleClickReturnValue (true, 0.75);
    const P press { 30.0f, 10.0f };
    const auto alt = leftButtonWith (ModifierKeys::altModifier);
    drag (s, press, { press - P (0, 100) }, alt);
    EXPECT_DOUBLE_EQ (s.getValue(), 0.75) << "the Alt click set the double-click value, and no drag followed";
    auto* valueBox = findValueBox (s);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_FALSE (valueBox->isBeingEdited());
}

// A press beyond the track counts as a press on its nearest end, so the whole drag distance moves
// the value. In the last case the press is 10 px above the top and the drag ends level with it,
// yet the value has moved by 10 of the 229 px, to about -1.57.
TEST_F (SliderTest, SnappingSliderReachesBothEndsFromAPressBeyondTheTrack)
{
    // A meter slider's inner slider: vertical, snapping, -36 to 0 dB, 72 x 265, thumb 18.
    const struct
    {
        const char* name;
        double start;
        float pressFromTrackEnd; // negative: beyond the end nearest the value
        float dragDown;
        double expected;
    } cases[] = {
        { "from 10 px above the top, 400 px down", 0.0, -10.0f, 400.0f, -36.0 },
        { "from 10 px below the bottom, 400 px up", -36.0, -10.0f, -400.0f, 0.0 },
        { "from the top, 400 px down", 0.0, 0.0f, 400.0f, -36.0 },
        { "from 10 px above the top, 10 px down", 0.0, -10.0f, 10.0f, 0.0 - 36.0 * 10.0 / 229.0 },
    };
    for (const auto& c : cases)
    {
        kvl::MySlider slider;
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (-36.0, 0.0);
        slider.setValue (c.start);
        slider.setSize (72, 265);
        const auto top = slider.getPositionOfValue (0.0), bottom = slider.getPositionOfValue (-36.0);
        // The height of 265 less 18 at both ends. The last expected value is worked out from this
        // length, so the test stops here if the thumb size changes.
        ASSERT_FLOAT_EQ (bottom - top, 229.0f);
        // A negative offset points away from the track at both ends: with -10 the press lies at
        // top - 10 or at bottom + 10.
        const auto pressY = c.start == 0.0 ? top + c.pressFromTrackEnd : bottom - c.pressFromTrackEnd;
        const P press { 36.0f, pressY };
        drag (slider, press, { press + P (0.0f, c.dragDown * 0.5f), press + P (0.0f, c.dragDown) });
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-6) << c.name;
    }
}

// Here the distance counts from the press, without the value box's clamping: 990 px at 200 px for
// the range is still far beyond the maximum. A clamped pointer would have come back by 10 / 200,
// to 0.95.
TEST_F (SliderTest, RotaryHorizontalVerticalDragIsNotClamped)
{
    kvl::MySlider slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRange (0.0, 1.0);
    slider.setMouseDragSensitivity (200);
    slider.setSize (60, 60);
    const P press { 30.0f, 30.0f };
    drag (slider, press, { press - P (0, 1000), press - P (0, 990) });
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0) << "10 px back from 1000 px past the end is still past it";
}

TEST_F (SliderTest, ValueBoxSetUp)
{
    kvl::TextBoxSlider slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId), kvl::MyColours::text);
    EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId), juce::Colours::black);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    EXPECT_EQ (slider.getMouseDragSensitivity(), 450);
    EXPECT_FALSE (slider.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (slider.getFineFactor(), 0.2);

    // Direction changes the style and the cursor together, and switching back must leave the drag
    // distance as it was.
    slider.setHorizontal (true);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    slider.setHorizontal (false);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (slider.getMouseDragSensitivity(), 450);
}

TEST_F (SliderTest, ValueBoxHighlightRingKeepsTheValueBox)
{
    ValueBox box;
    auto& s = box.slider;
    s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
    const auto plain = render (s);
    const auto outline = plain.getPixelAt (0, 10);
    // Makes sure that the reference image is not blank, since the last comparison in this test
    // relies on it.
    EXPECT_GT (outline.getBrightness(), 0.1f) << "the white outline shows at the edge";

    const juce::Colour ring (0xffff0000);
    s.setColour (kvl::MyColourIds::hostHighlightColourId, ring);
    // Looked up after setColour, because a JUCE slider builds a new value box when one of its
    // colours changes; a pointer taken earlier could dangle.
    auto* valueBox = findValueBox (s);
    ASSERT_NE (valueBox, nullptr);
    s.showTextBox();
    ASSERT_TRUE (valueBox->isBeingEdited());
    valueBox->getCurrentTextEditor()->setText ("0.3", false);

    // Painting changes no colour, so the value box and the open edit survive it.
    render (s);
    // The second pass would show the effect of any change that the first one made while painting.
    render (s);
    EXPECT_EQ (findValueBox (s), valueBox);
    ASSERT_TRUE (valueBox->isBeingEdited());
    EXPECT_EQ (valueBox->getCurrentTextEditor()->getText(), "0.3");
    // True discards the typed 0.3. The value has to stay at 0, or its text would differ from the
    // plain image in the final comparison.
    s.hideTextBox (true);

    const auto highlighted = render (s);
    // The points lie one pixel inside the left, top and right edges of the 60 x 20 box.
    for (auto point : { juce::Point<int> (1, 10), juce::Point<int> (30, 1), juce::Point<int> (58, 10) })
        EXPECT_EQ (highlighted.getPixelAt (point.x, point.y), ring) << point.toString();
    EXPECT_EQ (s.findColour (juce::Slider::textBoxOutlineColourId), kvl::MyColours::text)
        << "the owner's outline colour stays";

    // A transparent highlight (any colour at alpha 0) brings back the plain box exactly.
    s.setColour (kvl::MyColourIds::hostHighlightColourId, juce::Colour (0x00ffffff));
    const auto cleared = render (s);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (cleared.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << ", " << y;
}

// Width is given out from the right: "+" takes up to 23 px, then the minus button up to 23, and
// the value box gets what is left. At 100 that leaves 54; at 40 the minus button has 40 - 23 = 17
// and the value box nothing.
TEST_F (SliderTest, StepButtonsLayoutAndSteps)
{
    const struct
    {
        int width, height;
        int sliderWidth, minusWidth, plusWidth;
    } cases[] = {
        { 100, 20, 54, 23, 23 },
        { 46, 20, 0, 23, 23 },   // exactly two buttons: the value box gets no width
        { 40, 20, 0, 17, 23 },   // narrower than two buttons
        { 20, 20, 0, 0, 20 },    // narrower than one: all to "+"
    };
    for (const auto& c : cases)
    {
        kvl::TextBoxSliderWithButtons component;
        component.setSize (c.width, c.height);
        EXPECT_EQ (component.slider.getBounds(), juce::Rectangle<int> (0, 0, c.sliderWidth, c.height)) << c.width;
        EXPECT_EQ (component.minusButton.getBounds(), juce::Rectangle<int> (c.sliderWidth, 0, c.minusWidth, c.height))
            << c.width;
        EXPECT_EQ (component.plusButton.getBounds(),
                   juce::Rectangle<int> (c.width - c.plusWidth, 0, c.plusWidth, c.height))
            << c.width;
    }

    kvl::TextBoxSliderWithButtons component;
    EXPECT_EQ (component.plusButton.getButtonText(), "+");
    EXPECT_EQ (component.minusButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")));
    auto& s = component.slider;
    s.setRange (0.0, 10.0);
    // Set silently, so that only the button steps are counted below.
    s.setValue (9.5, juce::dontSendNotification);
    int announced = 0;
    s.onValueChange = [&] { ++announced; };

    component.setStep (2.0);
    // 9.5 + 2 would be 11.5, which the range limits to 10. The click is only posted here, so the
    // value changes once the message loop runs.
    component.plusButton.triggerClick();
    testing_support::runMessageLoop (20);
    EXPECT_DOUBLE_EQ (s.getValue(), 10.0) << "limited to the range";
    const auto afterPlus = announced;
    EXPECT_EQ (afterPlus, 1);
    // Already at the maximum, this click changes nothing and must not be announced; the count
    // checked at the end of the test covers it.
    component.plusButton.triggerClick();
    testing_support::runMessageLoop (20);
    EXPECT_DOUBLE_EQ (s.getValue(), 10.0);

    component.minusButton.triggerClick();
    testing_support::runMessageLoop (20);
    EXPECT_DOUBLE_EQ (s.getValue(), 8.0);
    EXPECT_EQ (announced, afterPlus + 1);
}

// No step is set, so this also checks the default of 1. The wait is bounded at about 50 rounds of
// 2 ms and ends with the first announcement.
TEST_F (SliderTest, StepIsAnnouncedAsynchronously)
{
    kvl::TextBoxSliderWithButtons component;
    component.slider.setRange (0.0, 10.0);
    int announced = 0;
    component.slider.onValueChange = [&] { ++announced; };
    component.plusButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    // triggerClick itself is asynchronous: wait for the value, then for its announcement.
    for (int i = 0; i < 50 && announced == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    EXPECT_DOUBLE_EQ (component.slider.getValue(), 1.0);
    EXPECT_EQ (announced, 1);
}
} // namespace
