// What a restore makes of the values it finds: every parameter entry ends up with a finite
// number inside the parameter's range, missing entries are added, and a tree that would
// outgrow the stream check once completed is ignored, so the plug-in's own save always
// passes its own check.

#include "CraftedStreams.h"
#include "StateTestSupport.h"

#include "kvl/processor/ValueTreeStreamCheck.h"
#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using juce::ValueTree;
using juce::var;

// A void value leaves the entry without a "value" property at all, which is how the "Missing" case
// is made. The id is a var rather than a string so that a test can put a NaN there too.
ValueTree entry (const var& id, const var& value)
{
    ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    if (! value.isVoid())
        child.setProperty ("value", value, nullptr);
    return child;
}

// Turns the tree into stream bytes first, so a test goes through the same reading and checking as
// a saved state instead of handing over a tree directly.
void restore (DrellinAudioProcessor& processor, const ValueTree& tree)
{
    state::restore (processor, crafted::streamOf (tree));
}

struct StoredValue
{
    const char* name;
    // The var's type matters as much as its number: 40 arrives as an int, 62.5 as a double and
    // "12.5 %" as text. A void var means that no value is stored.
    var stored;
    float mix; // what Mix takes from it
};

void PrintTo (const StoredValue& c, std::ostream* os) { *os << c.name; }

class StoredMix : public ::testing::TestWithParam<StoredValue>
{
};

// The tree holds a single MIX entry, so the restore also has to complete it with the other
// parameters. The parameter and the tree are checked separately, because a corrected parameter
// could still leave the bad value in the tree, from where it would be saved again.
TEST_P (StoredMix, BecomesAFiniteNumberInRangeInTheParameterAndTheTree)
{
    DrellinAudioProcessor processor;
    ValueTree tree ("Parameters");
    tree.appendChild (entry ("MIX", GetParam().stored), nullptr);
    restore (processor, tree);

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("MIX")->load(), GetParam().mix);

    // The entry has to be rewritten as a double whatever type came in: the int 40 becomes 40.0 and
    // the text "12.5 %" becomes 12.5.
    const auto value = processor.apvts.state.getChildWithProperty ("id", "MIX").getProperty ("value");
    EXPECT_TRUE (value.isDouble());
    EXPECT_FLOAT_EQ (static_cast<float> (value), GetParam().mix);
}

// Finite numbers are limited to the range, so 1.0e300 gives 100 and -5 gives 0, and 33.333 snaps
// to 33.3. Values without a usable number fall back to Mix's default of 100. The text "-inf" shows
// the difference: limiting it would give 0, but 100 is expected. "1e99999999999" does count as a
// number and reaches 100 by being limited.
INSTANTIATE_TEST_SUITE_P (
    Values, StoredMix,
    ::testing::Values (StoredValue { "Double", 62.5, 62.5f }, StoredValue { "Int", 40, 40.0f },
                       StoredValue { "Int64", static_cast<juce::int64> (7), 7.0f }, StoredValue { "True", true, 1.0f },
                       StoredValue { "OffTheStep", 33.333, 33.3f }, StoredValue { "AboveTheRange", 1.0e300, 100.0f },
                       StoredValue { "BelowTheRange", -5, 0.0f },
                       StoredValue { "Nan", std::numeric_limits<double>::quiet_NaN(), 100.0f },
                       StoredValue { "Infinity", std::numeric_limits<double>::infinity(), 100.0f },
                       StoredValue { "NumberText", "12.5 %", 12.5f }, StoredValue { "NanText", "nan", 100.0f },
                       StoredValue { "InfText", "-inf", 100.0f }, StoredValue { "WordText", "loud", 100.0f },
                       StoredValue { "HugeExponentText", "1e99999999999", 100.0f },
                       StoredValue { "Array", juce::Array<var> { 1, 2 }, 100.0f },
                       StoredValue { "Binary", var (juce::MemoryBlock ("ab", 2)), 100.0f },
                       StoredValue { "Missing", var(), 100.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// With duplicate entries only the last one sets the parameter, yet the earlier one has to be
// repaired as well, since it stays in the tree and is saved with it.
TEST (ParameterStateTree, EveryEntryOfAParameterIsMadeFiniteAndMissingOnesAreAdded)
{
    DrellinAudioProcessor processor;
    ValueTree tree ("Parameters");
    tree.appendChild (entry ("TRIM", "nan"), nullptr);
    tree.appendChild (entry ("TRIM", -4.5), nullptr); // the framework takes the last one
    tree.appendChild (entry ("OTHER", "nan"), nullptr);
    restore (processor, tree);

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("TRIM")->load(), -4.5f);

    const auto& state = processor.apvts.state;
    // Looking up by index relies on the restore keeping the order of the existing children: 0 and
    // 1 are the TRIM entries, 2 is OTHER.
    EXPECT_EQ (static_cast<double> (state.getChild (0).getProperty ("value")), 0.0) << "the first TRIM entry";
    EXPECT_EQ (state.getChild (2).getProperty ("value").toString(), "nan") << "not a parameter's entry";

    // None of these four was in the tree, so finding a double here proves that the restore added
    // them.
    for (const char* id : { "COMP", "HFSENS", "MIX", "BYPASS" })
        EXPECT_TRUE (state.getChildWithProperty ("id", id).getProperty ("value").isDouble()) << id;

    // The save holds exactly the restored tree, and restores to itself.
    const auto saved = state::saveState (processor);
    DrellinAudioProcessor fresh;
    state::restore (fresh, saved);
    // isEquivalentTo compares contents. The == operator would only ask whether both handles share
    // one object, which two processors' states never do.
    EXPECT_TRUE (fresh.apvts.state.isEquivalentTo (state));
    EXPECT_EQ (state::saveState (fresh), saved);
}

TEST (ParameterStateTree, ANanAnywhereButInAParametersValueIsIgnoredAsAWhole)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Every case adds one NaN to a tree that is otherwise acceptable, so the NaN alone decides the
    // outcome.
    const std::pair<const char*, std::function<void (ValueTree&)>> cases[] = {
        { "as an id", [&] (ValueTree& t) { t.appendChild (entry (nan, 1.0), nullptr); } },
        { "as the value of no parameter's entry", [&] (ValueTree& t) { t.appendChild (entry ("OTHER", nan), nullptr); } },
        { "in the editor's state",
          [&] (ValueTree& t) { t.appendChild (ValueTree ("EditorState").setProperty ("scale", nan, nullptr), nullptr); } },
        { "in an array on the root", [&] (ValueTree& t) { t.setProperty ("list", juce::Array<var> { 1, juce::Array<var> { nan } }, nullptr); } },
        { "deeper down",
          [&] (ValueTree& t)
          {
              // This MIX entry sits one level too deep to be a parameter's entry, so its NaN is
              // not repaired but makes the whole tree refused.
              ValueTree group ("a");
              group.appendChild (entry ("MIX", nan), nullptr);
              t.appendChild (group, nullptr);
          } },
    };

    for (const auto& [name, addNan] : cases)
    {
        SCOPED_TRACE (name);
        DrellinAudioProcessor processor;
        // Copying a ValueTree copies a handle to the same object, so the later == holds only if
        // the restore left the state object in place.
        const auto before = processor.apvts.state;

        ValueTree tree ("Parameters");
        // A good value of 10 beside the NaN: had the tree been taken in part, Mix would read 10
        // instead of its default of 100.
        tree.appendChild (entry ("MIX", 10.0), nullptr);
        addNan (tree);
        restore (processor, tree);

        EXPECT_TRUE (processor.apvts.state == before);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("MIX")->load(), 100.0f);
    }
}

TEST (ParameterStateTree, ATreeIsTakenOnlyIfItsCompletedFormStaysWithinTheCap)
{
    // The restore adds five entries (ten properties, five children) and leaves room for the
    // editor's state child: the largest trees taken are just that much below the cap.
    const auto cap = static_cast<int> (kvl::maximumValueTreeEntries);

    const auto withProperties = [] (int n)
    {
        ValueTree tree ("Parameters");
        // The names have to differ, since setting the same property again would overwrite it and
        // not add to the count.
        for (int i = 0; i < n; ++i)
            tree.setProperty ("p" + juce::String (i), var(), nullptr);
        return tree;
    };

    const auto withChildren = [] (int n)
    {
        ValueTree tree ("Parameters");
        for (int i = 0; i < n; ++i)
            tree.appendChild (ValueTree ("c"), nullptr);
        return tree;
    };

    // With ten properties added, cap - 10 ends exactly at the cap and cap - 9 one above it. For
    // children, five added entries and one place kept for the editor bring cap - 6 to the cap and
    // cap - 5 over it.
    const std::tuple<const char*, ValueTree, bool> cases[] = {
        { "largest number of properties", withProperties (cap - 10), true },
        { "one property more", withProperties (cap - 9), false },
        { "largest number of children", withChildren (cap - 6), true },
        { "one child more", withChildren (cap - 5), false },
    };

    for (const auto& [name, tree, taken] : cases)
    {
        SCOPED_TRACE (name);
        DrellinAudioProcessor processor;
        const auto before = processor.apvts.state;
        restore (processor, tree);
        EXPECT_EQ (! (processor.apvts.state == before), taken);

        // Checked for refused trees too: there the save holds the earlier state, which has to pass
        // just as the completed one does.
        const auto saved = state::saveState (processor);
        EXPECT_TRUE (kvl::isCompleteValueTreeStream (saved.getData(), saved.getSize()));

        DrellinAudioProcessor fresh;
        state::restore (fresh, saved);
        EXPECT_EQ (state::saveState (fresh), saved) << "the plug-in's own save is taken back whole";
    }
}
} // namespace
