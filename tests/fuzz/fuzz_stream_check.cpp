// The stream check against the framework's reader: whatever the check accepts, the reader
// reads into a valid tree (in bounded time, without any undefined behaviour), and that tree
// written out passes the check again and reads back to the same bytes.

#include "FuzzSupport.h"

#include "kvl/processor/ValueTreeStreamCheck.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Rejected data never reaches the reader: for much of it the reader would spin or wrap.
    if (! kvl::isCompleteValueTreeStream (data, size))
        return 0;

    const auto tree = juce::ValueTree::readFromData (data, size);
    fuzz::require (tree.isValid(), "an accepted stream reads as a valid tree");

    const auto once = written (tree);
    fuzz::require (kvl::isCompleteValueTreeStream (once.getData(), once.getSize()), "the writer's stream of an accepted tree is accepted");

    const auto again = juce::ValueTree::readFromData (once.getData(), once.getSize());
    fuzz::require (written (again) == once, "an accepted tree comes back the same after writing and reading");
    return 0;
}
