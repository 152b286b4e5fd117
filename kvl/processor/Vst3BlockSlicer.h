#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kvl
{
/** What the framework's VST3 client and the processor behind it were last prepared for.

    The client copies each block into scratch channels sized at its last set-up (the host's
    maximum block size, 1024 before any), and the processor sizes its own buffers when it is
    prepared to play; neither compares a block with those sizes. The client is built with a
    check in front of its audio path (see cmake/DrellinVst3Client.cmake) that asks sliceLength
    how many samples one call may hand on.
*/
struct Vst3BlockLimits
{
    int bufferSamples = 0;     ///< the client's scratch channels: samples each
    int bufferChannels = 0;    ///< the client's scratch channels: how many
    int processorSamples = 0;  ///< the processor's last preparation (0: never prepared)
    int processorChannels = 0; ///< max (inputs, outputs) at that preparation

    /** The longest part of a block that may go through the client in one call, for a block
        that needs this many channels; 0 when no block can be processed at all (nothing
        prepared, a maximum of 0, more channels than either side holds). */
    constexpr int sliceLength (int channelsNeeded) const noexcept
    {
        if (channelsNeeded > bufferChannels || channelsNeeded > processorChannels)
            return 0;

        return std::max (0, std::min (bufferSamples, processorSamples));
    }
};

/** Hands a host's VST3 block to the client's audio path in parts that fit Vst3BlockLimits.

    ProcessData is Steinberg::Vst::ProcessData (a template only so that this header needs no
    SDK); Sample is the precision being processed (float or double), whose channel pointers
    the bus buffers hold.

    - A missing bus array (inputs or outputs null, or a negative count) counts as no buses.
    - A block that fits is handed on as it is (with the missing arrays made empty).
    - A longer block is handed on in consecutive slices of the slice length, each a copy of
      the host's ProcessData whose channel pointers start at the slice: every sample of every
      channel goes through exactly once. The pointer tables come from storage sized by
      prepare, so nothing is allocated while processing.
    - A block that cannot be sliced (slice length 0, or more buses or channels than prepare
      made room for) is not handed on at all: every output channel the host gave is set to
      silence, and nothing else is touched.
    - A negative sample count is not handed on and writes nothing.
*/
template <typename ProcessData>
class Vst3BlockSlicer
{
public:
    using BusBuffers = std::remove_pointer_t<decltype (ProcessData::inputs)>;

    /** Makes room for slices of blocks with up to this many buses and channels (summed over
        the buses) in each direction. Allocates: not on the audio thread. */
    void prepare (int maxBuses, int maxChannels)
    {
        const auto buses = static_cast<std::size_t> (std::max (0, maxBuses));
        const auto channels = static_cast<std::size_t> (std::max (0, maxChannels));
        inputBuses.assign (buses, BusBuffers {});
        outputBuses.assign (buses, BusBuffers {});
        floatChannels[0].assign (channels, nullptr);
        floatChannels[1].assign (channels, nullptr);
        doubleChannels[0].assign (channels, nullptr);
        doubleChannels[1].assign (channels, nullptr);
    }

    /** Runs processPart (a callable taking ProcessData&) over the block as described above.
        Returns false when the block's outputs were silenced instead. */
    template <typename Sample, typename ProcessPart>
    bool process (const ProcessData& hostData, int sliceLength, ProcessPart&& processPart)
    {
        auto data = hostData;

        if (data.inputs == nullptr || data.numInputs < 0)
        {
            data.inputs = nullptr;
            data.numInputs = 0;
        }

        if (data.outputs == nullptr || data.numOutputs < 0)
        {
            data.outputs = nullptr;
            data.numOutputs = 0;
        }

        if (data.numSamples < 0)
            return false;

        if (sliceLength > 0 && data.numSamples <= sliceLength)
        {
            processPart (data);
            return true;
        }

        if (sliceLength <= 0 || ! fits<Sample> (data.inputs, data.numInputs, inputBuses, channelRoom<Sample> (0))
                             || ! fits<Sample> (data.outputs, data.numOutputs, outputBuses, channelRoom<Sample> (1)))
        {
            silenceOutputs<Sample> (data);
            return false;
        }

        const auto total = data.numSamples;

        for (int offset = 0; offset < total; offset += sliceLength)
        {
            auto slice = data;
            slice.numSamples = std::min (sliceLength, total - offset);
            slice.inputs = offsetBuses<Sample> (data.inputs, data.numInputs, inputBuses, channelRoom<Sample> (0), offset);
            slice.outputs = offsetBuses<Sample> (data.outputs, data.numOutputs, outputBuses, channelRoom<Sample> (1), offset);
            processPart (slice);
        }

        return true;
    }

private:
    template <typename Sample>
    static Sample**& channelsOf (BusBuffers& bus) noexcept
    {
        if constexpr (sizeof (Sample) == sizeof (double))
            return bus.channelBuffers64;
        else
            return bus.channelBuffers32;
    }

    /** The channel pointer tables for the inputs (0) or the outputs (1). */
    template <typename Sample>
    std::vector<Sample*>& channelRoom (int direction) noexcept
    {
        if constexpr (sizeof (Sample) == sizeof (double))
            return doubleChannels[direction];
        else
            return floatChannels[direction];
    }

    template <typename Sample>
    static bool fits (BusBuffers* buses, std::int32_t numBuses,
                      const std::vector<BusBuffers>& busRoom, const std::vector<Sample*>& channelRoom) noexcept
    {
        if (static_cast<std::size_t> (numBuses) > busRoom.size())
            return false;

        std::size_t channels = 0;

        for (std::int32_t b = 0; b < numBuses; ++b)
            if (channelsOf<Sample> (buses[b]) != nullptr && buses[b].numChannels > 0)
                channels += static_cast<std::size_t> (buses[b].numChannels);

        return channels <= channelRoom.size();
    }

    template <typename Sample>
    static BusBuffers* offsetBuses (BusBuffers* buses, std::int32_t numBuses, std::vector<BusBuffers>& busRoom,
                                    std::vector<Sample*>& channelRoom, int offset) noexcept
    {
        if (buses == nullptr)
            return nullptr;

        auto** nextChannel = channelRoom.data();

        for (std::int32_t b = 0; b < numBuses; ++b)
        {
            auto& bus = busRoom[static_cast<std::size_t> (b)];
            bus = buses[b];
            auto** hostChannels = channelsOf<Sample> (buses[b]);

            if (hostChannels == nullptr || bus.numChannels <= 0)
                continue;

            for (std::int32_t c = 0; c < bus.numChannels; ++c)
                nextChannel[c] = hostChannels[c] != nullptr ? hostChannels[c] + offset : nullptr;

            channelsOf<Sample> (bus) = nextChannel;
            nextChannel += bus.numChannels;
        }

        return busRoom.data();
    }

    template <typename Sample>
    static void silenceOutputs (ProcessData& data) noexcept
    {
        for (std::int32_t b = 0; b < data.numOutputs; ++b)
            if (auto** channels = channelsOf<Sample> (data.outputs[b]))
                for (std::int32_t c = 0; c < data.outputs[b].numChannels; ++c)
                    if (channels[c] != nullptr)
                        std::memset (channels[c], 0, sizeof (Sample) * static_cast<std::size_t> (data.numSamples));
    }

    std::vector<BusBuffers> inputBuses, outputBuses;
    std::vector<float*> floatChannels[2];
    std::vector<double*> doubleChannels[2];
};

/** How a state stream was read: the bytes read, and whether every read the stream was asked
    for succeeded. */
struct StreamReadResult
{
    int bytes = 0;
    bool ok = true;
};

/** Reads up to size bytes into dest, each chunk after the one before, for a stream that may
    hand out fewer bytes per read than asked for. read (void* dest, std::int32_t numBytes,
    std::int32_t& bytesRead) returns false when the stream answers a read with an error.

    Reading stops when size bytes are in, when a read succeeds with no bytes (the stream has
    ended: some hosts state a size larger than their stream, which the framework's client
    accepts as the end of the state), or when a read fails, which makes the result not ok: the
    state cannot be read whole. A stream that claims more bytes than it was asked for is taken
    at the count asked for.
*/
template <typename Read>
StreamReadResult readStreamInChunks (void* dest, int size, Read&& read)
{
    StreamReadResult result;
    auto* bytes = static_cast<char*> (dest);

    while (result.bytes < size)
    {
        const auto wanted = static_cast<std::int32_t> (size - result.bytes);
        std::int32_t got = 0;

        if (! read (bytes + result.bytes, wanted, got))
        {
            result.ok = false;
            return result;
        }

        if (got <= 0)
            break;

        result.bytes += static_cast<int> (std::min (got, wanted));
    }

    return result;
}
} // namespace kvl
