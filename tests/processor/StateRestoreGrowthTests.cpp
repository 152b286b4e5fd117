// How the work of a restore grows with the blob: in proportion to it, for every kind of entry a
// blob may hold up to the entry cap, so that the largest blob the plug-in takes costs no more per
// byte than a small one. Measured as the time of one large blob against that of sixteen blobs of
// a sixteenth (GrowthMeasure.h), and as the allocations it makes, so that no machine's speed or
// load decides the verdict.
//
// Distinct property names in one tree are left out: the framework's reader looks each name up
// among those before it (and so takes time with the square of their number); the cap on the
// entries of a stream keeps that bounded (ValueTreeStreamCheckTests).

#include "CraftedStreams.h"
#include "GrowthMeasure.h"
#include "RealtimeMonitor.h"
#include "StateTestSupport.h"

#include "kvl/processor/ValueTreeStreamCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace
{
using juce::ValueTree;
using juce::var;

constexpr int pieces = 16;
// The most entries of one kind that a taken blob holds, rounded down to whole pieces: the restore
// adds the parameters' entries and leaves room for the editor's state.
constexpr int largeCount = (static_cast<int> (kvl::maximumValueTreeEntries) - 64) / pieces * pieces;
constexpr int smallCount = largeCount / pieces;

struct Family
{
    const char* name;
    std::function<void (ValueTree&, int)> add; // adds n entries of the family's kind
};

void PrintTo (const Family& f, std::ostream* os) { *os << f.name; }

const Family families[] = {
    { "EmptyChildren", [] (ValueTree& tree, int n)
      {
          for (int i = 0; i < n; ++i)
              tree.appendChild (ValueTree ("c"), nullptr);
      } },
    { "ChildrenWithAProperty", [] (ValueTree& tree, int n)
      {
          for (int i = 0; i < n; ++i)
              tree.appendChild (ValueTree ("c").setProperty ("p", i, nullptr), nullptr);
      } },
    { "ChildrenWithDistinctPropertyNames", [] (ValueTree& tree, int n)
      {
          for (int i = 0; i < n; ++i)
              tree.appendChild (ValueTree ("c").setProperty ("p" + juce::String (i), 0.5 * i, nullptr), nullptr);
      } },
    { "NestedChildren", [] (ValueTree& tree, int n)
      {
          // Chains of 30 levels, each level a child with one property.
          for (int chain = 0; chain < n / 30; ++chain)
          {
              auto parent = tree;
              for (int level = 0; level < 30; ++level)
              {
                  ValueTree child ("n");
                  child.setProperty ("level", level, nullptr);
                  parent.appendChild (child, nullptr);
                  parent = child;
              }
          }
      } },
    { "ArrayElements", [] (ValueTree& tree, int n)
      {
          juce::Array<var> elements;
          for (int i = 0; i < n; ++i)
              elements.add (i % 3 == 0 ? var (i) : i % 3 == 1 ? var (juce::String (i)) : var());
          tree.setProperty ("list", elements, nullptr);
      } },
    { "TextBytes", [] (ValueTree& tree, int n)
      {
          // 256 bytes of UTF-8 per entry, two- and three-byte sequences among them: even the
          // small blob's text (255 kB) is one of the allocator's large blocks, as the large one's
          // (4 MB) is, so that both pay alike for fresh pages.
          const auto piece = juce::String::fromUTF8 ("Stimme \xc3\xbc" "ber alles \xe2\x82\xac 0123456789 abcdefghijklmnopqrstuvwxy");
          tree.setProperty ("text", juce::String::repeatedString (piece, 4 * n), nullptr);
      } },
};

/** The plug-in's own saved state with n entries of the family's kind added. */
juce::MemoryBlock blobWith (const Family& family, int n)
{
    DrellinAudioProcessor source;
    auto tree = source.apvts.copyState();
    family.add (tree, n);
    return crafted::streamOf (tree);
}

class StateRestoreGrowth : public ::testing::TestWithParam<Family>
{
protected:
    void SetUp() override
    {
        small = blobWith (GetParam(), smallCount);
        large = blobWith (GetParam(), largeCount);
        plain = state::saveState (processor);
    }

    /** A restore of the blob, and of the plain state after it, so that every restore starts
        from the same state and the tree it made is let go within the same piece. */
    void restoreAndBack (const juce::MemoryBlock& blob)
    {
        state::restore (processor, blob);
        state::restore (processor, plain);
    }

    DrellinAudioProcessor processor;
    juce::MemoryBlock small, large, plain;
};

TEST_P (StateRestoreGrowth, EveryBlobIsTakenWhole)
{
    for (const auto* blob : { &small, &large })
    {
        state::restore (processor, *blob);
        EXPECT_TRUE (processor.apvts.state.isEquivalentTo (ValueTree::readFromData (blob->getData(), blob->getSize())));
    }
}

TEST_P (StateRestoreGrowth, TimeGrowsInProportionToTheBlob)
{
#ifdef DRELLIN_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer's checks of every access and allocation dominate the time";
#endif
#if JUCE_WINDOWS
    // The Windows heap keeps blocks below about half a megabyte in its own pool and gives larger
    // ones fresh pages each time: the text's two sizes take different paths there, which says
    // nothing about the restore. The same code's growth is measured on Linux, natively and under
    // emulation.
    if (std::string_view (GetParam().name) == "TextBytes")
        GTEST_SKIP() << "the Windows heap serves the two text sizes differently";
#endif
    const auto growth = testing_support::measureGrowth (
        pieces, [this] { restoreAndBack (small); }, [this] { restoreAndBack (large); });

    RecordProperty ("growth_ratio", std::to_string (growth.ratio()));
    EXPECT_LT (growth.ratio(), testing_support::linearGrowthBound)
        << "ratio " << growth.ratio() << "; one blob of " << large.getSize() << " bytes: " << growth.largeSeconds * 1000.0 << " ms, "
        << pieces << " of " << small.getSize() << " bytes: " << growth.smallPiecesSeconds * 1000.0 << " ms";
}

TEST_P (StateRestoreGrowth, AllocationsGrowInProportionToTheBlob)
{
    if (! testing_support::RealtimeMonitor::isCounting())
        GTEST_SKIP() << "no allocation counting in this build";

    const auto allocationsFor = [this] (const juce::MemoryBlock& blob, int times)
    {
        testing_support::RealtimeMonitor monitor;
        for (int i = 0; i < times; ++i)
            restoreAndBack (blob);
        return monitor.allocations();
    };

    const auto smallPieces = allocationsFor (small, pieces);
    const auto oneLarge = allocationsFor (large, 1);

    // The count does not depend on the machine: the large blob makes no more allocations than
    // its pieces together, but for a container's doublings (a few dozen).
    EXPECT_LE (oneLarge, smallPieces + 64) << pieces << " small blobs: " << smallPieces;
}

INSTANTIATE_TEST_SUITE_P (Entries, StateRestoreGrowth, ::testing::ValuesIn (families),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
