// The checks that the framework's VST3 client is built with (cmake/DrellinVst3Client.cmake):
// how much of a block may go through it at once, how a longer block is sliced, and how a state
// stream is read in chunks.

#include "kvl/processor/Vst3BlockSlicer.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
using Slicer = kvl::Vst3BlockSlicer<Steinberg::Vst::ProcessData>;

TEST (Vst3BlockLimits, SliceLengthIsTheSmallerPreparedSizeAndZeroWhenNothingFits)
{
    struct Case
    {
        kvl::Vst3BlockLimits limits;
        int channelsNeeded;
        int expected;
    };

    // The limits read as samples and channels of the client's buffers, then samples and channels
    // of the processor. The result is 0, never a negative number, when a size is not positive, and
    // needing no channels does not make up for a processor that was never prepared.
    const Case cases[] = {
        { { 512, 2, 512, 2 }, 2, 512 },
        { { 64, 2, 4096, 2 }, 2, 64 },    // set up smaller while active
        { { 4096, 2, 64, 2 }, 2, 64 },    // set up larger without a new preparation
        { { 1024, 2, 0, 0 }, 2, 0 },      // the processor never prepared
        { { 1024, 2, 0, 0 }, 0, 0 },
        { { 0, 2, 0, 2 }, 2, 0 },         // a maximum of 0
        { { 512, 2, 512, 2 }, 3, 0 },     // more channels than the client's buffers hold
        { { 512, 8, 512, 2 }, 8, 0 },     // more channels than the processor was prepared for
        { { -5, 2, 512, 2 }, 2, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.limits.sliceLength (c.channelsNeeded), c.expected)
            << c.limits.bufferSamples << "/" << c.limits.bufferChannels << " "
            << c.limits.processorSamples << "/" << c.limits.processorChannels << " for " << c.channelsNeeded;
}

/** A stereo host block: inputs hold their sample index, outputs start at 0. */
struct HostBlock
{
    explicit HostBlock (int n) : numSamples (n)
    {
        // Fills the vectors before any pointer to them is taken, since resizing may move their
        // storage.
        for (int c = 0; c < 2; ++c)
        {
            in[(size_t) c].resize ((size_t) n);
            out[(size_t) c].assign ((size_t) n, 0.0f);

            // Channel 1 is offset by 100000, so swapped channels or a slice read from the wrong
            // position give a different number. All values are whole and below 2^24, so floats
            // hold them exactly and the tests can compare with ==.
            for (int i = 0; i < n; ++i)
                in[(size_t) c][(size_t) i] = (float) (i + 100000 * c);

            inPointers[(size_t) c] = in[(size_t) c].data();
            outPointers[(size_t) c] = out[(size_t) c].data();
        }

        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPointers.data();
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }

    int numSamples;
    std::array<std::vector<float>, 2> in, out;
    // These point into the block's own vectors, and the buses and data below point back into the
    // block. A copy would still refer to the original, so a block must stay where it was built.
    std::array<float*, 2> inPointers {}, outPointers {};
    Steinberg::Vst::AudioBusBuffers inBus, outBus;
    Steinberg::Vst::ProcessData data;
};

/** What the client's audio path does with a part: each output sample += its input + 1. */
struct RecordingPart
{
    // One entry for each call, in order, so the list shows both how often a part was handed on and
    // how long it was.
    std::vector<int> lengths;

    void operator() (Steinberg::Vst::ProcessData& part)
    {
        lengths.push_back (part.numSamples);

        // Adding instead of assigning exposes a sample that is processed twice: it would end as 2
        // * input + 2 rather than input + 1. Where no input bus matches the output bus, the input
        // counts as 0 and the output rises by 1.
        for (int b = 0; b < part.numOutputs; ++b)
            for (int c = 0; c < part.outputs[b].numChannels; ++c)
                for (int i = 0; i < part.numSamples; ++i)
                    part.outputs[b].channelBuffers32[c][i] += (b < part.numInputs ? part.inputs[b].channelBuffers32[c][i] : 0.0f) + 1.0f;
    }
};

TEST (Vst3BlockSlicer, ALongerBlockGoesThroughInSlicesEverySampleOnce)
{
    struct Case
    {
        int numSamples, sliceLength;
        std::vector<int> expectedLengths;
    };

    // A rest shorter than the slice goes through as it is, so 10 in slices of 3 gives 3, 3, 3, 1.
    // An empty block is still handed on once, with 0 samples; VST3 hosts use such calls to pass on
    // parameter changes without audio.
    const Case cases[] = {
        { 512, 512, { 512 } },
        { 100, 512, { 100 } },
        { 513, 512, { 512, 1 } },
        { 4096, 512, { 512, 512, 512, 512, 512, 512, 512, 512 } },
        { 10, 3, { 3, 3, 3, 1 } },
        { 0, 512, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numSamples << " in slices of " << c.sliceLength);
        Slicer slicer;
        // Room for one bus and two channels, just what HostBlock needs. It has to be reserved
        // before process is called.
        slicer.prepare (1, 2);
        HostBlock block (c.numSamples);
        RecordingPart part;

        EXPECT_TRUE (slicer.process<float> (block.data, c.sliceLength, part));
        EXPECT_EQ (part.lengths, c.expectedLengths);

        // ASSERT stops at the first wrong sample, where EXPECT could report thousands of them for
        // one misplaced slice.
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < (size_t) c.numSamples; ++i)
                ASSERT_EQ (block.out[ch][i], block.in[ch][i] + 1.0f) << "channel " << ch << ", sample " << i;

        // The host's own arrays are left as they were.
        EXPECT_EQ (block.data.inputs, &block.inBus);
        // The slices need pointers that move along the block, and these checks make sure that the
        // slicer moves its own copies and not the host's.
        EXPECT_EQ (block.inBus.channelBuffers32, block.inPointers.data());
        EXPECT_EQ (block.inPointers[0], block.in[0].data());
        EXPECT_EQ (block.data.numSamples, c.numSamples);
    }
}

TEST (Vst3BlockSlicer, ABlockThatCannotBeSlicedGivesSilenceAndIsNotHandedOn)
{
    struct Case
    {
        const char* name;
        int sliceLength, roomForBuses, roomForChannels;
    };

    // In the last two cases the slice length of 64 is usable but shorter than the 100 samples, so
    // slicing is required and fails only for want of room.
    const Case cases[] = {
        { "nothing prepared", 0, 1, 2 },
        { "no room for the bus", 64, 0, 2 },
        { "no room for the channels", 64, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Slicer slicer;
        slicer.prepare (c.roomForBuses, c.roomForChannels);
        HostBlock block (100);
        // The outputs start at 0, so without this nonzero value the test could not tell cleared
        // samples from untouched ones.
        std::fill (block.out[1].begin(), block.out[1].end(), 0.5f);
        block.outPointers[0] = nullptr; // a missing channel is skipped
        const auto input = block.in;
        RecordingPart part;

        EXPECT_FALSE (slicer.process<float> (block.data, c.sliceLength, part));
        EXPECT_TRUE (part.lengths.empty());
        EXPECT_EQ (block.out[1], std::vector<float> (100, 0.0f));
        EXPECT_EQ (block.in, input);
    }
}

TEST (Vst3BlockSlicer, MissingBusArraysAreNoBuses)
{
    // Both paths are covered with a slice length of 128: 64 samples fit in one part, while 300 are
    // cut into 128, 128 and 44.
    for (const int numSamples : { 64, 300 })
    {
        SCOPED_TRACE (numSamples);
        Slicer slicer;
        slicer.prepare (1, 2);
        HostBlock block (numSamples);
        // numInputs stays at 1 although the array is gone, so the slicer itself has to report 0
        // inputs to the part.
        block.data.inputs = nullptr;
        std::vector<int> inputCounts;

        slicer.process<float> (block.data, 128, [&] (Steinberg::Vst::ProcessData& part)
        {
            inputCounts.push_back (part.numInputs);
            EXPECT_EQ (part.inputs, nullptr);
            RecordingPart {}(part);
        });

        // Adding 127 before dividing rounds up: (64 + 127) / 128 is 1 and (300 + 127) / 128 is 3.
        // That many parts are expected, each with an input count of 0.
        EXPECT_EQ (inputCounts, std::vector<int> ((size_t) (numSamples + 127) / 128, 0));
        EXPECT_EQ (block.out[0], std::vector<float> ((size_t) numSamples, 1.0f));
        EXPECT_EQ (block.data.numInputs, 1) << "the host's own data is left alone";

        // From here on both arrays are missing, so the part must not see any output bus either.
        block.data.outputs = nullptr;
        block.data.numOutputs = 1;
        slicer.process<float> (block.data, 128, [&] (Steinberg::Vst::ProcessData& part)
        {
            EXPECT_EQ (part.numOutputs, 0);
            EXPECT_EQ (part.outputs, nullptr);
        });
    }
}

TEST (Vst3BlockSlicer, ANegativeSampleCountIsNotHandedOn)
{
    Slicer slicer;
    slicer.prepare (1, 2);
    HostBlock block (16);
    // The buffers still hold 16 samples. The second call below adds a slice length of 0, the case
    // that normally clears the outputs, where a negative count must not be taken for a length.
    block.data.numSamples = -16;
    RecordingPart part;

    EXPECT_FALSE (slicer.process<float> (block.data, 512, part));
    EXPECT_FALSE (slicer.process<float> (block.data, 0, part));
    EXPECT_TRUE (part.lengths.empty());
    EXPECT_EQ (block.out[0], std::vector<float> (16, 0.0f));
}

TEST (Vst3StateStream, ReadsEveryChunkAfterTheOneBefore)
{
    std::vector<char> source (1000);

    // Multiplying by 7 makes the pattern repeat only after 256 bytes, so a chunk of 3 or 64 bytes
    // stored one place too early or too late does not match.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (char) (i * 7 + 3);

    struct Case
    {
        // A read that would pass byte failAt fails as a whole; -1 means that no read fails.
        int bytesPerRead, available, failAt, expectedBytes;
        bool expectedOk;
    };

    // The 448 comes from seven whole reads of 64: the eighth would reach 512, past 500, and fails,
    // yet the bytes before it still count. With 600 available, nine reads give 576, the tenth
    // gives 24 and the next gives 0, which ends the reading without an error.
    const Case cases[] = {
        { 1000, 1000, -1, 1000, true },
        { 3, 1000, -1, 1000, true },
        { 64, 1000, -1, 1000, true },
        { 64, 600, -1, 600, true },      // the stream ends before its stated size
        { 64, 1000, 500, 448, false },   // a read fails part of the way through
        { 3, 1000, 0, 0, false },
        { 5000, 1000, -1, 1000, true },  // claims more than asked for
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bytesPerRead << " per read, " << c.available << " there, failing at " << c.failAt);
        std::vector<char> dest (1000, 0);
        int position = 0;

        const auto result = kvl::readStreamInChunks (dest.data(), 1000, [&] (void* d, std::int32_t n, std::int32_t& got)
        {
            got = 0;

            if (c.failAt >= 0 && position + std::min (n, c.bytesPerRead) > c.failAt)
                return false;

            // Once the stream is used up this is 0, which tells the caller that nothing more will
            // come.
            const auto count = std::max (0, std::min ({ n, c.bytesPerRead, c.available - position }));
            std::memcpy (d, source.data() + position, (size_t) count);
            position += count;
            // For the 5000 case the reported count is larger than what was copied, so the expected
            // 1000 holds only if the caller limits it to what it asked for.
            got = c.bytesPerRead > 1000 ? c.bytesPerRead : count;
            return true;
        });

        EXPECT_EQ (result.bytes, c.expectedBytes);
        EXPECT_EQ (result.ok, c.expectedOk);
        // Compares just the bytes reported as read, so a failed or short read is still checked for
        // what it did deliver.
        EXPECT_EQ (std::memcmp (dest.data(), source.data(), (size_t) result.bytes), 0);
    }
}
} // namespace
