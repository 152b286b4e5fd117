// The link button's group drag on real parameters: the worked cases (distances kept past
// either end, clamping, the fine key, horizontal movement ignored), gestures begun and ended
// in pairs whatever the buttons do, and the reset on a double-click or an Alt press.

#include "WidgetTestSupport.h"

#include "kvl/gui/ParameterLinker.h"
#include "kvl/gui/PathButton.h"
#include "kvl/processor/MyAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace widget_test;

// Two parameters on 0..1 without steps, so that the value a host sees is the normalised value.
class LinkedProcessor : public kvl::MyAudioProcessor
{
public:
    LinkedProcessor() : kvl::MyAudioProcessor (createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        const juce::NormalisableRange<float> unsnapped { 0.0f, 1.0f };
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "A", 1 }, "A", unsnapped, 0.25f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "B", 1 }, "B", unsnapped, 0.75f));
        return layout;
    }

    void prepare (double, int) override {}
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void parameterChanged (const juce::String&, float) override {}

    juce::RangedAudioParameter& parameter (int index) const
    {
        return *apvts.getParameter (index == 0 ? "A" : "B");
    }
};

// What the host hears: gestures and value changes, in order, as "begin 0", "set 1 0.800", "end 0".
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        entries.add ("set " + juce::String (index) + " " + juce::String (value, 3));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        entries.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        entries.add ("end " + juce::String (index));
    }

    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.startsWith (prefix) ? 1 : 0;
        return n;
    }

    juce::StringArray entries;

private:
    juce::AudioProcessor& processor;
};

using Linker = kvl::ParameterLinker<kvl::PathButton>;

struct LinkerFixture
{
    explicit LinkerFixture (std::vector<float> initial)
    {
        for (int i = 0; i < 2; ++i)
            processor.parameter (i).setValueNotifyingHost (initial[(size_t) i]);

        linker.setParameters ({ &processor.parameter (0), &processor.parameter (1) });
        linker.setBounds (0, 0, 45, 45);
        linker.setVisible (true);
        log.entries.clear();
    }

    float value (int index) const { return processor.parameter (index).getValue(); }

    LinkedProcessor processor;
    Linker linker;
    HostLog log { processor };
    SyntheticMouse mouse { linker, { 22.0f, 22.0f } };
};

//==============================================================================
struct DragStep
{
    juce::Point<float> offsetFromPress;
    juce::ModifierKeys mods;
    float expectedA;
    float expectedB;
};

struct DragCase
{
    const char* name;
    bool horizontalDrag;
    float initialA;
    float initialB;
    std::vector<DragStep> steps;
};

void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

class LinkerDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P (LinkerDrag, SendsTheGroupValuesInsideOneGesturePerParameter)
{
    const auto& c = GetParam();
    LinkerFixture f ({ c.initialA, c.initialB });
    f.linker.setHorizontalDrag (c.horizontalDrag);

    f.mouse.down();
    EXPECT_EQ (f.log.entries.joinIntoString (","), "begin 0,begin 1");

    for (const auto& step : c.steps)
    {
        f.mouse.dragBy (step.offsetFromPress, step.mods);
        EXPECT_NEAR (f.value (0), step.expectedA, 1.0e-6f) << "after dragging to " << step.offsetFromPress.toString();
        EXPECT_NEAR (f.value (1), step.expectedB, 1.0e-6f) << "after dragging to " << step.offsetFromPress.toString();
    }

    EXPECT_EQ (f.log.count ("end"), 0) << "no gesture ends before the release";
    f.mouse.up (c.steps.back().offsetFromPress);

    const auto n = f.log.entries.size();
    EXPECT_EQ (f.log.entries[n - 2] + "," + f.log.entries[n - 1], "end 0,end 1");
    EXPECT_EQ (f.log.count ("begin"), 2);
    EXPECT_EQ (f.log.count ("end"), 2);
}

INSTANTIATE_TEST_SUITE_P (
    WorkedCases,
    LinkerDrag,
    ::testing::Values (
        // 75 px up is +0.3; past the top the group shifts down as a whole and comes back
        // with its distance of 0.4 intact.
        DragCase { "DistancesSurviveTheTop", false, 0.9f, 0.5f,
                   { { { 0, -75 }, left, 1.0f, 0.8f }, { { 0, -150 }, left, 1.0f, 1.0f }, { { 0, -100 }, left, 1.0f, 0.8f } } },
        // 200 px down is -0.8: working values -0.7 and -0.5 shift up to -0.2 and 0; 50 px
        // back up moves both again at once.
        DragCase { "GroupShiftedBackFromBelowZero", false, 0.1f, 0.3f,
                   { { { 0, 200 }, left, 0.0f, 0.0f }, { { 0, 150 }, left, 0.0f, 0.2f } } },
        DragCase { "FarPastTheTopComesBackAtOnce", false, 0.5f, 0.2f,
                   { { { 0, -1000 }, left, 1.0f, 1.0f }, { { 0, -990 }, left, 1.0f, 0.96f } } },
        // Shift from the middle of the drag: each further pixel is worth 0.0008, no jump.
        DragCase { "FineKeyFromMidDrag", false, 0.5f, 0.2f,
                   { { { 0, -10 }, left, 0.54f, 0.24f },
                     { { 0, -20 }, leftShift, 0.548f, 0.248f },
                     { { 0, -30 }, leftShift, 0.556f, 0.256f },
                     { { 0, -40 }, left, 0.596f, 0.296f } } },
        DragCase { "HorizontalMovementIgnoredWhenVertical", false, 0.5f, 0.2f,
                   { { { 100, 0 }, left, 0.5f, 0.2f }, { { -60, -25 }, left, 0.6f, 0.3f } } },
        DragCase { "HorizontalDragRaisesToTheRight", true, 0.5f, 0.2f,
                   { { { 25, -100 }, left, 0.6f, 0.3f }, { { -25, 0 }, left, 0.4f, 0.1f } } }));

//==============================================================================
// Button sequences and what the host must see: gestures always in begin/end pairs, and
// exactly the ones the press began.
struct Action
{
    enum Kind
    {
        down,
        drag,
        up,
        doubleClick
    } kind;
    juce::Point<float> offset;
    juce::ModifierKeys mods;
};

struct GestureCase
{
    const char* name;
    std::vector<Action> actions;
    juce::StringArray expectedLog;
    float finalA;
    float finalB;
};

void PrintTo (const GestureCase& c, std::ostream* os) { *os << c.name; }

class LinkerGestures : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P (LinkerGestures, HostSeesExactlyThePairsBegun)
{
    const auto& c = GetParam();
    LinkerFixture f ({ 0.5f, 0.2f });

    for (const auto& a : c.actions)
    {
        switch (a.kind)
        {
            case Action::down: f.mouse.down (a.mods); break;
            case Action::drag: f.mouse.dragBy (a.offset, a.mods); break;
            case Action::up: f.mouse.up (a.offset, a.mods); break;
            case Action::doubleClick: f.mouse.doubleClick (a.mods); break;
        }
    }

    EXPECT_EQ (f.log.entries.joinIntoString (", "), c.expectedLog.joinIntoString (", "));
    EXPECT_NEAR (f.value (0), c.finalA, 1.0e-6f);
    EXPECT_NEAR (f.value (1), c.finalB, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (
    ButtonSequences,
    LinkerGestures,
    ::testing::Values (
        GestureCase { "RightPressChangesNothing",
                      { { Action::down, {}, right }, { Action::drag, { 0, -50 }, right }, { Action::up, { 0, -50 }, right } },
                      {},
                      0.5f,
                      0.2f },
        // The right button joins during the drag: the values stop, and the release (whatever
        // its buttons) ends the two gestures the press opened.
        GestureCase { "RightButtonDuringDragStillEndsTheGestures",
                      { { Action::down, {}, left },
                        { Action::drag, { 0, -25 }, left },
                        { Action::drag, { 0, -50 }, leftAndRight },
                        { Action::drag, { 0, -75 }, left },
                        { Action::up, { 0, -75 }, right } },
                      { "begin 0", "begin 1", "set 0 0.600", "set 1 0.300", "end 0", "end 1" },
                      0.6f,
                      0.3f },
        GestureCase { "AltPressResetsEachInItsOwnGesture",
                      { { Action::down, {}, leftAlt }, { Action::drag, { 0, -50 }, leftAlt }, { Action::up, { 0, -50 }, leftAlt } },
                      { "begin 0", "set 0 0.250", "end 0", "begin 1", "set 1 0.750", "end 1" },
                      0.25f,
                      0.75f },
        // The framework delivers a double-click after the second release: both presses have
        // opened and closed their own gestures by then.
        GestureCase { "DoubleClickResetsToDefaults",
                      { { Action::down, {}, left },
                        { Action::up, {}, left },
                        { Action::down, {}, left },
                        { Action::up, {}, left },
                        { Action::doubleClick, {}, left } },
                      { "begin 0", "begin 1", "end 0", "end 1", "begin 0", "begin 1", "end 0", "end 1",
                        "begin 0", "set 0 0.250", "end 0", "begin 1", "set 1 0.750", "end 1" },
                      0.25f,
                      0.75f }));

//==============================================================================
TEST (LinkerLifetime, DestroyedMidDragEndsTheOpenGestures)
{
    LinkedProcessor processor;
    HostLog log { processor };
    {
        Linker linker;
        linker.setParameters ({ &processor.parameter (0), &processor.parameter (1) });
        SyntheticMouse mouse { linker, { 10.0f, 10.0f } };
        mouse.down();
        mouse.dragBy ({ 0, -10 });
    }
    EXPECT_EQ (log.count ("begin"), 2);
    EXPECT_EQ (log.count ("end"), 2);
}

TEST (LinkerLifetime, WithoutParametersNothingIsSentAndNothingBreaks)
{
    Linker linker;
    linker.setBounds (0, 0, 45, 45);
    linker.setVisible (true);
    SyntheticMouse mouse { linker, { 10.0f, 10.0f } };
    mouse.down();
    mouse.dragBy ({ 0, -300 });
    mouse.up ({ 0, -300 });
    mouse.doubleClick();
    mouse.down (leftAlt);
    mouse.up();
    EXPECT_TRUE (linker.getParameters().empty());
}

TEST (LinkerButton, ShowsPressedThroughTheDragUnlessDragsAreForwarded)
{
    for (const bool forward : { false, true })
    {
        LinkerFixture f ({ 0.5f, 0.2f });
        f.linker.setForwardDragToButton (forward);
        f.mouse.down();
        EXPECT_TRUE (f.linker.isDown());

        // A forwarded drag reaches the base button, which lets go of its pressed look once
        // the pointer is not over it (as a synthetic event's pointer never is).
        f.mouse.dragBy ({ 0, -25 });
        EXPECT_EQ (f.linker.isDown(), ! forward) << "forward " << forward;
        EXPECT_NEAR (f.value (0), 0.6f, 1.0e-6f) << "the values move either way";
        f.mouse.up ({ 0, -25 });
        EXPECT_FALSE (f.linker.isDown());
    }
}

TEST (LinkerLifetime, EachPressPicksUpValuesChangedElsewhere)
{
    LinkerFixture f ({ 0.5f, 0.2f });
    f.mouse.down();
    f.mouse.dragBy ({ 0, -25 });
    f.mouse.up ({ 0, -25 });

    f.processor.parameter (0).setValueNotifyingHost (0.1f); // a slider, the host or undo

    f.mouse.down();
    f.mouse.dragBy ({ 0, -25 });
    EXPECT_NEAR (f.value (0), 0.2f, 1.0e-6f);
    EXPECT_NEAR (f.value (1), 0.4f, 1.0e-6f);
    f.mouse.up ({ 0, -25 });
}
} // namespace
