#include "ChannelBuffer.h"

#include <cstddef>

void ChannelBuffer::setSize (uint32_t newNumChannels, uint32_t newNumSamples)
{
    // Release first, so that the old and the new storage are never held at once, and leave
    // an empty buffer behind should the allocation fail.
    channelPointers.reset();
    data.reset();
    numChannels = 0;
    numSamples = 0;

    const auto samplesPerChannel = static_cast<std::size_t> (newNumSamples);
    data.reset (new float[static_cast<std::size_t> (newNumChannels) * samplesPerChannel]()); // zeroed

    if (newNumChannels > 0)
    {
        channelPointers.reset (new float*[newNumChannels]);

        for (uint32_t c = 0; c < newNumChannels; ++c)
            channelPointers[c] = data.get() + c * samplesPerChannel;
    }

    numChannels = newNumChannels;
    numSamples = newNumSamples;
}
