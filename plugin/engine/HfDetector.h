#pragma once

#include "BlockView.h"
#include "SmoothedParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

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

private:
    std::vector<float> filterState;
    float b = 0.0f;
    float a = 0.0f;
    SmoothedParameter sensitivity { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (HfDetector)
};
