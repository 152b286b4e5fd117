#pragma once

#include "plugin/engine/BlockView.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace engine_test
{
// A view of samples [start, start + numSamples) of every channel of a framework buffer.
inline BlockView viewOf (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return { buffer.getArrayOfWritePointers(),
             static_cast<uint32_t> (buffer.getNumChannels()),
             static_cast<uint32_t> (start),
             static_cast<uint32_t> (numSamples) };
}
} // namespace engine_test
