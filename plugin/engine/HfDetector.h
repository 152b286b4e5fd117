#pragma once

#include "BlockView.h"
#include "SmoothedParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** Builds the signal that drives the compressor's gain computer: the block's input blended
    with twice a 3400 Hz first-order high-pass of it, weighted by the smoothed HF Sens amount
    h (0..1): (1 − h) × input + 2 × h² × highpass (input). At h = 0 the detector sees the plain
    input; as h rises, content above about 3.4 kHz takes over, so bright passages draw more
    gain reduction than dull ones at the same level.
*/
class HfDetector
{
public:
    HfDetector() = default;

    /** Sizes the per-channel filter state and sets the coefficients for the
        spec's sample rate; allocates. Set-up thread.
    */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every channel's filter state and jumps the sensitivity to its current value. */
    void reset() noexcept;

    /** Hands over HF Sens as 0..1 (release order); any thread. */
    void setSensitivity (float amount) noexcept { sensitivity.setValue (amount); }

    /** Writes the detector signal of input into output. Both views have the block's channel and
        sample counts, within the prepared ones. Audio thread.
    */
    void process (const BlockView& input, BlockView& output) noexcept;

    /** The detector signal of input's first two channels, folded into a caller's own loop: calls
        body once with a callable that, called for sample i = 0, 1, ... of the block in turn,
        returns the larger magnitude of the two channels' detector samples (of channel 0's
        alone when input has one channel, 0 when it has none). The same values and the same
        sensitivity ramp as process; further channels are not filtered. Audio thread.
    */
    template <typename Body>
    void withPeaks (const BlockView& input, Body&& body) noexcept
    {
        // The coefficients as locals: the compiler cannot keep members in registers across
        // the caller's stores.
        const float bLocal = b;
        const float aLocal = a;

        sensitivity.blendWith ([&] (auto weights) {
            if (input.numChannels == 0 || filterState.empty())
            {
                body ([] (uint32_t) { return 0.0f; });
                return weights;
            }

            const float* x0 = input.channels[0] + input.startSample;
            float s0 = filterState[0];

            if (input.numChannels == 1 || filterState.size() == 1)
            {
                body ([&] (uint32_t i) {
                    const auto [highPassWeight, inputWeight] = weights.next();
                    return std::abs (detectorSample (x0[i], s0, bLocal, aLocal, highPassWeight, inputWeight));
                });
            }
            else
            {
                const float* x1 = input.channels[1] + input.startSample;
                float s1 = filterState[1];

                body ([&] (uint32_t i) {
                    const auto [highPassWeight, inputWeight] = weights.next();
                    const float y0 = detectorSample (x0[i], s0, bLocal, aLocal, highPassWeight, inputWeight);
                    const float y1 = detectorSample (x1[i], s1, bLocal, aLocal, highPassWeight, inputWeight);
                    return std::max (std::abs (y0), std::abs (y1));
                });

                filterState[1] = s1;
            }

            filterState[0] = s0;
            return weights;
        });
    }

private:
    // One detector sample: the first-order high-pass step y = b × x − s, s = b × x + a × y,
    // doubled and blended with the input.
    static float detectorSample (float x, float& state, float b, float a, float highPassWeight, float inputWeight) noexcept
    {
        const float bx = b * x;
        const float y = bx - state;
        state = bx + a * y;
        return (2.0f * y) * highPassWeight + x * inputWeight;
    }

    std::vector<float> filterState;
    float b = 0.0f;
    float a = 0.0f;
    SmoothedParameter sensitivity { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (HfDetector)
};
