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

// Checks only the first numBytes of the block, so a test can try a truncated stream without
// copying it; numBytes must not exceed the block's size. maxDepth is passed on explicitly, so a
// test that gives no limit runs with the 64 set here.
bool isComplete (const juce::MemoryBlock& block, std::size_t numBytes, int maxDepth = 64)
{
    return kvl::isCompleteValueTreeStream (block.getData(), numBytes, maxDepth);
}

bool isComplete (const juce::MemoryBlock& block)
{
    return isComplete (block, block.getSize());
}

// The smallest tree that holds a value: one property "p" and no children, so a failing case points
// at the value's own encoding.
ValueTree withProperty (const var& value)
{
    ValueTree tree ("Parameters");
    tree.setProperty ("p", value, nullptr);
    return tree;
}

// The fixed seed makes the content repeatable: the same size and seed give the same bytes in every
// run, so a failure can be reproduced. nextInt (256) covers 0 to 255, so zero bytes and bytes
// above 0x7f can occur anywhere in the blob.
juce::MemoryBlock bytes (int size, int seed)
{
    juce::MemoryBlock block (static_cast<size_t> (size));
    juce::Random random (seed);
    for (int i = 0; i < size; ++i)
        block[i] = static_cast<char> (random.nextInt (256));
    return block;
}

// Arrays nest to three levels here and the innermost one is empty. -5000000000 lies outside the
// 32-bit range, so it has to be stored as an int64, and the closing void element is a value
// without any content.
var mixedArray()
{
    return juce::Array<var> { 1, "two", juce::Array<var> { 3.0, false, juce::Array<var>() },
                              var (bytes (5, 1)), static_cast<juce::int64> (-5000000000LL), var() };
}

// One tree with many value kinds together, so the check has to step correctly from the end of one
// value to the start of the next. Properties are followed by children, and the children reach four
// levels: Parameters, EditorState, Window, Empty.
ValueTree everything()
{
    ValueTree root ("Parameters");
    // setProperty returns the tree itself, which is what allows the chain. 0x123456789a needs more
    // than 32 bits, so the "int64" entry cannot pass as a plain int.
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

    // "EditorState" has no properties but one child, and "Empty" has neither, so zero counts occur
    // in the middle of the stream as well as at its end.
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
    // A function rather than a finished tree, so each tree is built when its test runs. For
    // "ProductState" this means that no processor is constructed while the test cases are being
    // collected.
    std::function<ValueTree()> tree;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WrittenCase. Without it a failure would show the parameter as raw bytes instead of its name.
void PrintTo (const WrittenCase& c, std::ostream* os) { *os << c.name; }

class JuceWrittenStream : public ::testing::TestWithParam<WrittenCase>
{
protected:
    // Runs anew for each test and case. The tree is kept beside its stream because the read-back
    // test compares against it.
    void SetUp() override
    {
        tree = GetParam().tree();
        stream = crafted::streamOf (tree);
    }

    ValueTree tree;
    juce::MemoryBlock stream;
};

// The read-back guards the test data itself: acceptance would mean little if the stream did not
// carry the tree it was written from. isEquivalentTo compares types, properties and children, not
// object identity.
TEST_P (JuceWrittenStream, IsAcceptedWholeAndReadsBack)
{
    EXPECT_TRUE (isComplete (stream));
    EXPECT_TRUE (ValueTree::readFromData (stream.getData(), stream.getSize()).isEquivalentTo (tree));
}

// The check asks whether a whole tree stands at the start of the data, not whether the data ends
// with it. The trailers differ in their high bits, so that bytes looking like a zero count or like
// a large number after the tree make no difference.
TEST_P (JuceWrittenStream, IsAcceptedWithBytesAfterIt)
{
    for (const char trailer : { '\0', '\x7f', '\xff' })
    {
        auto extended = stream;
        for (int i = 0; i < 8; ++i)
            extended.append (&trailer, 1);

        // The cast through unsigned char prints '\xff' as 255; where char is signed it would
        // otherwise appear as -1.
        EXPECT_TRUE (isComplete (extended)) << "trailer byte " << static_cast<int> (static_cast<unsigned char> (trailer));
    }
}

// Tries each length from 0 up to one byte less than the whole stream; the full length belongs to
// the acceptance test. A cut may fall inside a name, a count or a value, or just before the last
// child count, where everything read so far is well formed.
TEST_P (JuceWrittenStream, EveryTruncationIsRejected)
{
    // Accepted lengths are collected rather than asserted one by one, so a failure lists all of
    // them in a single message.
    std::vector<size_t> accepted;

    for (size_t length = 0; length < stream.getSize(); ++length)
        if (isComplete (stream, length))
            accepted.push_back (length);

    EXPECT_TRUE (accepted.empty()) << ::testing::PrintToString (accepted) << " of " << stream.getSize() << " bytes accepted";
}

// The sizes are chosen to vary the width of the counts as well as the kinds of value. A blob of 5
// bytes has a size that fits in one byte, "LongString" holds 600 characters and needs two, and
// 70000 bytes need three. The names become part of the test names, so they must be unique and
// consist of letters, digits or underscores.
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
        WrittenCase { "LargeBinary", [] { return withProperty (bytes (70000, 4)); } },
        WrittenCase { "Array", [] { return withProperty (mixedArray()); } },
        WrittenCase { "EmptyArray", [] { return withProperty (juce::Array<var>()); } },
        WrittenCase { "Void", [] { return withProperty (var()); } },
        WrittenCase { "Undefined", [] { return withProperty (var::undefined()); } },
        WrittenCase { "ManyProperties",
                      [] {
                          // 200 is more than 127, so a count byte wrongly treated as signed would
                          // come out negative here.
                          ValueTree t ("Parameters");
                          for (int i = 0; i < 200; ++i)
                              t.setProperty ("p" + juce::String (i), i * 1000, nullptr);
                          return t;
                      } },
        WrittenCase { "ManyChildren",
                      [] {
                          // 300 does not fit in one byte, so the child count itself takes two.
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

// Ties the hand-built stream to JUCE's own output byte for byte. Only then does the huge form of
// the same case prove anything, since it comes from the same builder with a different number. If
// JUCE's format changed, this test would fail first.
TEST_P (CraftedStream, HonestFormIsWhatJuceWritesAndIsAccepted)
{
    const auto& c = GetParam();
    const auto honest = c.build (c.honest);

    EXPECT_EQ (honest, crafted::streamOf (c.honestTree()));
    EXPECT_TRUE (isComplete (honest));
}

// The builder is the one that produced the accepted honest form, and only the claimed number
// passed to it differs, so a rejection can be put down to that claim.
TEST_P (CraftedStream, HugeClaimIsRejected)
{
    const auto& c = GetParam();
    EXPECT_FALSE (isComplete (c.build (c.huge)));
}

INSTANTIATE_TEST_SUITE_P (Claims, CraftedStream, ::testing::ValuesIn (crafted::hugeClaims()),
                          [] (const auto& info) { return std::string (info.param.name); });

// The limit is inclusive: with a maxDepth of 3, a nesting of 3 passes and one of 4 fails. Trees
// and arrays are tested apart because either can nest without the other.
TEST (ValueTreeStreamCheck, NestingIsLimitedToMaxDepth)
{
    EXPECT_TRUE (isComplete (crafted::nestedTrees (3), crafted::nestedTrees (3).getSize(), 3));
    EXPECT_FALSE (isComplete (crafted::nestedTrees (4), crafted::nestedTrees (4).getSize(), 3));
    EXPECT_TRUE (isComplete (crafted::nestedArrays (3), crafted::nestedArrays (3).getSize(), 3));
    EXPECT_FALSE (isComplete (crafted::nestedArrays (4), crafted::nestedArrays (4).getSize(), 3));

    // The default leaves room for any tree the plug-in keeps.
    EXPECT_TRUE (isComplete (crafted::nestedTrees (32)));
    // 32 levels are half of the 64 that the helper passes on when no depth is given.
    EXPECT_TRUE (isComplete (crafted::nestedArrays (32)));
}

TEST (ValueTreeStreamCheck, EntriesAreLimitedAcrossTheWholeTree)
{
    // JUCE's reader slows with the square of the number of distinct property names, so a
    // stream may hold at most 16384 properties and 16384 children in all, however spread.
    const auto treeWith = [] (int numChildren, int propertiesPerChild)
    {
        // The running number c * propertiesPerChild + p keeps the names distinct across the whole
        // tree: with 128 per child, child 0 has p0 to p127 and child 1 starts at p128. Repeated
        // names would not be the costly input that the limit is meant for.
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

    // With 128 or 129 children the child limit is far away, so only the sum of properties can
    // decide: 128 * 128 is 16384 and 129 * 128 is 16512. No single child exceeds the limit, so a
    // count kept per child would miss the second stream.
    EXPECT_TRUE (isComplete (treeWith (128, 128)));  // 16384 properties
    EXPECT_FALSE (isComplete (treeWith (129, 128))); // 16512
    // Without properties only the children count. The root is not one of them, as the tree with
    // exactly 16384 children below it still passes.
    EXPECT_TRUE (isComplete (treeWith (16384, 0)));
    EXPECT_FALSE (isComplete (treeWith (16385, 0)));
}

//==============================================================================
// Streams that the framework's reader would read, but wrongly, unsafely or into a tree that
// its writer would put out differently: none of them is ever written by the writer.
struct RejectedCase
{
    const char* name;
    // Writes the bytes directly, since a ValueTree could not be made to produce these streams.
    std::function<void (juce::MemoryOutputStream&)> write;
};

void PrintTo (const RejectedCase& c, std::ostream* os) { *os << c.name; }

// Each int becomes exactly one byte, so values must lie in 0 to 255. Taking ints lets the cases
// use literals above 0x7f, which would be narrowing errors in a list of signed chars.
void writeRaw (juce::MemoryOutputStream& out, std::initializer_list<int> values)
{
    for (const auto value : values)
        out.writeByte (static_cast<char> (value));
}

// "Parameters" with one property "p" whose value is written by `value`, no children.
std::function<void (juce::MemoryOutputStream&)> property (std::function<void (juce::MemoryOutputStream&)> value)
{
    // The writer is captured by copy because the returned function runs long after this call has
    // ended. It must write the value's size as well as its content; the name before it and the
    // child count after it are supplied here.
    return [value] (juce::MemoryOutputStream& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (1);
        out.writeString ("p");
        value (out);
        out.writeCompressedInt (0);
    };
}

std::function<void (juce::MemoryOutputStream&)> raw (std::initializer_list<int> values)
{
    // The copy into a vector is needed: an initializer_list only refers to a temporary array,
    // which is gone by the time the returned function runs.
    std::vector<int> bytes (values);
    return [bytes] (juce::MemoryOutputStream& out)
    {
        for (const auto value : bytes)
            out.writeByte (static_cast<char> (value));
    };
}

class RejectedStream : public ::testing::TestWithParam<RejectedCase>
{
};

TEST_P (RejectedStream, IsRejected)
{
    EXPECT_FALSE (isComplete (crafted::bytesOf (GetParam().write)));
}

// Apart from the named defect the streams are meant to be complete, with closing counts and
// terminators in place, so that a rejection is not merely due to the data running out.
INSTANTIATE_TEST_SUITE_P (
    NeverWritten, RejectedStream,
    ::testing::Values (
        // Counts: the reader returns a tree without children for a negative property count,
        // counts an array of INT_MIN elements down through every integer, and negates INT_MIN.
        RejectedCase { "NegativePropertyCount", [] (auto& out) { out.writeString ("Parameters"); out.writeCompressedInt (-1); out.writeCompressedInt (0); } },
        RejectedCase { "NegativeChildCount", [] (auto& out) { out.writeString ("Parameters"); out.writeCompressedInt (0); out.writeCompressedInt (-3); } },
        RejectedCase { "NegativeValueSize", property (raw ({ 0x81, 0x05, 1, 0, 0, 0, 0 })) },
        RejectedCase { "NegativeArrayCount", property (raw ({ 0x01, 0x03, 7, 0x81, 0x01 })) },
        RejectedCase { "ArrayCountIntMin", property (raw ({ 0x01, 0x06, 7, 0x04, 0, 0, 0, 0x80 })) },
        RejectedCase { "SignFlaggedIntMin", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x84, 0, 0, 0, 0x80, 0 }); } },
        RejectedCase { "CountAboveIntMax", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x04, 0xff, 0xff, 0xff, 0xff, 0 }); } },
        RejectedCase { "CountOfFiveBytes", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x05, 0, 0, 0, 0, 0, 0 }); } },
        // Texts: the framework re-encodes malformed UTF-8, so its own save would differ.
        RejectedCase { "TypeWithLoneContinuationByte", raw ({ 'A', 0x80, 0, 0, 0 }) },
        RejectedCase { "TypeWithOverlongSlash", raw ({ 'A', 0xc0, 0xaf, 0, 0, 0 }) },
        RejectedCase { "TypeWithSurrogate", raw ({ 0xed, 0xa0, 0x80, 0, 0, 0 }) },
        RejectedCase { "TypeAboveU10FFFF", raw ({ 0xf4, 0x90, 0x80, 0x80, 0, 0, 0 }) },
        RejectedCase { "TypeCutOffInASequence", raw ({ 'A', 0xe2, 0x82, 0, 0, 0 }) },
        RejectedCase { "NameWithMalformedUtf8", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x01, 0x01, 0xff, 0, 0, 0 }); } },
        RejectedCase { "StringValueWithMalformedUtf8", property (raw ({ 0x01, 0x04, 5, 0xc3, 'x', 0 })) },
        RejectedCase { "EmptyType", raw ({ 0, 0, 0 }) },
        RejectedCase { "EmptyPropertyName", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x01, 0x01, 0, 0, 0 }); } },
        RejectedCase { "EmptyChildType", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0, 0x01, 0x01, 0, 0, 0 }); } },
        // Values: only the kinds and sizes the writer produces.
        RejectedCase { "EmptyBinary", property (raw ({ 0x01, 0x01, 8 })) },
        RejectedCase { "IntOfWrongSize", property (raw ({ 0x01, 0x03, 1, 7, 0 })) },
        RejectedCase { "DoubleOfWrongSize", property (raw ({ 0x01, 0x05, 4, 0, 0, 0, 0 })) },
        RejectedCase { "BoolWithPayload", property (raw ({ 0x01, 0x02, 2, 0 })) },
        RejectedCase { "UnknownMarker", property (raw ({ 0x01, 0x02, 42, 0 })) },
        RejectedCase { "StringWithoutTerminator", property (raw ({ 0x01, 0x03, 5, 'a', 'b', 0, 0 })) },
        RejectedCase { "StringWithZeroInside", property (raw ({ 0x01, 0x04, 5, 'a', 0, 0 })) },
        RejectedCase { "ArrayShorterThanItsSize", property (raw ({ 0x01, 0x05, 7, 0x01, 0x01, 0, 0 })) },
        RejectedCase { "TooManyArrayElements",
                       property ([] (auto& out)
                                 {
                                     // The elements go into a stream of their own first, because
                                     // the size has to be written before the content and is not
                                     // known until the content exists.
                                     juce::MemoryOutputStream content;
                                     // One element above the limit of 16384. The elements are
                                     // really there, one zero byte for each, so the claim is
                                     // honest and only the limit can reject it.
                                     content.writeCompressedInt (16385);
                                     for (int i = 0; i < 16385; ++i)
                                         content.writeCompressedInt (0);
                                     // The size includes the marker byte, hence the 1. Here the
                                     // count takes 3 bytes and the elements 16385, so the content
                                     // is 16388 bytes and the size written is 16389.
                                     out.writeCompressedInt (1 + static_cast<int> (content.getDataSize()));
                                     out.writeByte (7);
                                     out << content.getMemoryBlock();
                                 }) }),
    [] (const auto& info) { return std::string (info.param.name); });

// Guards against a check that rejects for the wrong reason: these go through the same raw and
// property helpers as the rejected streams and differ from their counterparts by little. "Int"
// states a size of 5, the marker and four bytes, where "IntOfWrongSize" states 3.
TEST (ValueTreeStreamCheck, TheWellFormedTwinsOfTheRejectedStreamsAreAccepted)
{
    const RejectedCase twins[] = {
        { "OneByteBinary", property (raw ({ 0x01, 0x02, 8, 0x2a })) },
        { "Int", property (raw ({ 0x01, 0x05, 1, 7, 0, 0, 0 })) },
        { "String", property (raw ({ 0x01, 0x04, 5, 0xc3, 0xa9, 0 })) },
        { "ArrayOfOneVoid", property (raw ({ 0x01, 0x04, 7, 0x01, 0x01, 0 })) },
        { "NegativeZeroCount", [] (auto& out) { out.writeString ("P"); writeRaw (out, { 0x80, 0 }); } },
        { "TypeU10FFFF", raw ({ 0xf4, 0x8f, 0xbf, 0xbf, 0, 0, 0 }) },
    };

    for (const auto& twin : twins)
        EXPECT_TRUE (isComplete (crafted::bytesOf (twin.write))) << twin.name;
}

// Each array stays far below the limit on its own, so only a total kept over the whole tree can
// reject the second one: 4 * 4096 is 16384, 4 * 4097 is 16388.
TEST (ValueTreeStreamCheck, ArrayElementsAreLimitedAcrossTheWholeTree)
{
    const auto treeWithArrays = [] (int numArrays, int elementsEach)
    {
        ValueTree root ("Parameters");
        for (int a = 0; a < numArrays; ++a)
        {
            juce::Array<var> elements;
            // resize fills the array with void values, the smallest elements there are, which
            // keeps the streams short.
            elements.resize (elementsEach);
            root.setProperty ("a" + juce::String (a), elements, nullptr);
        }
        return crafted::streamOf (root);
    };

    EXPECT_TRUE (isComplete (treeWithArrays (4, 4096)));
    EXPECT_FALSE (isComplete (treeWithArrays (4, 4097)));
}

TEST (Utf8Check, AcceptsWellFormedTextOnly)
{
    // The cases sit on the edges of what UTF-8 allows: 0xed 0x9f 0xbf is the last code point
    // before the surrogates and 0xee 0x80 0x80 the first after them, while 0xe0 0x9f 0xbf and 0xf0
    // 0x8f 0xbf 0xbf are the highest overlong forms of their lengths.
    const std::pair<std::vector<int>, bool> cases[] = {
        { {}, true }, { { 'a', 'b' }, true }, { { 0xc3, 0xa9 }, true }, { { 0xe2, 0x82, 0xac }, true },
        { { 0xf0, 0x9f, 0x8e, 0xb5 }, true }, { { 0xf4, 0x8f, 0xbf, 0xbf }, true }, { { 0xed, 0x9f, 0xbf }, true },
        { { 0xee, 0x80, 0x80 }, true },
        { { 0x80 }, false }, { { 0xc0, 0x80 }, false }, { { 0xc1, 0xbf }, false }, { { 0xe0, 0x9f, 0xbf }, false },
        { { 0xed, 0xa0, 0x80 }, false }, { { 0xf0, 0x8f, 0xbf, 0xbf }, false }, { { 0xf4, 0x90, 0x80, 0x80 }, false },
        { { 0xf5, 0x80, 0x80, 0x80 }, false }, { { 0xff }, false }, { { 0xc3 }, false }, { { 0xe2, 0x82 }, false },
        { { 0xc3, 0x28 }, false }, { { 0xe2, 0x28, 0xac }, false }, { { 0xf0, 0x9f, 0x8e, 0x28 }, false },
    };

    for (const auto& [bytes, wellFormed] : cases)
    {
        // The cases are kept as ints so that a failure prints numbers, and are turned into bytes
        // here. For the empty case data() may be null, so the check has to accept a null pointer
        // with length 0 as well-formed text.
        std::vector<unsigned char> text (bytes.begin(), bytes.end());
        EXPECT_EQ (kvl::isWellFormedUtf8 (text.data(), text.size()), wellFormed) << ::testing::PrintToString (bytes);
    }
}

// Null must be refused even when the size claims 16 bytes, so the pointer has to be tested before
// anything is read. An existing byte with size 0 is refused too, as even the smallest tree needs a
// type name and two counts.
TEST (ValueTreeStreamCheck, NoDataIsNotATree)
{
    const char byte = 'x';
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (nullptr, 0));
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (nullptr, 16));
    EXPECT_FALSE (kvl::isCompleteValueTreeStream (&byte, 0));
}
} // namespace
