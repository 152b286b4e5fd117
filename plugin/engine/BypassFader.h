#pragma once

#include "BlockView.h"
#include "ChannelBuffer.h"
#include "LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The latency-compensated bypass: a 50 ms linear crossfade between the processed signal and
    the dry input delayed by the processor's latency, so that the output stays aligned in
    every state.

    Entering bypass fades the processed signal out. Leaving it first outputs whole blocks of
    the delayed dry while the freshly reset engine refills its lookahead (ceil (latency / block
    length) blocks), then fades the processed signal in. The request is taken only at a block
    start and only while no fade or refill runs: a change during one waits for it to finish.

    Per block the owner calls beginBlock with the delayed dry block (it says whether the engine
    must run), then, if it ran, endBlock with the processed block.
*/
class BypassFader
{
public:
    /** Sizes the dry copy and lands fully active or fully bypassed, as requested, with no fade
        running and nothing owed. Set-up thread.
    */
    void prepare (const juce::dsp::ProcessSpec& spec, int latency);

    /** Hands over the bypass request (release order); any thread. */
    void setBypassRequested (bool shouldBypass) noexcept
    {
        bypassRequested.store (shouldBypass, std::memory_order_release);
    }

    /** Takes the request if it may, keeps the delayed dry block during a transition and, on
        the first block after leaving bypass, calls onResume. Returns false when fully
        bypassed: the engine must not run, and io stays the delayed dry.
    */
    template <typename Callback>
    bool beginBlock (const BlockView& io, Callback&& onResume)
    {
        if (! processedGain.isSmoothing())
            bypassLatched = bypassRequested.load (std::memory_order_acquire);

        if (bypassLatched == bypassApplied)
            return ! bypassLatched;

        keepDelayedDry (io);

        if (! bypassLatched && ! processedGain.isSmoothing() && dryOnlySamplesRemaining <= 0)
        {
            onResume();
            dryOnlySamplesRemaining = latencySamples;
        }

        setTargets();
        return true;
    }

    /** Turns the processed block into this block's output: unchanged when no transition runs,
        the delayed dry alone during a refill, the crossfade otherwise.
    */
    void endBlock (const BlockView& io) noexcept;

    bool isBypassApplied() const noexcept { return bypassApplied; }
    bool isTransitioning() const noexcept { return bypassLatched != bypassApplied; }

private:
    void keepDelayedDry (const BlockView& io) noexcept;
    void setTargets() noexcept;

    ChannelBuffer bypassBuffer;
    std::atomic<bool> bypassRequested { false };
    bool bypassLatched = false;
    bool bypassApplied = false;
    double fadeSeconds = 0.05;
    int32_t dryOnlySamplesRemaining = 0;
    int32_t latencySamples = 0;
    LinearRamp processedGain;
    LinearRamp bypassGain;
};
