// The kit's value-tree bindings, one typed suite for the slider, button and combo-box forms:
// which side wins when a binding is made, both directions of the link without echoes, undo,
// the bound tree object being redirected to another tree, and detaching on destruction.

#include "kvl/gui/ValueTreeAttachments.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Per control: how to make one, its starting value, a stored value that differs from it and
// another value that differs from the stored one, and how a user changes it.
struct SliderKind
{
    using Control = juce::Slider;
    using Binding = kvl::ValueTreeSliderAttachment;

    static void prepare (juce::Slider& slider)
    {
        // The range goes first because a slider clamps its value to it. 1.0, 7.5 and 3.25 all lie
        // within 0 to 10 and no step interval is set, so they come back unrounded and can be
        // compared exactly.
        slider.setRange (0.0, 10.0);
        slider.setValue (1.0, juce::dontSendNotification);
    }
    static juce::var initial() { return 1.0; }
    static juce::var stored() { return 7.5; }
    static juce::var other() { return 3.25; }
    static juce::var read (const juce::Slider& slider) { return slider.getValue(); }
    // Synchronous notification calls the listeners before the setter returns, so a test can check
    // the tree on its next line without running a message loop.
    static void userSets (juce::Slider& slider, const juce::var& value) { slider.setValue (value, juce::sendNotificationSync); }
};

struct ButtonKind
{
    using Control = juce::ToggleButton;
    using Binding = kvl::ValueTreeButtonAttachment;

    // A new toggle button is already off, which is what initial() states.
    static void prepare (juce::ToggleButton&) {}
    static juce::var initial() { return false; }
    static juce::var stored() { return true; }
    // With only two states this has to equal initial(); the tests need it to differ from stored()
    // only.
    static juce::var other() { return false; }
    static juce::var read (const juce::ToggleButton& button) { return button.getToggleState(); }
    static void userSets (juce::ToggleButton& button, const juce::var& value) { button.setToggleState (value, juce::sendNotificationSync); }
};

struct ComboBoxKind
{
    using Control = juce::ComboBox;
    using Binding = kvl::ValueTreeComboBoxAttachment;

    static void prepare (juce::ComboBox& comboBox)
    {
        // Item ids count up from 1, so the items get 1, 2 and 3; id 0 would mean that nothing is
        // selected.
        comboBox.addItemList ({ "one", "two", "three" }, 1);
        comboBox.setSelectedId (1, juce::dontSendNotification);
    }
    static juce::var initial() { return 1; }
    static juce::var stored() { return 3; }
    static juce::var other() { return 2; }
    static juce::var read (const juce::ComboBox& comboBox) { return comboBox.getSelectedId(); }
    static void userSets (juce::ComboBox& comboBox, const juce::var& value) { comboBox.setSelectedId (value, juce::sendNotificationSync); }
};

// Counts the property changes that reach a tree's listeners.
struct ChangeCounter : juce::ValueTree::Listener
{
    // A tree calls this only for a write that really changes a value, and also for changes in its
    // descendants.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};

const juce::Identifier property { "Bound" };

template <typename Kind>
class ValueTreeBinding : public ::testing::Test
{
protected:
    using Control = typename Kind::Control;
    using Binding = typename Kind::Binding;

    // The control holds initial() before a test can make a binding.
    ValueTreeBinding() { Kind::prepare (control); }

    // The binding gets the fixture's own tree object, not a second handle to the same data, so
    // assigning another tree to that member reaches the binding as a redirection.
    std::unique_ptr<Binding> bind() { return std::make_unique<Binding> (tree, control, property, &undoManager); }

    juce::UndoManager undoManager;
    juce::ValueTree tree { "EditorState" };
    Control control;
};

using Kinds = ::testing::Types<SliderKind, ButtonKind, ComboBoxKind>;
// Each test runs once per kind. A further kind needs the same aliases and static functions, with a
// stored() that differs from both initial() and other().
TYPED_TEST_SUITE (ValueTreeBinding, Kinds);

TYPED_TEST (ValueTreeBinding, ControlValueIsStoredUndoablyWhenTheTreeLacksTheProperty)
{
    this->undoManager.beginNewTransaction();
    const auto binding = this->bind();

    EXPECT_EQ (this->tree.getProperty (property), TypeParam::initial());
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::initial());

    // The property did not exist before the binding wrote it, so undoing that write removes it
    // again instead of restoring an older value.
    this->undoManager.undo();
    EXPECT_FALSE (this->tree.hasProperty (property));
}

TYPED_TEST (ValueTreeBinding, StoredValueIsLoadedIntoTheControl)
{
    // Stored without the undo manager, so canUndo() below could only turn true through a write by
    // the binding itself.
    this->tree.setProperty (property, TypeParam::stored(), nullptr);
    const auto binding = this->bind();

    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());
    EXPECT_EQ (this->tree.getProperty (property), TypeParam::stored());
    EXPECT_FALSE (this->undoManager.canUndo());
}

TYPED_TEST (ValueTreeBinding, UserChangeIsWrittenOnceAndUndoable)
{
    const auto binding = this->bind();
    ChangeCounter counter;
    // Attached after the binding is made, so that its first write of the control's value is not
    // counted.
    this->tree.addListener (&counter);

    // Separates the user's change from the write made on binding. In one shared transaction, the
    // undo below would remove the property instead of going back to initial().
    this->undoManager.beginNewTransaction();
    TypeParam::userSets (this->control, TypeParam::stored());

    EXPECT_EQ (this->tree.getProperty (property), TypeParam::stored());
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());
    EXPECT_EQ (counter.changes, 1);

    this->undoManager.undo();
    EXPECT_EQ (this->tree.getProperty (property), TypeParam::initial());
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::initial()) << "the undone value reaches the control";
    // The tree outlives the counter and would otherwise keep a pointer to a destroyed listener.
    this->tree.removeListener (&counter);
}

TYPED_TEST (ValueTreeBinding, OutsideChangesOfTheBoundTreeOnlyMoveTheControl)
{
    const auto binding = this->bind();

    this->tree.setProperty (property, TypeParam::stored(), nullptr);
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());

    // Listeners of a tree also hear of changes in its children, so the property name alone does
    // not identify the bound value. For the slider, the child gets 3.25 while the control has to
    // stay at 7.5.
    auto child = this->tree.getOrCreateChildWithName ("Child", nullptr);
    child.setProperty (property, TypeParam::other(), nullptr);
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored()) << "a property of the same name below is not ours";

    this->tree.setProperty ("Unrelated", TypeParam::other(), nullptr);
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());

    // A removal is reported as a property change too, but reading the property then gives a void
    // value, which would turn into 0 or false if it were passed on to the control.
    this->tree.removeProperty (property, nullptr);
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored()) << "a removed property leaves the control";
    EXPECT_FALSE (this->tree.hasProperty (property));
}

TYPED_TEST (ValueTreeBinding, RedirectedTreeObjectBringsItsValueOrLeavesTheControl)
{
    const auto binding = this->bind();

    juce::ValueTree restored { "EditorState" };
    restored.setProperty (property, TypeParam::stored(), nullptr);
    // Assignment makes the tree object refer to the data of restored and tells its listeners of
    // the redirection; no property change is reported.
    this->tree = restored;
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());

    // This handle shares its data with the tree object after the assignment, so it shows whatever
    // the binding writes, although it is const itself.
    const juce::ValueTree empty { "EditorState" };
    this->tree = empty;
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());
    EXPECT_FALSE (empty.hasProperty (property)) << "the new tree is not written";

    // The control still holds stored(), so other() is a real change for it and its listeners are
    // notified.
    TypeParam::userSets (this->control, TypeParam::other());
    EXPECT_EQ (empty.getProperty (property), TypeParam::other()) << "the binding writes into the tree it now refers to";
    EXPECT_EQ (restored.getProperty (property), TypeParam::stored());
}

TYPED_TEST (ValueTreeBinding, DestroyedBindingLeavesControlAndTreeApart)
{
    // Making the binding has already stored initial() in the tree, which is why that value, and
    // not a missing property, is expected below.
    this->bind().reset();

    TypeParam::userSets (this->control, TypeParam::stored());
    EXPECT_EQ (this->tree.getProperty (property), TypeParam::initial());

    this->tree.setProperty (property, TypeParam::other(), nullptr);
    EXPECT_EQ (TypeParam::read (this->control), TypeParam::stored());
}

//==============================================================================
TEST (ValueTreeButtonBinding, HoverAndPressWriteTheSameToggleStateWhichChangesNothing)
{
    juce::ValueTree tree { "EditorState" };
    juce::ToggleButton button;
    button.setToggleState (true, juce::dontSendNotification);
    kvl::ValueTreeButtonAttachment binding (tree, button, property, nullptr);
    ChangeCounter counter;
    tree.addListener (&counter);

    // Each state differs from the one before, so the button notifies its listeners three times,
    // while its toggle state stays true because no click takes place.
    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
        button.setState (state);

    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (static_cast<bool> (tree.getProperty (property)));
    tree.removeListener (&counter);
}

TEST (ValueTreeSliderBinding, StoredValueThatDiffersOnlyByRoundingLeavesTheSliderAlone)
{
    struct Recorder : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++calls; }
        int calls = 0;
    };

    juce::ValueTree tree { "EditorState" };
    juce::Slider slider;
    slider.setRange (0.0, 10.0);
    slider.setValue (5.0, juce::dontSendNotification);
    kvl::ValueTreeSliderAttachment binding (tree, slider, property, nullptr);
    Recorder recorder;
    // Added once the binding exists, so only calls caused by the later tree changes are counted.
    slider.addListener (&recorder);

    // One step of the double above 5: a change for the tree, the same value for the slider.
    tree.setProperty (property, std::nextafter (5.0, 6.0), nullptr);
    // Doubles between 4 and 8 lie 2^-50 apart, about 8.9e-16, so the tree now holds 5 plus that
    // amount. The exact comparison on the next line would show even this difference in the slider.
    EXPECT_EQ (recorder.calls, 0);
    EXPECT_EQ (slider.getValue(), 5.0);

    // A clear change shows that the binding and the recorder are both connected, so the zero above
    // does not come from a dead link.
    tree.setProperty (property, 0.75, nullptr);
    EXPECT_EQ (recorder.calls, 1);
    EXPECT_EQ (slider.getValue(), 0.75);
    slider.removeListener (&recorder);
}
} // namespace
