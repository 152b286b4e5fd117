// The state blob as a DAW keeps it in a project: saved from one instance and restored into
// another, and corrupt blobs that must leave the instance as it was.

#include "GrowthMeasure.h"
#include "HostedDrellin.h"
#include "Vst3ProcessorCalls.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
const char* const changedTexts[] = { "-12.3", "-4.5", "33.3", "62.5", "1" };
const juce::StringArray changedReadBack { "-12.3 dB", "-4.5 dB", "33.3 %", "62.5 %", "Bypassed" };
const juce::StringArray defaultReadBack { "0.0 dB", "0.0 dB", "Flat %", "100.0 %", "Normal" };
const char* const ids[] = { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" };

void changeEveryParameter (PluginHost& plugin)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (plugin.setParameterText (ids[i], changedTexts[i]));
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto value : values)
    {
        const auto byte = (char) value;
        block.append (&byte, 1);
    }

    return block;
}

juce::MemoryBlock text (const char* zeroTerminated)
{
    return { zeroTerminated, std::strlen (zeroTerminated) + 1 };
}

juce::MemoryBlock operator+ (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::MemoryBlock block ((size_t) size);
    juce::Random (seed).fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

// Random bytes without a zero byte: the stream's first text (the tree's type) never ends.
juce::MemoryBlock randomUnterminated (int size, juce::int64 seed)
{
    auto block = randomBytes (size, seed);

    for (size_t i = 0; i < block.getSize(); ++i)
        if (block[i] == 0)
            block[i] = 1;

    return block;
}

// Random bytes after a zero byte: a tree with an empty type, which the reader rejects.
juce::MemoryBlock randomUntyped (int size, juce::int64 seed)
{
    auto block = randomBytes (size, seed);
    block[0] = 0;
    return block;
}

// JUCE's VST3 wrapper appends its own trailer to the processor's blob: 8 zero bytes, the size
// of its private data (here none) as 8 bytes, and the text "JUCEPrivateData".
constexpr size_t trailerSize = 8 + 8 + 15;

bool endsWithJuceTrailer (const juce::MemoryBlock& componentState)
{
    const char magic[] = "JUCEPrivateData";
    const auto size = componentState.getSize();

    return size > trailerSize
           && std::memcmp (static_cast<const char*> (componentState.getData()) + size - 15, magic, 15) == 0;
}

juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t start, size_t size)
{
    return { static_cast<const char*> (block.getData()) + start, size };
}

// The blob with another value in its trailer's size field (little-endian, before the text).
juce::MemoryBlock withTrailerSizeField (juce::MemoryBlock componentState, juce::uint64 field)
{
    const auto stored = juce::ByteOrder::swapIfBigEndian (field);
    std::memcpy (static_cast<char*> (componentState.getData()) + componentState.getSize() - 15 - 8, &stored, 8);
    return componentState;
}

struct Case
{
    const char* name;
    juce::MemoryBlock blob;
};

// Trees whose stream claims more entries than its data holds: `count` is the claim as the
// framework writes a count (a size byte, then the value's bytes, little-endian).
std::vector<Case> countClaims (const juce::MemoryBlock& count, const juce::MemoryBlock& trailer)
{
    return {
        { "huge property count", text ("Parameters") + count },
        { "huge child count", text ("Parameters") + bytes ({ 0 }) + count },
        { "child with a huge property count", text ("Parameters") + bytes ({ 0, 1, 1 }) + text ("PARAM") + count },
        { "property holding an array of huge length",
          text ("Parameters") + bytes ({ 1, 1 }) + text ("id") + bytes ({ 1, 6, 7 }) + count },
        { "huge property count behind the wrapper's trailer", text ("Parameters") + count + trailer },
    };
}

const juce::MemoryBlock hugeCount = bytes ({ 0x04, 0xff, 0xff, 0xff, 0x7f }); // 2^31 - 1
const juce::MemoryBlock smallerCount = bytes ({ 0x03, 0xff, 0xff, 0x0f });    // 2^20 - 1, 2048 times less

/** PluginHost::setState without the message loop's turn after it: only the restore. */
void restoreHostState (PluginHost& plugin, const juce::MemoryBlock& hostState)
{
    plugin.getInstance().setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

/** The instance's component state with `numChildren` children of one property each added to
    its tree (the wrapper's trailer kept as it is). */
juce::MemoryBlock componentStateWithChildren (const juce::MemoryBlock& componentState, int numChildren)
{
    const auto treeSize = componentState.getSize() - trailerSize;
    auto tree = juce::ValueTree::readFromData (componentState.getData(), treeSize);

    for (int i = 0; i < numChildren; ++i)
        tree.appendChild (juce::ValueTree ("c").setProperty ("p", i, nullptr), nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock() + slice (componentState, treeSize, trailerSize);
}
} // namespace

TEST_F (HostedDrellin, StateSavedRightAfterChangesRestoresIntoAFreshInstance)
{
    changeEveryParameter (host);
    ASSERT_EQ (parameterTexts(), changedReadBack);

    // Saved at once, before any message or audio callback could copy values anywhere.
    const auto saved = host.getState();
    const auto savedComponent = host.getComponentState();

    auto fresh = loadAnother();
    ASSERT_TRUE (fresh->isLoaded());
    fresh->setState (saved);

    juce::StringArray restored;
    for (auto* parameter : fresh->getInstance().getParameters())
        restored.add (parameter->getCurrentValueAsText());

    EXPECT_EQ (restored, changedReadBack);
    EXPECT_EQ (fresh->getComponentState(), savedComponent);

    // The restored instance runs, and a blob of defaults brings every default back (the state
    // is replaced, not merged), also while the instance is prepared.
    fresh->prepare (44100.0, 256);
    EXPECT_TRUE (allFinite (fresh->render (testSignal (2, 4410), 256)));

    auto untouched = loadAnother();
    ASSERT_TRUE (untouched->isLoaded());
    fresh->setState (untouched->getState());

    restored.clear();
    for (auto* parameter : fresh->getInstance().getParameters())
        restored.add (parameter->getCurrentValueAsText());

    EXPECT_EQ (restored, defaultReadBack);
    EXPECT_EQ (fresh->getComponentState(), untouched->getComponentState());
}

TEST_F (HostedDrellin, CorruptStateLeavesTheInstanceWorkingAndUnchanged)
{
    const auto defaultState = host.getComponentState();
    const auto defaultTreeSize = defaultState.getSize() - trailerSize;
    changeEveryParameter (host);
    ASSERT_TRUE (host.setParameterText ("BYPASS", "0"));
    host.prepare (48000.0, 256);

    const auto texts = parameterTexts();
    const auto original = host.getComponentState();
    ASSERT_TRUE (endsWithJuceTrailer (original)) << "the wrapper's blob layout changed";

    const auto treeSize = original.getSize() - trailerSize;
    const auto trailer = slice (original, treeSize, trailerSize);
    const auto tree = slice (original, 0, treeSize);

    std::vector<Case> cases {
        { "empty", {} },
        { "one random byte", randomUnterminated (1, 11) },
        { "random bytes without a zero", randomUnterminated (64, 12) },
        { "many random bytes without a zero", randomUnterminated (100000, 13) },
        { "random bytes after a zero", randomUntyped (64, 14) },
        { "first byte of the blob", slice (original, 0, 1) },
        { "half the tree", slice (tree, 0, treeSize / 2) },
        { "tree without its last byte", slice (tree, 0, treeSize - 1) },
        { "half the tree with the wrapper's trailer", slice (tree, 0, treeSize / 2) + trailer },
        // The wrapper subtracts the trailer's size field from the blob's size. A field naming
        // more than the blob holds must neither send the wrapper outside the blob nor hand the
        // processor a wrapped-around length (with 2^64 - 1 the arithmetic wraps back to the
        // default tree and one byte more, which would quietly reset every parameter). The
        // largest field that fits claims the whole tree and leaves the processor nothing.
        { "trailer's size field claiming the whole tree", withTrailerSizeField (defaultState, defaultTreeSize) },
        { "trailer's size field one byte past the tree", withTrailerSizeField (defaultState, defaultTreeSize + 1) },
        { "trailer's size field past the blob", withTrailerSizeField (defaultState, defaultState.getSize()) },
        { "trailer's size field of 2^63", withTrailerSizeField (defaultState, juce::uint64 (1) << 63) },
        { "trailer's size field of 2^64 - 1", withTrailerSizeField (defaultState, ~juce::uint64 (0)) },
    };

    for (auto& claim : countClaims (hugeCount, trailer))
        cases.push_back (std::move (claim));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.setComponentState (c.blob);

        EXPECT_EQ (parameterTexts(), texts);
        EXPECT_EQ (host.getComponentState(), original);

        const auto output = host.render (testSignal (2, 2400), 256);
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (peak (output, 0, host.getInstance().getLatencySamples()), 0.05f);
    }
}

TEST_F (HostedDrellin, ArbitraryBlobsNeitherHangNorBreakTheInstance)
{
    // Random bytes often do form a tree in the framework's stream format (a type name up to the
    // first zero byte, then counts that read as 0); such a tree replaces the state like any
    // other, so only that the instance keeps working is checked here (one that hangs is ended
    // by the test run's time limit).
    host.prepare (44100.0, 128);

    for (int seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE (seed);
        const auto blob = randomBytes (juce::Random (seed).nextInt ({ 1, 5000 }), seed);

        host.setComponentState (blob);
        EXPECT_EQ (host.getInstance().getParameters().size(), 5);

        const auto output = host.render (testSignal (2, 1024, seed), 128);
        EXPECT_TRUE (allFinite (output));
    }
}

TEST_F (HostedDrellin, ACountClaimCostsWhatTheDataHoldsNotWhatItClaims)
{
    // The same blobs with a claim 2048 times smaller, still more than the data holds: a restore
    // that goes by the data takes as long with either (a ratio of 1), one that trusts the claim
    // (the framework's reader counting through it) 2048 times as long.
    const auto original = host.getComponentState();
    const auto trailer = slice (original, original.getSize() - trailerSize, trailerSize);
    const auto huge = countClaims (hugeCount, trailer);
    const auto smaller = countClaims (smallerCount, trailer);

    for (size_t i = 0; i < huge.size(); ++i)
    {
        SCOPED_TRACE (huge[i].name);
        const auto hostHuge = PluginHost::hostStateFor (huge[i].blob);
        const auto hostSmaller = PluginHost::hostStateFor (smaller[i].blob);

        const auto growth = testing_support::measureGrowth (
            1, [&] { restoreHostState (host, hostSmaller); }, [&] { restoreHostState (host, hostHuge); });
        EXPECT_LT (growth.ratio(), testing_support::claimGrowthBound)
            << "huge claim: " << growth.largeSeconds * 1.0e6 << " us, smaller claim: " << growth.smallPiecesSeconds * 1.0e6 << " us";
        EXPECT_EQ (host.getComponentState(), original);
    }
}

TEST_F (HostedDrellin, ALargeStateCostsInProportionToItsSizeThroughTheBundle)
{
   #if DRELLIN_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer's checks of every access and allocation dominate the time";
   #endif
    // The largest tree the plug-in takes (children up to the entry cap) against sixteen trees of
    // a sixteenth, through the wrapper's state reading and the processor's restore: once as a
    // host hands a saved project over, once from a stream that gives 64 bytes per read.
    constexpr int pieces = 16;
    constexpr int largeCount = 16320, smallCount = largeCount / pieces;

    const auto plain = host.getComponentState();
    const auto small = componentStateWithChildren (plain, smallCount);
    const auto large = componentStateWithChildren (plain, largeCount);

    struct Way
    {
        const char* name;
        std::function<juce::MemoryBlock (const juce::MemoryBlock&)> form; // what the host hands over
        std::function<void (const juce::MemoryBlock&)> restore;
    };

    Vst3ProcessorCalls calls (host.getComponent());
    const Way ways[] = {
        { "as a saved project", PluginHost::hostStateFor,
          [this] (const juce::MemoryBlock& hostState) { restoreHostState (host, hostState); } },
        { "64 bytes per read", [] (const juce::MemoryBlock& componentState) { return componentState; },
          [&calls] (const juce::MemoryBlock& componentState) { EXPECT_EQ (calls.setState (componentState, 64), Steinberg::kResultTrue); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        const auto smallForm = way.form (small), largeForm = way.form (large), plainForm = way.form (plain);
        way.restore (largeForm);
        ASSERT_EQ (host.getComponentState(), large) << "the large tree must be taken whole";

        const auto restoreAndBack = [&] (const juce::MemoryBlock& form)
        {
            way.restore (form);
            way.restore (plainForm);
        };

        const auto growth = testing_support::measureGrowth (
            pieces, [&] { restoreAndBack (smallForm); }, [&] { restoreAndBack (largeForm); });
        EXPECT_LT (growth.ratio(), testing_support::linearGrowthBound)
            << "one state of " << large.getSize() << " bytes: " << growth.largeSeconds * 1000.0 << " ms, "
            << pieces << " of " << small.getSize() << " bytes: " << growth.smallPiecesSeconds * 1000.0 << " ms";
    }
}

//==============================================================================
// Recorded blobs and values that once crashed the host or made the output NaN: through the
// bundle's state interface, the host's automation and its text entry.
namespace
{
juce::MemoryBlock recordedState (const char* name)
{
    juce::MemoryBlock block;
    juce::File (DRELLIN_TEST_DATA_DIR).getParentDirectory().getSiblingFile ("processor")
        .getChildFile ("data/state-cases/state").getChildFile (name).loadFileAsData (block);
    return block;
}
} // namespace

TEST_F (HostedDrellin, RecordedCrashAndNanStatesKeepTheOutputFinite)
{
    host.prepare (44100.0, 256);

    struct Case
    {
        const char* file;
        const char* mixText; // after the restore; empty when the state is ignored
    };

    const Case cases[] = {
        { "array-count-intmin.bin", "" },
        { "array-count-intmin-long.bin", "" },
        { "typical-mix-nan-double.bin", "100.0 %" },
        { "typical-mix-nan-string.bin", "100.0 %" },
        { "typical-trim-nan-payload-0x70.bin", "62.5 %" },
        { "typical-bypass-nan-double.bin", "62.5 %" },
        { "serialiseDouble-nan-id.bin", "" },
        { "typical-root-type-C0.bin", "" },
        { "wrapper-trailer-size-wraps.bin", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        ASSERT_TRUE (host.setParameterText ("MIX", "33.3"));
        const auto blob = recordedState (c.file);
        ASSERT_GT (blob.getSize(), 0u);

        host.setComponentState (blob);
        EXPECT_EQ (host.findParameter ("MIX")->getCurrentValueAsText(), *c.mixText != 0 ? c.mixText : "33.3 %");

        for (auto* parameter : host.getInstance().getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (32);

        const auto output = host.render (testSignal (2, 44100), 256);
        EXPECT_TRUE (allFinite (output));
        EXPECT_LT (peak (output, 0), 16.0f);
    }
}

TEST_F (HostedDrellin, NanFromTheHostsAutomationOrTextEntryNeverReachesTheOutput)
{
    host.prepare (44100.0, 256);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const char* id : { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" })
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (host.setParameter (id, nan));
        EXPECT_TRUE (allFinite (host.render (testSignal (2, 4410), 256)));

        for (const char* text : { "nan", "-nan dB", "inf", "1e99999999999" })
        {
            ASSERT_TRUE (host.setParameterText (id, text));
            EXPECT_TRUE (std::isfinite (host.findParameter (id)->getValue())) << text;
            EXPECT_TRUE (allFinite (host.render (testSignal (2, 4410), 256))) << text;
        }
    }

    // Typed "nan" reads as a text without a number: 0, like "abc".
    ASSERT_TRUE (host.setParameterText ("MIX", "nan"));
    EXPECT_EQ (host.findParameter ("MIX")->getCurrentValueAsText(), "0.0 %");
}
