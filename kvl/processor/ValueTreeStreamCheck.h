#pragma once

#include <cstddef>

namespace kvl
{
/** The most properties, the most children and the most array elements that one stream may
    hold in the whole tree (each counted on its own). */
constexpr std::size_t maximumValueTreeEntries = 16384;

/** Checks, without building anything, that the bytes hold one complete value tree exactly as
    juce::ValueTree::writeToStream writes it, so that juce::ValueTree::readFromData reads it
    back safely, in bounded time and memory, and writes it out again to the same tree.

    What passes:
    - every count and length inside the data and never negative, every compressed integer
      at most INT_MAX (the reader negates a sign-flagged INT_MIN and counts an array of
      INT_MIN elements down through the whole integer range);
    - every text (type, property name, string value) terminated and well-formed UTF-8 (the
      framework re-encodes malformed sequences, so such a tree would come back different
      from its own save), every type and property name non-empty;
    - only the value kinds the writer produces, each with the size the writer gives it; a
      binary value holds at least one byte (the framework compares empty blocks through a
      null pointer);
    - nesting of trees and of arrays at most maxDepth deep, and at most
      maximumValueTreeEntries properties, children and array elements each in the whole
      tree. The reader's time grows with the square of the number of distinct property
      names; data that passes is read back in well under a second.

    Bytes after the tree are allowed, as the reader ignores them.
*/
bool isCompleteValueTreeStream (const void* data, std::size_t numBytes, int maxDepth = 64);

/** Whether the bytes are well-formed UTF-8: shortest forms only, no surrogate halves,
    nothing above U+10FFFF. */
bool isWellFormedUtf8 (const unsigned char* text, std::size_t numBytes);
} // namespace kvl
