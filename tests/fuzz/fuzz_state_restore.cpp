// State restore through the product processor: any bytes as a host hands them over. The
// restore never crashes or misbehaves, leaves only finite values inside their ranges in every
// parameter, keeps the audio finite, and whatever it restores comes back unchanged from the
// plug-in's own save into a fresh instance.

#include "FuzzSupport.h"

#include "plugin/DrellinAudioProcessor.h"

#include <cmath>

namespace
{
const char* const ids[] = { "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" };

void requireFiniteAndInRange (DrellinAudioProcessor& processor)
{
    for (const char* id : ids)
    {
        const auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const float raw = processor.apvts.getRawParameterValue (id)->load();
        fuzz::require (std::isfinite (raw) && raw >= range.start && raw <= range.end, "parameter finite and in range");
        fuzz::require (std::isfinite (parameter->getValue()), "normalised value finite");
    }
}

juce::MemoryBlock save (DrellinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

bool sameValues (DrellinAudioProcessor& a, DrellinAudioProcessor& b)
{
    for (const char* id : ids)
        if (a.apvts.getRawParameterValue (id)->load() != b.apvts.getRawParameterValue (id)->load())
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return 0;

    DrellinAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    requireFiniteAndInRange (processor);

    const auto saved = save (processor);
    DrellinAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    fuzz::require (sameValues (processor, fresh), "the own save restores the same values");
    fuzz::require (save (fresh) == saved, "the own save restores the same state");

    // A few blocks through both entries: the output stays finite.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (block * 64 + i + c)));

        if (block % 2 == 0)
            processor.processBlock (buffer, midi);
        else
            processor.processBlockBypassed (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                fuzz::require (std::isfinite (buffer.getSample (c, i)), "finite output");
    }

    return 0;
}
