#pragma once

#include <cstdint>

namespace kvl
{
/** The framework's VST3 client appends a trailer of its own to every state it saves:

        [processor state] [8 zero bytes] [private data] [its size: 8 bytes] ["JUCEPrivateData"]

    and on restore takes the size field at its word, subtracting it from the blob's size. A
    field that names more data than the blob holds wraps that subtraction around: the client
    would read its private data from far outside the blob and hand the processor a length
    beyond it. The client is built with this check in front of the subtraction (see
    cmake/DrellinVst3Client.cmake) and refuses such a state whole, as it would any other
    state it cannot read. Every state the client writes passes.

    @param stateSize        the blob's size in bytes, the trailer included
    @param privateDataSize  the trailer's size field
*/
constexpr bool vst3StateTrailerFits (std::uint64_t stateSize, std::uint64_t privateDataSize) noexcept
{
    // The bytes a trailer adds besides its private data: the zero bytes, the size field and
    // the 15-character mark.
    constexpr std::uint64_t overhead = 8 + 8 + 15;
    return stateSize >= overhead && privateDataSize <= stateSize - overhead;
}
} // namespace kvl
