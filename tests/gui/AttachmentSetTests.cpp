// The attachment set: the framework's parameter attachments made from parameter
// identifiers (controls set up from the parameter, user changes as host-visible gestures,
// parameter changes shown), the combo box filled with the value texts, unknown identifiers
// leaving controls unbound, and value-tree bindings on the editor-state tree with the
// parameters' undo manager.

#include "EditorBaseTestSupport.h"
#include "kvl/gui/AttachmentSet.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace editorbase_test;

// Counts the gestures and value changes that the host would see.
struct HostRecorder : juce::AudioProcessorListener
{
    // Counts for the whole processor, whatever the parameter index, so a change to an unintended
    // parameter would also upset the expected totals.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    int changes = 0, gestureBegins = 0, gestureEnds = 0;
};

// Members are destroyed in reverse order, so the attachments, declared last, go before the
// controls, the tree and the processor they are bound to. Their initialiser also needs the
// processor and the tree to exist already.
class AttachmentSetTest : public ::testing::Test
{
public:
    AttachmentSetTest() { processor.addListener (&host); }
    ~AttachmentSetTest() override { processor.removeListener (&host); }

    GuiTestProcessor processor;
    juce::ValueTree editorState { "EditorState" };
    HostRecorder host;
    juce::Slider slider;
    juce::ToggleButton button;
    juce::ComboBox comboBox;
    // Optional so that a test can destroy the set early, while the controls live on.
    std::optional<kvl::AttachmentSet> attachments { std::in_place, processor.apvts, editorState };
};

struct ParameterControlCase
{
    const char* name;
    const char* parameterId;
    std::function<void (AttachmentSetTest&, kvl::AttachmentSet&)> attach;
    std::function<double (AttachmentSetTest&)> readControl;
    std::function<void (AttachmentSetTest&)> userChange; // as a complete user gesture
    double valueBefore;                                  // the parameter's default, as the control shows it
    double valueAfter;                                   // the plain parameter value after the user change
    double hostValue;                                    // a plain value set by the host ...
    double controlShowsHostValueAs;                      // ... and how the control shows it
};

void PrintTo (const ParameterControlCase& c, std::ostream* os) { *os << c.name; }

class ParameterAttachment : public AttachmentSetTest, public ::testing::WithParamInterface<ParameterControlCase>
{
};

// Takes one control through attaching, a user edit, undo and a host change. The counters are never
// reset, so the expected single change also shows that attaching sent none to the host.
TEST_P (ParameterAttachment, ControlFollowsParameterAndEditsItInsideOneUndoableGesture)
{
    const auto& c = GetParam();
    c.attach (*this, *attachments);
    EXPECT_DOUBLE_EQ (c.readControl (*this), c.valueBefore);

    // Writes any pending values to the tree before the new transaction opens, so that they don't
    // become part of the step undone below.
    processor.flushParametersToTree();
    processor.undoManager.beginNewTransaction();
    c.userChange (*this);

    EXPECT_DOUBLE_EQ (processor.getPlainValue (c.parameterId), c.valueAfter);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.changes, 1);

    // The edit has so far reached the parameter, but undo works on the tree. This copies the new
    // value there through the undo manager, which gives undo something to reverse.
    processor.flushParametersToTree();
    processor.undoManager.undo();
    EXPECT_DOUBLE_EQ (processor.getPlainValue (c.parameterId), c.valueBefore);
    EXPECT_DOUBLE_EQ (c.readControl (*this), c.valueBefore);

    // The value is normalised and converted back on its way to the control. For GAIN, 3.5 becomes
    // 27.5 / 48, about 0.573, and snapping to the 0.5 step gives exactly 3.5 again, so an exact
    // comparison holds.
    processor.setPlainValue (c.parameterId, (float) c.hostValue);
    EXPECT_DOUBLE_EQ (c.readControl (*this), c.controlShowsHostValueAs);
}

// Combo box values are item indices, while setSelectedId takes ids that are one higher: id 3 is
// index 2, "Brick", hence the value 2 after the edit. The host's 0 then shows as index 0, "Soft".
INSTANTIATE_TEST_SUITE_P (
    AttachmentSet, ParameterAttachment,
    ::testing::Values (
        ParameterControlCase {
            "slider", "GAIN",
            [] (AttachmentSetTest& t, kvl::AttachmentSet& a) { a.attachSlider (t.slider, "GAIN"); },
            [] (AttachmentSetTest& t) { return t.slider.getValue(); },
            [] (AttachmentSetTest& t) {
                // Setting the value alone reports no drag, so no gesture would reach the host.
                // This object sends the drag start now and the drag end when the lambda returns,
                // after the value has changed. The button and combo box attachments wrap each
                // change in a gesture themselves.
                const juce::Slider::ScopedDragNotification gesture (t.slider); // as when a value is typed
                t.slider.setValue (12.0, juce::sendNotificationSync);
            },
            -6.0, 12.0, 3.5, 3.5 },
        ParameterControlCase {
            "button", "BYPASS",
            [] (AttachmentSetTest& t, kvl::AttachmentSet& a) { a.attachButton (t.button, "BYPASS"); },
            [] (AttachmentSetTest& t) { return t.button.getToggleState() ? 1.0 : 0.0; },
            [] (AttachmentSetTest& t) { t.button.setToggleState (true, juce::sendNotificationSync); },
            0.0, 1.0, 1.0, 1.0 },
        ParameterControlCase {
            "comboBox", "MODE",
            [] (AttachmentSetTest& t, kvl::AttachmentSet& a) { a.attachComboBox (t.comboBox, "MODE"); },
            [] (AttachmentSetTest& t) { return (double) t.comboBox.getSelectedItemIndex(); },
            [] (AttachmentSetTest& t) { t.comboBox.setSelectedId (3, juce::sendNotificationSync); },
            1.0, 2.0, 0.0, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (AttachmentSetTest, SliderIsSetUpFromTheParameter)
{
    // A new slider runs from 0 to 10 with no interval, so the figures below can only have come
    // from GAIN.
    attachments->attachSlider (slider, "GAIN");

    EXPECT_DOUBLE_EQ (slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 24.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.5);
    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);
}

TEST_F (AttachmentSetTest, ComboBoxIsFilledWithTheValueTextsInParameterOrder)
{
    attachments->attachComboBox (comboBox, "MODE");

    // Stops the test on a wrong count, as the loop below relies on three items.
    ASSERT_EQ (comboBox.getNumItems(), 3);
    const juce::StringArray texts { "Soft", "Hard", "Brick" };

    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ (comboBox.getItemText (index), texts[index]);
        // JUCE keeps id 0 for "nothing selected", so ids run one ahead of the parameter's indices.
        EXPECT_EQ (comboBox.getItemId (index), index + 1);
    }

    EXPECT_EQ (comboBox.getSelectedId(), 2) << "the default, Hard";
}

TEST_F (AttachmentSetTest, UnknownIdentifierLeavesTheControlUnbound)
{
    // A range unlike GAIN's -24 to 24, so that the maximum of 1 checked below shows that the range
    // was left alone.
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25, juce::dontSendNotification);
    attachments->attachSlider (slider, "NOPE");
    attachments->attachButton (button, "NOPE");

    // Both changes notify, so a control that had been bound after all would show up in the host's
    // counters or in the parameter values.
    slider.setValue (0.75, juce::sendNotificationSync);
    button.setToggleState (true, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_FLOAT_EQ (processor.getPlainValue ("GAIN"), -6.0f);
    EXPECT_FLOAT_EQ (processor.getPlainValue ("BYPASS"), 0.0f);
}

TEST_F (AttachmentSetTest, ValueTreeBindingsWriteTheEditorStateThroughTheParametersUndoManager)
{
    // The tree starts without properties, so attaching takes these values from the controls and
    // writes them as the first ones. They are also what undo returns to.
    slider.setRange (0.0, 10.0);
    slider.setValue (2.0, juce::dontSendNotification);
    comboBox.addItemList ({ "a", "b" }, 1);
    comboBox.setSelectedId (1, juce::dontSendNotification);

    attachments->attachValueTreeSlider (slider, "Zoom");
    attachments->attachValueTreeButton (button, "Expanded");
    attachments->attachValueTreeComboBox (comboBox, "Page");

    EXPECT_EQ (editorState.getProperty ("Zoom"), juce::var (2.0));
    EXPECT_EQ (editorState.getProperty ("Expanded"), juce::var (false));
    // The combo box stores the selected id, not the index: the first item gives 1.
    EXPECT_EQ (editorState.getProperty ("Page"), juce::var (1));

    // Groups the three edits below into one transaction, apart from the initial writes, so the
    // single undo brings back 2.0, off and id 1 together. Those values travel from the tree back
    // into the controls.
    processor.undoManager.beginNewTransaction();
    slider.setValue (4.0, juce::sendNotificationSync);
    button.setToggleState (true, juce::sendNotificationSync);
    comboBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (editorState.getProperty ("Zoom"), juce::var (4.0));
    EXPECT_EQ (editorState.getProperty ("Expanded"), juce::var (true));
    EXPECT_EQ (editorState.getProperty ("Page"), juce::var (2));

    processor.undoManager.undo();
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (comboBox.getSelectedId(), 1);

    // The slider outlives the set. Moving it to 9.0 must leave the tree at the 2.0 that undo
    // restored.
    attachments.reset();
    slider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (editorState.getProperty ("Zoom"), juce::var (2.0)) << "the set's bindings go with it";
}
} // namespace
