// The editor base: the look and feel and scale holder shared by every open editor, the
// interface scale restored from and stored into a real settings file, the "EditorState" child
// (reported to the host, taken again after a state restore, bindings and size following it),
// the host's control lookup and highlight, and undo steps through the editor's keys and timer.

#include "EditorBaseTestSupport.h"
#include "kvl/gui/EditorSizeSaver.h"
#include "kvl/gui/GlobalPropertiesFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace editorbase_test;

// The tests seed and read back the scale under this key. It has to be the key the editors
// themselves use, or a seeded 1.25 would never reach the desktop scale.
const juce::String scaleKey { "GlobalScaleFactor" };

// The scale belongs to the process-wide Desktop object, so a value set in one test is still there
// in the next until something sets it again.
float desktopScale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }
void setDesktopScale (float scale) { juce::Desktop::getInstance().setGlobalScaleFactor (scale); }

// The settings file as it is on disk, read by a properties file object of its own.
juce::String storedScaleOnDisk()
{
    // A new properties file object loads the file as it is constructed, so it shows what has
    // really been written and not a value that so far exists only in the shared object's memory.
    // The fallback "absent" tells a missing key apart from a stored empty text.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    juce::PropertiesFile onDisk (kvl::GlobalPropertiesFile::getDefaultFile(), options);
    return onDisk.getValue (scaleKey, "absent");
}

// Every test here has its own HOME, so a settings object made in it reads and writes a file of
// its own. That holds only while no other holder keeps an older settings object alive.
class EditorScaleTest : public ::testing::Test
{
protected:
    // These checks sit in SetUp and not in a constructor because a fatal assertion returns from a
    // void function. When one fails here, the test body is skipped.
    void SetUp() override
    {
        // A scale left behind by an earlier test would otherwise decide what the first editor
        // finds.
        setDesktopScale (1.0f);
        // This handle is a local, so it is released when SetUp returns and the test starts without
        // a holder of its own.
        const auto settings = kvl::GlobalPropertiesFile::getShared();
        ASSERT_EQ (settings->propertiesFile.getFile(), kvl::GlobalPropertiesFile::getDefaultFile())
            << "an older settings object is still held, so this test cannot see its own file";
        // The second guard: the file must lie below the temporary home, so the tests cannot write
        // into the settings of the user who runs them.
        ASSERT_TRUE (settings->propertiesFile.getFile().isAChildOf (home.getFolder()));
    }

    std::unique_ptr<TestEditor> open (GuiTestProcessor& processor) { return std::make_unique<TestEditor> (processor); }

    // Declared first, so the temporary home is in place before the processors are constructed and
    // goes only after they are destroyed.
    ScopedTemporaryHome home;
    // Two processors, because the sharing tests need two editors open at the same time.
    GuiTestProcessor processorA, processorB;
};

// The stored and the live scale are kept different on purpose: the file says 1.25 while the
// desktop is moved to 1.5. Each step can then tell which of the two was used, and when the file
// was written.
TEST_F (EditorScaleTest, EditorsShareLookAndFeelAndScaleWhichIsStoredWhenTheLastCloses)
{
    // The handle is a temporary, the only holder at this point, so the settings object goes at the
    // end of this statement and the file is written before the next line reads it.
    kvl::GlobalPropertiesFile::getShared()->propertiesFile.setValue (scaleKey, 1.25);
    ASSERT_EQ (storedScaleOnDisk(), "1.25") << "written when the settings object went";

    auto first = open (processorA);
    EXPECT_FLOAT_EQ (desktopScale(), 1.25f) << "restored by the first editor";
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first->getSharedLookAndFeel().get());

    setDesktopScale (1.5f); // as the Scaling menu does
    auto second = open (processorB);
    // The file still holds 1.25 here, so a second restore would show as a step back from 1.5.
    EXPECT_FLOAT_EQ (desktopScale(), 1.5f) << "not restored again while an editor is open";
    EXPECT_EQ (second->getSharedLookAndFeel(), first->getSharedLookAndFeel());
    EXPECT_EQ (second->getGlobalScaleFactor().getSharedInternal(), first->getGlobalScaleFactor().getSharedInternal());

    // A weak pointer, so that watching the look and feel does not keep it alive past the last
    // editor.
    const std::weak_ptr<kvl::MyLookAndFeel> lookAndFeel = first->getSharedLookAndFeel();
    closeEditor (first);
    EXPECT_EQ (storedScaleOnDisk(), "1.25") << "nothing stored while an editor is open";
    EXPECT_FALSE (lookAndFeel.expired());

    closeEditor (second);
    EXPECT_EQ (storedScaleOnDisk(), "1.5");
    EXPECT_TRUE (lookAndFeel.expired()) << "the look and feel goes with the last editor";
    // The default must not go on pointing at the destroyed object. The cast gives null because
    // whatever is the default now is of another type.
    EXPECT_EQ (dynamic_cast<kvl::MyLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // The desktop is moved away from 1.5 first, so that finding 1.5 after reopening can come only
    // from the stored value.
    setDesktopScale (1.0f);
    auto reopened = open (processorA);
    EXPECT_FLOAT_EQ (desktopScale(), 1.5f) << "the scale stored at the last close comes back";
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), reopened->getSharedLookAndFeel().get());
    closeEditor (reopened);
}

// One row of the table: a stored text, the scale it gives on opening, and the number written back
// on closing. The stored value is text because some rows are not numbers at all.
struct StoredScaleCase
{
    // Also used as the test's name suffix, so it has to be unique in the table and made of letters
    // and digits only.
    const char* name;
    const char* stored;    // nullptr: no stored scale
    float expectedScale;   // the desktop scale after the editor opened (from 1.75)
    double storedAtClose;  // the value in the settings after it closed
};

// GoogleTest finds this overload through the argument's type and prints the row's name in
// messages. Without it the struct would appear as raw bytes.
void PrintTo (const StoredScaleCase& c, std::ostream* os) { *os << c.name; }

class StoredScale : public EditorScaleTest, public ::testing::WithParamInterface<StoredScaleCase>
{
};

// A finite number is limited to 0.5 to 2, and one that is not finite becomes 1. For example "3.0"
// opens at 2.0, and closing writes that 2.0 back over the 3.0.
TEST_P (StoredScale, IsLimitedAppliedAndStoredBack)
{
    const auto& c = GetParam();
    // Held by the test, the settings object stays in memory: what the editor reads and writes
    // is seen here directly (the file itself is covered above).
    const auto settings = kvl::GlobalPropertiesFile::getShared();
    // With nullptr the key is not set at all, which is a different case from the stored empty
    // text: the empty text reads as zero and gives 0.5, the missing key leaves 1.75 alone.
    if (c.stored != nullptr)
        settings->propertiesFile.setValue (scaleKey, c.stored);

    // No row that has a stored text expects 1.75, so an editor that ignored the stored value could
    // not pass by accident.
    setDesktopScale (1.75f);
    auto editor = open (processorA);
    EXPECT_FLOAT_EQ (desktopScale(), c.expectedScale);
    EXPECT_TRUE (std::isfinite (desktopScale()));

    closeEditor (editor);
    // The fallback of -1 equals no expected value, so a key that is missing after the close fails
    // the comparison.
    EXPECT_DOUBLE_EQ (settings->propertiesFile.getDoubleValue (scaleKey, -1.0), c.storedAtClose);
}

// The last rows mark where a number stops being finite. 1e300 is a finite double, though too large
// for a float, so it is limited to 2 as 3.0 is. 1e400 is infinite already as a double and gives 1.
// An exponent too large for an int behaves the same way: with a plus sign it counts as infinite,
// with a minus sign as zero, which is raised to 0.5.
INSTANTIATE_TEST_SUITE_P (
    EditorBase, StoredScale,
    ::testing::Values (
        StoredScaleCase { "AboveTheRangeGivesTwo", "3.0", 2.0f, 2.0 },
        StoredScaleCase { "BelowTheRangeGivesOneHalf", "0.25", 0.5f, 0.5 },
        StoredScaleCase { "InsideTheRangeIsKept", "1.25", 1.25f, 1.25 },
        StoredScaleCase { "BoundsAreKept", "2", 2.0f, 2.0 },
        StoredScaleCase { "NegativeGivesOneHalf", "-4", 0.5f, 0.5 },
        StoredScaleCase { "TextThatIsNoNumberReadsAsZero", "large", 0.5f, 0.5 },
        StoredScaleCase { "EmptyTextReadsAsZero", "", 0.5f, 0.5 },
        StoredScaleCase { "NotANumberGivesTheDefault", "nan", 1.0f, 1.0 },
        StoredScaleCase { "InfinityGivesTheDefault", "inf", 1.0f, 1.0 },
        StoredScaleCase { "NegativeInfinityGivesTheDefault", "-inf", 1.0f, 1.0 },
        StoredScaleCase { "OverflowGivesTheDefault", "1e400", 1.0f, 1.0 },
        StoredScaleCase { "BeyondTheFloatRangeGivesTwo", "1e300", 2.0f, 2.0 },
        StoredScaleCase { "ExponentBeyondTheIntRangeGivesTheDefault", "1e7777777777777777777", 1.0f, 1.0 },
        StoredScaleCase { "NegativeExponentBeyondTheIntRangeGivesOneHalf", "1e-7777777777777777777", 0.5f, 0.5 },
        StoredScaleCase { "NoStoredScaleLeavesTheDesktopScale", nullptr, 1.75f, 1.75 }),
    [] (const auto& info) { return std::string (info.param.name); });

// On closing, a scale that is no number must leave the stored one alone. Were it written, the
// usable 1.25 would be lost for the next session.
TEST_F (EditorScaleTest, ScaleThatIsNotANumberAtCloseIsNotStored)
{
    const auto settings = kvl::GlobalPropertiesFile::getShared();
    settings->propertiesFile.setValue (scaleKey, 1.25);

    auto editor = open (processorA);
    setDesktopScale (std::numeric_limits<float>::quiet_NaN());
    closeEditor (editor);
    // The desktop gets a finite scale back at once, because it outlives this test.
    setDesktopScale (1.0f);

    EXPECT_EQ (settings->propertiesFile.getValue (scaleKey), "1.25");
}

//==============================================================================
// Records what the host is told.
struct HostDisplayRecorder : juce::AudioProcessorListener
{
    // Parameter moves are left out of both counters, so a test may change parameters without
    // disturbing its counts.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Only a notification whose single flag is the non-parameter state counts as the expected
    // kind. One that also carries, say, a latency change goes to the other counter, which the
    // tests can then require to be zero.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged && ! details.parameterInfoChanged && ! details.programChanged && ! details.latencyChanged)
            ++nonParameterStateChanges;
        else
            ++otherChanges;
    }

    int nonParameterStateChanges = 0, otherChanges = 0;
};

class EditorStateTest : public ::testing::Test
{
protected:
    EditorStateTest() { processor.addListener (&host); }
    // The editor works on the processor, so it is closed first. The recorder is declared after the
    // processor and destroyed before it, so it has to be unregistered here or the processor would
    // keep a pointer to a dead listener.
    ~EditorStateTest() override
    {
        closeEditor (editor);
        processor.removeListener (&host);
    }

    // Looked up anew on each call, because a state restore replaces the tree and a child kept from
    // earlier would belong to the old one. The result is an invalid tree when there is no such
    // child.
    juce::ValueTree stateChild() const { return processor.apvts.state.getChildWithName ("EditorState"); }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // A state saved by a version that kept nothing on the editor side.
    juce::MemoryBlock savedStateWithoutEditorState()
    {
        // copyState gives an independent copy, so removing the child from it leaves the
        // processor's live state and the open editor untouched.
        auto copy = processor.apvts.copyState();
        copy.removeChild (copy.getChildWithName ("EditorState"), nullptr);
        juce::MemoryBlock block;
        {
            // The inner scope matters: the stream may reserve more of the block than it uses, and
            // trims it to the written length only when it is destroyed.
            juce::MemoryOutputStream stream (block, false);
            copy.writeToStream (stream);
        }
        return block;
    }

    ScopedTemporaryHome home;
    GuiTestProcessor processor;
    HostDisplayRecorder host;
    std::unique_ptr<TestEditor> editor;
};

// Opening an editor adds the child, closing it leaves the child in place, and the next editor
// takes up the same one.
TEST_F (EditorStateTest, ChildIsCreatedOnceAndOutlivesTheEditor)
{
    ASSERT_FALSE (stateChild().isValid());
    editor = std::make_unique<TestEditor> (processor);

    EXPECT_TRUE (stateChild().isValid());
    EXPECT_EQ (editor->getEditorState(), stateChild());
    EXPECT_EQ (stateChild().getProperty ("Zoom"), juce::var (1.0)) << "the binding stored its control's value";

    closeEditor (editor);
    editor = std::make_unique<TestEditor> (processor);
    // A second child made by the second editor would give five here.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), 4) << "three parameters and one editor state";
    EXPECT_EQ (editor->getEditorState(), stateChild());

    juce::ValueTree restored;
    {
        const auto block = savedState();
        restored = juce::ValueTree::readFromData (block.getData(), block.getSize());
    }
    EXPECT_TRUE (restored.getChildWithName ("EditorState").isValid()) << "saved with the state";
}

TEST_F (EditorStateTest, EveryChangeInsideTheEditorStateIsReportedToTheHostOnce)
{
    editor = std::make_unique<TestEditor> (processor);
    // Clears both counters, including whatever opening the editor reported. The assignment keeps
    // the object at its address, so it stays registered with the processor.
    host = {};

    auto& state = editor->getEditorState();
    state.setProperty ("a", 1, nullptr);
    EXPECT_EQ (host.nonParameterStateChanges, 1);

    // Two changes in one line, a new nested child and a property in it, and the count is expected
    // to rise by one for the pair.
    state.getOrCreateChildWithName ("Deeper", nullptr).setProperty ("b", 2, nullptr);
    EXPECT_EQ (host.nonParameterStateChanges, 2);

    // The slider's binding writes the new value into the tree, and that write is the third report.
    // The synchronous notification makes it happen before the next line, without the message loop.
    editor->zoomSlider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (host.nonParameterStateChanges, 3);

    // Listeners on a ValueTree also hear changes in the trees below it. One placed on the root
    // without a filter would count both of these writes, since the root is the parent of the
    // editor state and of the parameters.
    processor.apvts.state.setProperty ("outside", 3, nullptr);
    processor.apvts.state.getChildWithProperty ("id", "GAIN").setProperty ("value", 3.0f, nullptr);
    EXPECT_EQ (host.nonParameterStateChanges, 3) << "the parameter state outside is not the editor's";
    EXPECT_EQ (host.otherChanges, 0);
}

// ValueTree objects are counted references to shared data. When nothing else holds the old tree it
// disappears with the restore. When something does, a listener or binding still attached to it
// would keep working on the wrong tree, so both situations are tested.
struct RestoreCase
{
    const char* name;
    bool withEditorState;        // the restored state has an "EditorState" child with properties
    bool oldStateHeldElsewhere;  // something else keeps the replaced tree alive
};

void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

class StateRestore : public EditorStateTest, public ::testing::WithParamInterface<RestoreCase>
{
};

// The values move from 3.0 and 320 x 240 at the save to 1.5 and 300 x 200 afterwards. After the
// restore, each check can tell by the number whether the control and the window followed the
// restored state.
TEST_P (StateRestore, EditorTakesTheRestoredChildAndItsListenersFollow)
{
    const auto& c = GetParam();
    editor = std::make_unique<TestEditor> (processor);
    // A local of the test, so it is destroyed before the fixture closes the editor it refers to.
    kvl::EditorSizeSaver sizeSaver (*editor);

    auto& state = editor->getEditorState();
    state.setProperty ("Zoom", 3.0, nullptr);
    editor->setSize (320, 240);
    sizeSaver.saveSize();
    const auto saved = c.withEditorState ? savedState() : savedStateWithoutEditorState();

    // Everything changes after the save.
    state.setProperty ("Zoom", 1.5, nullptr);
    editor->setSize (300, 200);
    sizeSaver.saveSize();
    // Shows that the binding carries values from the tree to the control before the restore, so a
    // 3.0 seen later must come from the restored state.
    ASSERT_DOUBLE_EQ (editor->zoomSlider.getValue(), 1.5);

    // Copying a ValueTree copies the reference and not the data, so this keeps the very tree alive
    // that the restore replaces. Otherwise it stays invalid, and the check at the end is skipped.
    const auto heldElsewhere = c.oldStateHeldElsewhere ? processor.apvts.state : juce::ValueTree();
    host = {};
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    const auto child = stateChild();
    ASSERT_TRUE (child.isValid());
    EXPECT_EQ (editor->getEditorState(), child) << "the child of the restored state";
    EXPECT_EQ (processor.apvts.state.getChildWithName ("EditorState"), child);

    if (c.withEditorState)
    {
        EXPECT_EQ (child.getProperty ("Zoom"), juce::var (3.0));
        EXPECT_DOUBLE_EQ (editor->zoomSlider.getValue(), 3.0) << "the binding followed";
        EXPECT_EQ (editor->getBounds().getWidth(), 320) << "the size saver followed";
        EXPECT_EQ (editor->getBounds().getHeight(), 240);
        // Only a lower bound, because a restore may pass on more than one change.
        EXPECT_GE (host.nonParameterStateChanges, 1);
    }
    else
    {
        // Zoom stays unset in the new child: the binding does not copy the slider's 1.5 into it.
        // The first value it gets is the 2.5 written below.
        EXPECT_EQ (child.getNumProperties(), 0) << "a new empty child, not written by the binding";
        EXPECT_DOUBLE_EQ (editor->zoomSlider.getValue(), 1.5) << "the control keeps its value";
        EXPECT_EQ (editor->getWidth(), 300);
    }

    // The bindings write into the restored child from now on.
    editor->zoomSlider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (stateChild().getProperty ("Zoom"), juce::var (2.5));
    // The old tree last held Zoom 1.5. Finding 2.5 there would mean that the binding still writes
    // to the replaced tree.
    if (heldElsewhere.isValid())
    {
        EXPECT_NE (heldElsewhere.getChildWithName ("EditorState").getProperty ("Zoom"), juce::var (2.5));
    }
}

INSTANTIATE_TEST_SUITE_P (
    EditorBase, StateRestore,
    ::testing::Values (RestoreCase { "WithEditorState", true, false },
                       RestoreCase { "WithoutEditorState", false, false },
                       RestoreCase { "WithEditorStateWhileTheOldTreeLivesOn", true, true },
                       RestoreCase { "WithoutEditorStateWhileTheOldTreeLivesOn", false, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorStateTest, SizeSaverAppliesOtherWritersSizesButNotItsOwn)
{
    editor = std::make_unique<TestEditor> (processor);
    // Held by pointer so that it can be destroyed in the middle of the test, while the editor
    // lives on.
    auto sizeSaver = std::make_unique<kvl::EditorSizeSaver> (*editor);
    auto& state = editor->getEditorState();

    sizeSaver->restoreSize (280, 190);
    EXPECT_EQ (editor->getWidth(), 280) << "the default without a stored size";
    EXPECT_EQ (editor->getHeight(), 190);

    editor->setSize (350, 260);
    sizeSaver->saveSize();
    EXPECT_EQ (state.getProperty ("Editor width"), juce::var (350));
    EXPECT_EQ (state.getProperty ("Editor height"), juce::var (260));

    editor->setSize (100, 100); // the saver is not told of its own write, so nothing moves it back
    // The saver must react to its own two properties only. Reacting to this one would bring back
    // the stored 350 x 260.
    state.setProperty ("Unrelated", 1, nullptr);
    EXPECT_EQ (editor->getWidth(), 100);

    // Only the width is written, but the saver applies the whole stored size: the editor goes from
    // 100 x 100 to 400 x 260, the 260 coming from the earlier save.
    state.setProperty ("Editor width", 400, nullptr); // another writer
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 260);

    sizeSaver.reset();
    state.setProperty ("Editor width", 410, nullptr);
    EXPECT_EQ (editor->getWidth(), 400) << "a destroyed saver hears nothing";
}

// A stored width is taken when it is a whole number from 1 to 16384, also when it is held as text.
// For anything else the default of 280 is used.
TEST_F (EditorStateTest, SizeSaverTakesOnlyPlausibleStoredSizes)
{
    editor = std::make_unique<TestEditor> (processor);
    kvl::EditorSizeSaver sizeSaver (*editor);
    auto& state = editor->getEditorState();

    const struct
    {
        // A var, because the tree can hold any type under this name: 1.0e300 and NaN fit no int,
        // and 320.5 is no whole number of pixels.
        juce::var stored;
        int expectedWidth;
    } cases[] = {
        { 500, 500 },
        { "420", 420 },
        { 1, 1 },
        { 16384, 16384 },
        { 0, 280 },
        { -20, 280 },
        { 16385, 280 },
        { 1.0e300, 280 },
        { 320.5, 280 },
        { std::numeric_limits<double>::quiet_NaN(), 280 },
        { "wide", 280 },
    };

    for (const auto& c : cases)
    {
        state.setProperty ("Editor width", c.stored, nullptr);
        sizeSaver.restoreSize (280, 190);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.stored.toString();
        // The height is never stored in this test, so it is the default in every row. Width and
        // height are judged separately: the first row gives 500 x 190.
        EXPECT_EQ (editor->getHeight(), 190);
    }
}

//==============================================================================
class HostControlTest : public ::testing::Test
{
protected:
    // The members' initialisers have already opened the editor when this body runs, so the slider
    // and its children exist.
    HostControlTest()
    {
        // The slider's text box (a child of the slider) and, once edited, its text editor.
        for (auto* child : editor->gainSlider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                textBox = label;

        if (textBox != nullptr)
        {
            // A Label creates its text editor only for the time of editing, so it has to be opened
            // before the pointer can be taken.
            textBox->showEditor();
            textEditor = textBox->getCurrentTextEditor();
        }
    }

    ~HostControlTest() override { closeEditor (editor); }

    ScopedTemporaryHome home;
    GuiTestProcessor processor;
    // Opened by the initialiser, which needs the processor declared above it.
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor> (processor);
    // Both pointers only observe: the slider owns its text box, and the box owns its text editor.
    // They stay null when the search finds nothing.
    juce::Label* textBox = nullptr;
    juce::TextEditor* textEditor = nullptr;
    juce::Component outside;
};

TEST_F (HostControlTest, ControlLookupTable)
{
    // The fixture's constructor cannot stop a test, so its two pointers are checked here before
    // the table dereferences them.
    ASSERT_NE (textBox, nullptr);
    ASSERT_NE (textEditor, nullptr);
    // The indices are asked for and not written down, so the table does not depend on the order of
    // the parameters.
    const int gain = editor->indexOf ("GAIN");
    const int mode = editor->indexOf ("MODE");
    const int bypass = editor->indexOf ("BYPASS");

    // A component nested in a mapped control counts as that control: the text editor lies in the
    // text box and the box in the slider, so all three give the index of GAIN. Everything without
    // a mapped control gives -1.
    const struct
    {
        const char* name;
        juce::Component* control;
        int expected;
    } cases[] = {
        { "mapped slider", &editor->gainSlider, gain },
        { "its text box", textBox, gain },
        { "the text box's editor", textEditor, gain },
        { "mapped combo box", &editor->modeBox, mode },
        { "mapped button", &editor->bypassButton, bypass },
        { "slider bound to the editor state only", &editor->zoomSlider, -1 },
        { "unmapped child", &editor->unmapped, -1 },
        { "the editor itself", editor.get(), -1 },
        { "a component outside the editor", &outside, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (editor->getControlParameterIndex (*c.control), c.expected) << c.name;
}

TEST_F (HostControlTest, HighlightTable)
{
    const auto red = juce::Colour (0xffff2020);
    const auto faint = juce::Colour (0x40ffffff);
    const auto transparent = juce::Colour (0x00000000);
    // A marker that no highlight call is given, so a control that still has it was not touched.
    const auto untouched = juce::Colour (0x12345678);
    const int gain = editor->indexOf ("GAIN");
    const int bypass = editor->indexOf ("BYPASS");

    // Removing a highlight sets the transparent colour, whatever colour the host suggests: the
    // third row passes red and expects 0x00000000. A suggested colour is taken with its alpha, as
    // the faint one shows.
    const struct
    {
        const char* name;
        int parameterIndex;
        bool highlighted;
        juce::Colour suggested;
        juce::Colour gainColour, bypassColour, modeColour;
    } cases[] = {
        { "highlight the slider", gain, true, red, red, untouched, untouched },
        { "highlight the button", bypass, true, faint, untouched, faint, untouched },
        { "remove the slider's highlight", gain, false, red, transparent, untouched, untouched },
        { "a parameter that no control maps", 99, true, red, untouched, untouched, untouched },
        { "no parameter", -1, true, red, untouched, untouched, untouched },
    };

    for (const auto& c : cases)
    {
        // Each row starts from the marker on all three controls, so no row sees the result of the
        // one before.
        for (auto* control : std::initializer_list<juce::Component*> { &editor->gainSlider, &editor->bypassButton, &editor->modeBox })
            control->setColour (kvl::MyColourIds::hostHighlightColourId, untouched);

        editor->setControlHighlight ({ c.parameterIndex, c.highlighted, c.suggested });

        EXPECT_EQ (editor->gainSlider.findColour (kvl::MyColourIds::hostHighlightColourId), c.gainColour) << c.name;
        EXPECT_EQ (editor->bypassButton.findColour (kvl::MyColourIds::hostHighlightColourId), c.bypassColour) << c.name;
        EXPECT_EQ (editor->modeBox.findColour (kvl::MyColourIds::hostHighlightColourId), c.modeColour) << c.name;
    }
}

//==============================================================================
class EditorUndoTest : public ::testing::Test
{
protected:
    ~EditorUndoTest() override { closeEditor (editor); }

    // Lets the editor's 500 ms undo timer tick at least once, with the parameters' values
    // copied into the tree (where the undo manager records them) before and after.
    void letTheUndoTimerTick()
    {
        processor.flushParametersToTree();
        // 600 ms are one timer period of 500 ms and 100 ms to spare.
        pumpMessages (600);
        processor.flushParametersToTree();
    }

    ScopedTemporaryHome home;
    GuiTestProcessor processor;
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor> (processor);
};

// The timer may close an undo step only between gestures. If a tick during the drag did so, a
// single undo would stop at a value on the way, such as 6, and not at the -6 from before.
TEST_F (EditorUndoTest, OneDragAcrossSeveralTicksIsOneUndoStep)
{
    // Brings the initial values into the tree and lets a tick pass, so that they do not end up in
    // the same undo step as the drag.
    letTheUndoTimerTick();
    auto& slider = editor->gainSlider;
    // Turns a parameter value into the x position that stands for it, so the drag follows the
    // slider's real layout.
    const auto trackX = [&slider] (float value) { return (float) slider.getPositionOfValue (value); };

    dragThrough (slider, { { trackX (0.0f), 15.0f }, { trackX (6.0f), 15.0f }, { trackX (12.0f), 15.0f } },
                 [this] { letTheUndoTimerTick(); });
    letTheUndoTimerTick();
    ASSERT_FLOAT_EQ (processor.getPlainValue ("GAIN"), 12.0f);

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.getPlainValue ("GAIN"), -6.0f) << "the value from before the drag";
    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);

    processor.undoManager.redo();
    EXPECT_FLOAT_EQ (processor.getPlainValue ("GAIN"), 12.0f);
}

// No timer tick falls between the two gestures, so the gestures themselves have to separate the
// undo steps. Were they one step, the first undo would also reset BYPASS.
TEST_F (EditorUndoTest, EachGestureIsOneUndoStepAndTheKeysReachTheUndoManager)
{
    // Key presses enter through the native window's peer, which exists only while the component is
    // on the desktop.
    editor->addToDesktop (0);
    ASSERT_NE (editor->getPeer(), nullptr) << "needs a display (the tests run under Xvfb)";
    processor.flushParametersToTree();

    // Two gestures in quick succession, with no tick between them.
    editor->bypassButton.setToggleState (true, juce::sendNotificationSync);
    processor.flushParametersToTree();
    editor->modeBox.setSelectedId (3, juce::sendNotificationSync);
    processor.flushParametersToTree();

    // Takes the route of a real key press and returns whether anything used it.
    const auto press = [this] (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); };
    const juce::KeyPress undo ('z', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress redo ('y', juce::ModifierKeys::ctrlModifier, 0);

    // The latest gesture is undone first, so MODE goes back while BYPASS stays at 1.
    EXPECT_TRUE (press (undo));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("MODE"), 1.0f);
    EXPECT_FLOAT_EQ (processor.getPlainValue ("BYPASS"), 1.0f) << "the other gesture stays";
    EXPECT_TRUE (press (undo));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("BYPASS"), 0.0f);
    EXPECT_FALSE (editor->bypassButton.getToggleState());

    // Redo brings back what was undone last, and that was BYPASS.
    EXPECT_TRUE (press (redo));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("BYPASS"), 1.0f);
    // A combination without a meaning here must be reported as unused, so that others can still
    // handle it.
    EXPECT_FALSE (press (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)));
    editor->removeFromDesktop();
}
} // namespace
