#pragma once

#include <cstddef>

namespace kvl
{
/** Checks, without building anything, that the bytes hold one complete value tree in
    JUCE's binary value-tree stream format: every string terminated, every count and
    length inside the data, nesting at most maxDepth deep, and at most 16384 properties and
    16384 children in the whole tree.

    juce::ValueTree::readFromData trusts the counts it reads: a few crafted bytes that
    claim billions of properties or children keep it busy for minutes or make it reserve
    gigabytes, and its time grows with the square of the number of distinct property
    names. Data that passes this check is read back by it in well under a second; any
    state a processor of this kind writes holds a few dozen entries. Bytes after the tree
    are allowed, as the reader ignores them.
*/
bool isCompleteValueTreeStream (const void* data, std::size_t numBytes, int maxDepth = 64);
} // namespace kvl
