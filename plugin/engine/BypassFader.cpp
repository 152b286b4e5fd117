/*
 * Carries a bypass change from the kept dry copy to the final mix: a transition lasts while
 * bypassLatched and bypassApplied differ, and endBlock closes it by making them equal once the
 * fade is done.
 */
#include "BypassFader.h"

void BypassFader::prepare (const juce::dsp::ProcessSpec& spec, int latency)
{
    latencySamples = latency;
    fadeSeconds = 0.05;

    const bool requested = bypassRequested.load (std::memory_order_acquire);
    bypassLatched = bypassApplied = requested;

    processedGain.reset (spec.sampleRate, fadeSeconds);
    bypassGain.reset (spec.sampleRate, fadeSeconds);
    processedGain.setCurrentAndTargetValue (requested ? 0.0f : 1.0f);
    bypassGain.setCurrentAndTargetValue (requested ? 1.0f : 0.0f);

    bypassBuffer.setSize (spec.numChannels, spec.maximumBlockSize);
    dryOnlySamplesRemaining = 0;
}

void BypassFader::keepDelayedDry (const BlockView& io) noexcept
{
    bypassBuffer.setActiveSize (io.numChannels, io.numSamples);
    bypassBuffer.getView().copyFrom (io);
}

void BypassFader::setTargets() noexcept
{
    processedGain.setTargetValue (bypassLatched ? 0.0f : 1.0f);
    bypassGain.setTargetValue (bypassLatched ? 1.0f : 0.0f);
}

void BypassFader::endBlock (const BlockView& io) noexcept
{
    if (bypassLatched == bypassApplied)
        return;

    const BlockView delayedDry = bypassBuffer.getView();

    if (dryOnlySamplesRemaining > 0)
    {
        // With a latency of 100 and blocks of 64 the count runs 100, 36, −28: two blocks of dry
        // alone, then the fade. The ramps do not advance meanwhile, so the processed signal still
        // enters from gain 0.
        dryOnlySamplesRemaining -= static_cast<int32_t> (io.numSamples);
        io.clear();
    }
    else
    {
        io.multiplyBy (processedGain);
        delayedDry.multiplyBy (bypassGain);

        // Both ramps have the same length and advance together, so one answers for both.
        if (! processedGain.isSmoothing())
            bypassApplied = bypassLatched;
    }

    io.add (delayedDry);
}
