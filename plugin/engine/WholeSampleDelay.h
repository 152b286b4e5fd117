#pragma once

#include "BlockView.h"

#include <cstdint>
#include <memory>

/** A delay of a whole number of samples per channel, processed in place, block by block.

    Each channel keeps exactly the last N samples in a ring of N cells. A block swaps its
    samples with the ring's, from the channel's ring position on: what comes out is the input
    of N samples before, what goes in waits N samples. The swap runs in at most a few straight
    stretches per block (split where the ring wraps), with no per-sample index arithmetic.
    After a reset every channel outputs N zeros first. Only prepare allocates.
*/
class WholeSampleDelay
{
public:
    /** Sizes a ring of delaySamples cells (at least 1) for each of numChannels channels and
        resets. Set-up thread.
    */
    void prepare (uint32_t numChannels, uint32_t delaySamples);

    /** Fills every ring with silence and returns every channel to the ring's start. */
    void reset() noexcept;

    /** Delays each channel of the block in place. The block has at most the prepared channel
        count (any further channel is left as it came) and any number of samples; a channel
        not in the block does not advance. Audio thread.
    */
    void process (const BlockView& block) noexcept;

    /** Delays each channel of the block in place and multiplies it by gains[i], sample by
        sample: the same result as process followed by a multiplication, in one pass.
    */
    void processWithGains (const BlockView& block, const float* gains) noexcept;

    /** The delay in samples (0 before the first prepare). */
    uint32_t getDelay() const noexcept { return delay; }

private:
    template <typename Stretch>
    void forEachStretch (const BlockView& block, Stretch&& stretch) noexcept;

    std::unique_ptr<float[]> ring;         // channel after channel, delay cells each
    std::unique_ptr<uint32_t[]> positions; // per channel: the cell that the next sample swaps with
    uint32_t numChannels = 0;
    uint32_t delay = 0;
};
