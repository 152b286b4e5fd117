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

    LinearRamp& getRamp() noexcept { return ramp; }
    const LinearRamp& getRamp() const noexcept { return ramp; }

private:
    static_assert (std::atomic<float>::is_always_lock_free, "parameter hand-over must be lock-free");

    LinearRamp ramp;
    std::atomic<float> value;
};
