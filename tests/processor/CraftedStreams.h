#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <ostream>
#include <vector>

/** Value-tree streams written by hand, byte for byte as juce::ValueTree::writeToStream writes
    them, except that one count, length or depth is a parameter. With the honest argument each
    builder gives exactly the bytes JUCE writes for honestTree(); with a huge one it gives a
    short stream whose claim the data cannot back, the kind that keeps JUCE's reader busy for
    minutes, makes it reserve gigabytes or exhausts its stack.
*/
namespace crafted
{
inline juce::MemoryBlock bytesOf (const std::function<void (juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream out;
    write (out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    return bytesOf ([&] (auto& out) { tree.writeToStream (out); });
}

inline void writeInt (juce::MemoryOutputStream& out, int value)
{
    out.writeCompressedInt (5);
    out.writeByte (1); // int marker
    out.writeInt (value);
}

/** "Parameters" claiming `claimed` properties; one property ("a", int 1) follows. */
inline juce::MemoryBlock propertyCount (int claimed)
{
    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (claimed);
        out.writeString ("a");
        writeInt (out, 1);
        out.writeCompressedInt (0);
    });
}

/** "Parameters" claiming `claimed` children; one child ("PARAM", empty) follows. */
inline juce::MemoryBlock childCount (int claimed)
{
    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (0);
        out.writeCompressedInt (claimed);
        out.writeString ("PARAM");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    });
}

/** A binary property claiming `claimed` bytes; 16 follow. */
inline juce::MemoryBlock binaryLength (int claimed)
{
    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (1);
        out.writeString ("blob");
        out.writeCompressedInt (1 + claimed);
        out.writeByte (8); // binary marker
        for (int i = 0; i < 16; ++i)
            out.writeByte (static_cast<char> (i + 1));
        out.writeCompressedInt (0);
    });
}

/** A string property claiming `claimed` bytes (terminator included); "hello" follows. */
inline juce::MemoryBlock stringLength (int claimed)
{
    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (1);
        out.writeString ("text");
        out.writeCompressedInt (1 + claimed);
        out.writeByte (5); // string marker
        out.writeString ("hello");
        out.writeCompressedInt (0);
    });
}

/** An array property claiming `claimed` elements; three ints (1, 2, 3) follow. */
inline juce::MemoryBlock arrayElementCount (int claimed)
{
    juce::MemoryOutputStream content;
    content.writeCompressedInt (claimed);
    for (int i = 1; i <= 3; ++i)
        writeInt (content, i);

    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (1);
        out.writeString ("list");
        out.writeCompressedInt (1 + static_cast<int> (content.getDataSize()));
        out.writeByte (7); // array marker
        out << content.getMemoryBlock();
        out.writeCompressedInt (0);
    });
}

/** "Parameters" with a chain of `depth` single children "n" below it. */
inline juce::MemoryBlock nestedTrees (int depth)
{
    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");

        for (int level = 0; level < depth; ++level)
        {
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
            out.writeString ("n");
        }

        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    });
}

/** "Parameters" with one property holding `depth` nested one-element arrays around the int 7. */
inline juce::MemoryBlock nestedArrays (int depth)
{
    auto compressedSize = [] (int value)
    {
        int n = 1;
        for (auto v = static_cast<unsigned int> (value); v > 0; v >>= 8)
            ++n;
        return n;
    };

    // Sizes from the innermost value outwards: an array is its size, its marker, its element
    // count (1, two bytes) and its element.
    std::vector<int> sizeFields;
    int encodedLength = 7; // the int: its size (two bytes), its marker and four bytes
    for (int level = 0; level < depth; ++level)
    {
        const int sizeField = 1 + 2 + encodedLength;
        sizeFields.push_back (sizeField);
        encodedLength = compressedSize (sizeField) + sizeField;
    }

    return bytesOf ([&] (auto& out)
    {
        out.writeString ("Parameters");
        out.writeCompressedInt (1);
        out.writeString ("deep");

        for (auto it = sizeFields.rbegin(); it != sizeFields.rend(); ++it)
        {
            out.writeCompressedInt (*it);
            out.writeByte (7);
            out.writeCompressedInt (1);
        }

        writeInt (out, 7);
        out.writeCompressedInt (0);
    });
}

struct Case
{
    const char* name;
    std::function<juce::MemoryBlock (int)> build;
    int honest;
    int huge;
    std::function<juce::ValueTree()> honestTree; // what JUCE writes as build (honest)
};

inline void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

inline std::vector<Case> hugeClaims()
{
    using juce::ValueTree;
    using juce::var;

    return {
        { "HugePropertyCount", propertyCount, 1, 0x7fffffff,
          [] { return ValueTree ("Parameters").setProperty ("a", 1, nullptr); } },
        { "HugeChildCount", childCount, 1, 0x7fffffff,
          [] { ValueTree t ("Parameters"); t.appendChild (ValueTree ("PARAM"), nullptr); return t; } },
        { "HugeBinaryLength", binaryLength, 16, 0x7ffffffe,
          [] {
              juce::MemoryBlock block (16);
              for (int i = 0; i < 16; ++i)
                  block[i] = static_cast<char> (i + 1);
              return ValueTree ("Parameters").setProperty ("blob", block, nullptr);
          } },
        { "HugeStringLength", stringLength, 6, 0x7ffffffe,
          [] { return ValueTree ("Parameters").setProperty ("text", "hello", nullptr); } },
        { "HugeArrayElementCount", arrayElementCount, 3, 0x7fffffff,
          [] { return ValueTree ("Parameters").setProperty ("list", juce::Array<var> { 1, 2, 3 }, nullptr); } },
        { "DeeplyNestedTrees", nestedTrees, 10, 200000,
          [] {
              ValueTree root ("Parameters");
              auto parent = root;
              for (int i = 0; i < 10; ++i)
              {
                  ValueTree child ("n");
                  parent.appendChild (child, nullptr);
                  parent = child;
              }
              return root;
          } },
        { "DeeplyNestedArrays", nestedArrays, 10, 200000,
          [] {
              var value (7);
              for (int i = 0; i < 10; ++i)
                  value = juce::Array<var> { value };
              return ValueTree ("Parameters").setProperty ("deep", value, nullptr);
          } },
    };
}
} // namespace crafted
