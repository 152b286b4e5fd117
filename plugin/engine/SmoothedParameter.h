#pragma once

#include "BlockView.h"
#include "LinearRamp.h"

#include <atomic>

/** A parameter value that any thread hands over through an atomic, and the 30 ms linear ramp
    that the audio thread moves towards it.

    blend() is the engine's squared-weight blend of two blocks: v² × destination + (1 − v) × source,
    v being the ramp's value at each sample. The weights are not complementary: v = 1 keeps the
    destination, v = 0 gives the source, v = 0.5 gives 0.25 × destination + 0.5 × source.
*/
class SmoothedParameter
{
public:
    explicit SmoothedParameter (float initialValue) noexcept : value (initialValue) {}

    /** Hands over a new value (release order); any thread. */
    void setValue (float newValue) noexcept { value.store (newValue, std::memory_order_release); }

    /** Gives the ramp a length of 30 ms at this rate and places it, idle, on the current value. */
    void prepare (double sampleRate) noexcept;

    /** Jumps the ramp to the current value. */
    void reset() noexcept;

    /** Retargets the ramp to the current value and blends source into destination, advancing
        the ramp by the destination's numSamples steps with the same gains in every channel.
        The source must have at least the destination's channels and samples. Audio thread only.
    */
    void blend (BlockView& destination, const BlockView& source) noexcept;

    /** The blend's weights, sample by sample: v² for the destination, 1 − v for the source. */
    struct Weights
    {
        float destination;
        float source;
    };

    /** Weights while the ramp rests: the same for every sample. */
    struct ConstantWeights
    {
        Weights weights;
        Weights next() noexcept { return weights; }
    };

    /** Weights while the ramp runs: a copy of the ramp, advanced one step per sample. */
    struct RampWeights
    {
        LinearRamp ramp;

        Weights next() noexcept
        {
            const float v = ramp.getNextValue();
            return { v * v, 1.0f - v };
        }
    };

    /** For blends that a caller folds into a loop of its own: retargets the ramp, then calls
        body with the weights of the block's first sample, either ConstantWeights or
        RampWeights. body calls next() once per sample, starting from a fresh copy of what it
        was given for each channel, and returns the weights as they stand after the block's
        last sample (what it was given when it blends no channel), which the ramp then takes.
        The same gains as blend. Audio thread only.
    */
    template <typename Body>
    void blendWith (Body&& body) noexcept
    {
        ramp.setTargetValue (value.load (std::memory_order_acquire));

        if (ramp.isSmoothing())
        {
            ramp = body (RampWeights { ramp }).ramp;
            return;
        }

        const float v = ramp.getTargetValue();
        body (ConstantWeights { { v * v, 1.0f - v } });
    }

    /** The blend with the result in the source's place: source = v² × wet + (1 − v) × source,
        one pass over the block, with the same gains as blend. wet must have at least the
        source's channels and samples. Audio thread only.
    */
    void blendOnto (const BlockView& wet, const BlockView& source) noexcept;

    LinearRamp& getRamp() noexcept { return ramp; }
    const LinearRamp& getRamp() const noexcept { return ramp; }

private:
    static_assert (std::atomic<float>::is_always_lock_free, "parameter hand-over must be lock-free");

    LinearRamp ramp;
    std::atomic<float> value;
};
