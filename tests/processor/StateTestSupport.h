#pragma once

#include "plugin/DrellinAudioProcessor.h"

#include <array>

/** Helpers for the tests of the product processor's state: its five values, saves and restores. */
namespace state
{
using Values = std::array<float, 5>;

/** The parameter IDs in the host's order, the order of Values. */
inline const char* const ids[] = { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" };

inline void setPlain (DrellinAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

inline void setPlainValues (DrellinAudioProcessor& processor, const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        setPlain (processor, ids[i], values[i]);
}

/** The plain values as the engine receives them. */
inline Values plainValues (DrellinAudioProcessor& processor)
{
    Values values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.apvts.getRawParameterValue (ids[i])->load();
    return values;
}

inline juce::MemoryBlock saveState (DrellinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (DrellinAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}
} // namespace state
