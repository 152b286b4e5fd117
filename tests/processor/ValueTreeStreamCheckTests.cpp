// The stream check in front of JUCE's value-tree reader: it must accept every stream JUCE
// writes, whatever the values in it, and reject every truncation and every claim the data
// cannot back.

#include "CraftedStreams.h"

#include "kvl/processor/ValueTreeStreamCheck.h"
#include "plugin/DrellinAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using juce::ValueTree;
using juce::var;

bool isComplete (const juce::MemoryBlock& block, std::size_t numBytes, int maxDepth = 64)
{
    return kvl::isCompleteValueTreeStream (block.getData(), numBytes, maxDepth);
}

bool isComplete (const juce::MemoryBlock& block)
{
    return isComplete (block, block.getSize());
}

ValueTree withProperty (const var& value)
{
    ValueTree tree ("Parameters");
    tree.setProperty ("p", value, nullptr);
    return tree;
}

juce::MemoryBlock bytes (int size, int seed)
{
    juce::MemoryBlock block (static_cast<size_t> (size));
    juce::Random random (seed);
    for (int i = 0; i < size; ++i)
        block[i] = static_cast<char> (random.nextInt (256));
    return block;
}

var mixedArray()
{
    return juce::Array<var> { 1, "two", juce::Array<var> { 3.0, false, juce::Array<var>() },
                              var (bytes (5, 1)), static_cast<juce::int64> (-5000000000LL), var() };
}

ValueTree everything()
{
    ValueTree root ("Parameters");
    root.setProperty ("int", -123456, nullptr)
        .setProperty ("int64", static_cast<juce::int64> (0x123456789aLL), nullptr)
        .setProperty ("on", true, nullptr)
        .setProperty ("off", false, nullptr)
        .setProperty ("double", -0.1, nullptr)
        .setProperty ("text", juce::String (juce::CharPointer_UTF8 ("h\xc3\xa9llo w\xc3\xb6rld")), nullptr)
        .setProperty ("empty", juce::String(), nullptr)
        .setProperty ("blob", bytes (300, 2), nullptr)
        .setProperty ("list", mixedArray(), nullptr)
        .setProperty ("nothing", var(), nullptr);

    ValueTree child ("PARAM");
    child.setProperty ("id", "COMP", nullptr).setProperty ("value", -12.3f, nullptr);
    root.appendChild (child, nullptr);

    ValueTree editor ("EditorState");
    ValueTree nested ("Window");
    nested.setProperty ("scale", 1.25, nullptr).setProperty ("bounds", juce::Array<var> { 0, 0, 640, 480 }, nullptr);
    nested.appendChild (ValueTree ("Empty"), nullptr);
    editor.appendChild (nested, nullptr);
    root.appendChild (editor, nullptr);
    return root;
}

//==============================================================================
struct WrittenCase
{
    const char* name;
    std::function<ValueTree()> tree;
};

void PrintTo (const WrittenCase& c, std::ostream* os) { *os << c.name; }

class JuceWrittenStream : public ::testing::TestWithParam<WrittenCase>
{
protected:
    void SetUp() override
    {
        tree = GetParam().tree();
        stream = crafted::streamOf (tree);
    }

    ValueTree tree;
    juce::MemoryBlock stream;
};

TEST_P (JuceWrittenStream, IsAcceptedWholeAndReadsBack)
{
    EXPECT_TRUE (isComplete (stream));
    EXPECT_TRUE (ValueTree::readFromData (stream.getData(), stream.getSize()).isEquivalentTo (tree));
}

TEST_P (JuceWrittenStream, IsAcceptedWithBytesAfterIt)
{
    for (const char trailer : { '\0', '\x7f', '\xff' })
    {
        auto extended = stream;
        for (int i = 0; i < 8; ++i)
            extended.append (&trailer, 1);

        EXPECT_TRUE (isComplete (extended)) << "trailer byte " << static_cast<int> (static_cast<unsigned char> (trailer));
    }
}

TEST_P (JuceWrittenStream, EveryTruncationIsRejected)
{
    std::vector<size_t> accepted;

    for (size_t length = 0; length < stream.getSize(); ++length)
        if (isComplete (stream, length))
            accepted.push_back (length);

    EXPECT_TRUE (accepted.empty()) << ::testing::PrintToString (accepted) << " of " << stream.getSize() << " bytes accepted";
}

INSTANTIATE_TEST_SUITE_P (
    Values, JuceWrittenStream,
    ::testing::Values (
        WrittenCase { "NoProperties", [] { return ValueTree ("Parameters"); } },
        WrittenCase { "Int", [] { return withProperty (42); } },
        WrittenCase { "NegativeInt", [] { return withProperty (std::numeric_limits<int>::min()); } },
        WrittenCase { "Int64", [] { return withProperty (static_cast<juce::int64> (-0x123456789aLL)); } },
        WrittenCase { "BoolTrue", [] { return withProperty (true); } },
        WrittenCase { "BoolFalse", [] { return withProperty (false); } },
        WrittenCase { "Double", [] { return withProperty (-0.1); } },
        WrittenCase { "String", [] { return withProperty (juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f dich"))); } },
        WrittenCase { "EmptyString", [] { return withProperty (juce::String()); } },
        WrittenCase { "LongString", [] { return withProperty (juce::String::repeatedString ("abc", 200)); } },
        WrittenCase { "Binary", [] { return withProperty (bytes (5, 3)); } },
        WrittenCase { "EmptyBinary", [] { return withProperty (juce::MemoryBlock()); } },
        WrittenCase { "LargeBinary", [] { return withProperty (bytes (70000, 4)); } },
        WrittenCase { "Array", [] { return withProperty (mixedArray()); } },
        WrittenCase { "EmptyArray", [] { return withProperty (juce::Array<var>()); } },
        WrittenCase { "Void", [] { return withProperty (var()); } },
        WrittenCase { "Undefined", [] { return withProperty (var::undefined()); } },
        WrittenCase { "ManyProperties",
                      [] {
                          ValueTree t ("Parameters");
                          for (int i = 0; i < 200; ++i)
                              t.setProperty ("p" + juce::String (i), i * 1000, nullptr);
                          return t;
                      } },
        WrittenCase { "ManyChildren",
                      [] {
                          ValueTree t ("Parameters");
                          for (int i = 0; i < 300; ++i)
                              t.appendChild (ValueTree ("PARAM").setProperty ("id", i, nullptr), nullptr);
                          return t;
                      } },
        WrittenCase { "Everything", everything },
        WrittenCase { "ProductState", [] { return DrellinAudioProcessor().apvts.copyState(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class CraftedStream : public ::testing::TestWithParam<crafted::Case>
{
};

TEST_P (CraftedStream, HonestFormIsWhatJuceWritesAndIsAccepted)
{
    const auto& c = GetParam();
    const auto honest = c.build (c.honest);

    EXPECT_EQ (honest, crafted::streamOf (c.honestTree()));
    EXPECT_TRUE (isComplete (honest));
}

TEST_P (CraftedStream, HugeClaimIsRejected)
{
    const auto& c = GetParam();
    EXPECT_FALSE (isComplete (c.build (c.huge)));
}

INSTANTIATE_TEST_SUITE_P (Claims, CraftedStream, ::testing::ValuesIn (crafted::hugeClaims()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ValueTreeStreamCheck, NestingIsLimitedToMaxDepth)
{
    EXPECT_TRUE (isComplete (crafted::nestedTrees (3), crafted::nestedTrees (3).getSize(), 3));
    EXPECT_FALSE (isComplete (crafted::nestedTrees (4), crafted::nestedTrees (4).getSize(), 3));
    EXPECT_TRUE (isComplete (crafted::nestedArrays (3), crafted::nestedArrays (3).getSize(), 3));
    EXPECT_FALSE (isComplete (crafted::nestedArrays (4), crafted::nestedArrays (4).getSize(), 3));

    // The default leaves room for any tree the plug-in keeps.
    EXPECT_TRUE (isComplete (crafted::nestedTrees (32)));
    EXPECT_TRUE (isComplete (crafted::nestedArrays (32)));
}

TEST (ValueTreeStreamCheck, EntriesAreLimitedAcrossTheWholeTree)
{
    // JUCE's reader slows with the square of the number of distinct property names, so a
    // stream may hold at most 16384 properties and 16384 children in all, however spread.
    const auto treeWith = [] (int numChildren, int propertiesPerChild)
    {
        ValueTree root ("Parameters");
        for (int c = 0; c < numChildren; ++c)
        {
            ValueTree child ("PARAM");
            for (int p = 0; p < propertiesPerChild; ++p)
                child.setProperty ("p" + juce::String (c * propertiesPerChild + p), p, nullptr);
            root.appendChild (child, nullptr);
        }
        return crafted::streamOf (root);
    };

    EXPECT_TRUE (isComplete (treeWith (128, 128)));  // 16384 properties
    EXPECT_FALSE (isComplete (treeWith (129, 128))); // 16512
    EXPECT_TRUE (isComplete (treeWith (16384, 0)));
    EXPECT_FALSE (isComplete (treeWith (16385, 0)));
}

TEST (ValueTreeStreamCheck, NoDataIsNotATree)
{
    const char byte = 'x';
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (nullptr, 0));
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (nullptr, 16));
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (&byte, 0));
}
} // namespace
