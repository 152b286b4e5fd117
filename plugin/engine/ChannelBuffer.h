#pragma once

#include "BlockView.h"

#include <cstdint>
#include <memory>

/** Owning multichannel float storage: one contiguous array, channel after channel, allocated
    when the engine is prepared and reused for every block.

    Only setSize allocates. setActiveSize changes the counts in use and must stay within the
    dimensions of the last setSize (the owner guarantees it; nothing is checked).
*/
class ChannelBuffer
{
public:
    /** Releases the storage and allocates new, zeroed storage of the given dimensions, on every
        call (also when the dimensions are unchanged). Never on the audio thread.
    */
    void setSize (uint32_t newNumChannels, uint32_t newNumSamples);

    /** Sets the counts in use only: no allocation, no clearing. */
    void setActiveSize (uint32_t newNumChannels, uint32_t newNumSamples) noexcept
    {
        numChannels = newNumChannels;
        numSamples = newNumSamples;
    }

    /** The view of the channels and samples in use, starting at sample 0. */
    BlockView getView() noexcept { return { channelPointers.get(), numChannels, 0, numSamples }; }

    uint32_t getNumChannels() const noexcept { return numChannels; }
    uint32_t getNumSamples() const noexcept { return numSamples; }

private:
    std::unique_ptr<float[]> data;
    std::unique_ptr<float*[]> channelPointers; // null when there are no channels
    uint32_t numChannels = 0;
    uint32_t numSamples = 0;
};
