// The state blob of the product processor: what the host saves, what restores it, and the
// data a host or a damaged project file may hand back instead.

#include "CraftedStreams.h"
#include "GrowthMeasure.h"
#include "StateTestSupport.h"

#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using juce::ValueTree;
using state::plainValues;
using state::saveState;
using state::setPlain;

float valueInBlob (const juce::MemoryBlock& blob, const juce::String& id)
{
    const auto tree = ValueTree::readFromData (blob.getData(), blob.getSize());
    return static_cast<float> (tree.getChildWithProperty ("id", id).getProperty ("value", -1000.0f));
}

class DrellinState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state::setPlainValues (processor, { -12.3f, -4.5f, 37.5f, 62.5f, 1.0f });
    }

    /** Hands the data to the processor and checks that nothing at all changed: the same
        tree object, the same content, the same parameter values. */
    void expectIgnored (const void* data, int size, const std::string& what)
    {
        SCOPED_TRACE (what);
        const auto treeBefore = processor.apvts.state;
        const auto contentBefore = processor.apvts.copyState();
        const auto valuesBefore = plainValues (processor);

        processor.setStateInformation (data, size);

        EXPECT_TRUE (processor.apvts.state == treeBefore) << "the state was replaced";
        EXPECT_TRUE (processor.apvts.copyState().isEquivalentTo (contentBefore));
        EXPECT_EQ (plainValues (processor), valuesBefore);
    }

    void expectIgnored (const juce::MemoryBlock& block, const std::string& what)
    {
        expectIgnored (block.getData(), static_cast<int> (block.getSize()), what);
    }

    DrellinAudioProcessor processor;
};

//==============================================================================
TEST_F (DrellinState, SaveReplacesWhatTheBlockHeldAndRestoresEveryParameter)
{
    juce::MemoryBlock block (5000);
    block.fillWith (0xee);
    processor.getStateInformation (block);

    const auto written = crafted::streamOf (processor.apvts.copyState());
    EXPECT_EQ (block, written) << "the block must hold exactly the new stream";

    const auto tree = ValueTree::readFromData (block.getData(), block.getSize());
    EXPECT_EQ (tree.getType().toString(), "Parameters");
    EXPECT_EQ (tree.getNumChildren(), 5);

    DrellinAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (plainValues (fresh), plainValues (processor));

    const auto saved = plainValues (processor);
    setPlain (processor, "COMP", -30.0f);
    setPlain (processor, "MIX", 5.0f);
    setPlain (processor, "BYPASS", 0.0f);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (plainValues (processor), saved);
}

TEST_F (DrellinState, SaveIntoASmallerBlockGrowsIt)
{
    juce::MemoryBlock block (3);
    block.fillWith (0xee);
    processor.getStateInformation (block);

    EXPECT_EQ (block, crafted::streamOf (processor.apvts.copyState()));
}

TEST (DrellinStateSave, HoldsAValueSetJustBeforeTheSave)
{
    DrellinAudioProcessor processor;
    saveState (processor);

    // No message-loop turn in between: the tree has not caught up on its own yet.
    setPlain (processor, "COMP", -7.5f);
    setPlain (processor, "HFSENS", 12.3f);
    const auto blob = saveState (processor);

    EXPECT_FLOAT_EQ (valueInBlob (blob, "COMP"), -7.5f);
    EXPECT_FLOAT_EQ (valueInBlob (blob, "HFSENS"), 12.3f);

    DrellinAudioProcessor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (plainValues (restored), plainValues (processor));
}

//==============================================================================
TEST_F (DrellinState, EmptyDataIsIgnored)
{
    const auto valid = saveState (processor);

    expectIgnored (nullptr, 0, "null and zero bytes");
    expectIgnored (valid.getData(), 0, "valid data, zero bytes");
    expectIgnored (valid.getData(), -1, "negative size");
}

TEST_F (DrellinState, GarbageIsIgnored)
{
    const auto asXml = processor.apvts.copyState().toXmlString();

    juce::MemoryBlock noZeroBytes (512);
    juce::Random random (99);
    for (size_t i = 0; i < noZeroBytes.getSize(); ++i)
        noZeroBytes[i] = static_cast<char> (1 + random.nextInt (255));

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "text", juce::MemoryBlock ("not a state", 11) },
        { "the state as XML", juce::MemoryBlock (asXml.toRawUTF8(), asXml.getNumBytesAsUTF8()) },
        { "random bytes without a terminator", noZeroBytes },
        { "a single zero byte", juce::MemoryBlock (1, true) },
        { "zeros", juce::MemoryBlock (64, true) },
        { "a type and nothing else", crafted::bytesOf ([] (auto& out) { out.writeString ("Parameters"); }) },
    };

    for (const auto& [name, data] : cases)
        expectIgnored (data, name);
}

TEST_F (DrellinState, EveryTruncationOfAnotherInstancesStateIsIgnored)
{
    // Values that differ from the fixture's in every parameter, so that any partial restore shows.
    DrellinAudioProcessor other;
    state::setPlainValues (other, { -1.0f, -2.0f, 3.0f, 4.0f, 0.0f });
    const auto blob = saveState (other);

    for (size_t length = 1; length < blob.getSize(); ++length)
        expectIgnored (blob.getData(), static_cast<int> (length), std::to_string (length) + " of " + std::to_string (blob.getSize()) + " bytes");
}

class DrellinCraftedState : public DrellinState,
                            public ::testing::WithParamInterface<crafted::Case>
{
};

TEST_P (DrellinCraftedState, HugeClaimIsIgnored)
{
    const auto& c = GetParam();
    expectIgnored (c.build (c.huge), c.name);
}

TEST_P (DrellinCraftedState, TimeFollowsTheDataNotTheClaim)
{
    // The same data with a claim 2048 times smaller, still more than the data holds: a restore
    // that goes by the data takes as long with either (a ratio of 1), one that goes by the
    // claim (the framework's reader counting through it) 2048 times as long.
    const auto& c = GetParam();
    auto smaller = c.build (c.huge / testing_support::claimFactor);
    const auto huge = c.build (c.huge);
    // As many bytes on both sides (zeros after the smaller one's stream, where its check never
    // gets), so that both blobs lie alike in memory.
    smaller.setSize (std::max (smaller.getSize(), huge.getSize()), true);
    expectIgnored (smaller, "the smaller claim");

    const auto growth = testing_support::measureGrowth (
        1, [&] { state::restore (processor, smaller); }, [&] { state::restore (processor, huge); });

    RecordProperty ("growth_ratio", std::to_string (growth.ratio()));
    EXPECT_LT (growth.ratio(), testing_support::claimGrowthBound)
        << "huge claim: " << growth.largeSeconds * 1.0e6 << " us, smaller claim: " << growth.smallPiecesSeconds * 1.0e6 << " us";
}

INSTANTIATE_TEST_SUITE_P (Claims, DrellinCraftedState, ::testing::ValuesIn (crafted::hugeClaims()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (DrellinState, ValidTreeOfAnotherShapeReplacesTheState)
{
    ValueTree other ("Preset");
    other.appendChild (ValueTree ("PARAM").setProperty ("id", "COMP", nullptr).setProperty ("value", -6.0f, nullptr), nullptr);
    other.appendChild (ValueTree ("Extra").setProperty ("note", "kept", nullptr), nullptr);
    const auto blob = crafted::streamOf (other);

    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (processor.apvts.state.getType().toString(), "Preset");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("COMP")->load(), -6.0f);
    EXPECT_EQ (processor.apvts.state.getChildWithName ("Extra").getProperty ("note").toString(), "kept");
}
} // namespace
