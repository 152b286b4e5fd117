#pragma once

#include "Ballistics.h"
#include "BlockView.h"
#include "HfDetector.h"
#include "MovingAverage.h"
#include "SlidingMinimum.h"
#include "WholeSampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <utility>
#include <vector>

/** The compressor proper: a lookahead gain computer and gain stage.

    Per sample it derives the raw gain g0 = 1 / (1 + d) from the detector peak d (the larger
    magnitude of the side signal's first two channels, times the detection scale
    s = 10^(−Compress / 20) − 1), smooths it through a sliding minimum over the lookahead, the
    ballistics and two cascaded moving averages, multiplies it by the make-up gain
    0.999999 × (1 + s) × 10^(Trim / 20), and applies it to the main signal delayed by the
    lookahead N = floor (sample rate × 64 / 44100). A detector held at full scale thus keeps
    its level apart from Trim, whatever the Compress amount, while quieter material is raised
    by up to the Compress amount.
*/
class CompressorCore
{
public:
    CompressorCore();
    ~CompressorCore();

    /** Sizes every stage for the spec and leaves the core reset; allocates. Set-up thread. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Returns every stage to its reset state, the lookahead to silence and both ramps to their
        targets. Allocates nothing.
    */
    void reset() noexcept;

    /** Hand over the Compress and Trim amounts in dB (release order); any thread. */
    void setComp (float decibels) noexcept { comp.store (decibels, std::memory_order_release); }
    void setTrim (float decibels) noexcept { trim.store (decibels, std::memory_order_release); }

    /** Replaces main by the wet signal: main delayed by the lookahead, times the gain derived
        from side. Both views have the same sample count, at most the prepared block length;
        main has at most the prepared channel count. A side view without channels counts as
        silence. Audio thread.
    */
    void process (const BlockView& main, const BlockView& side) noexcept;

    /** The same as process (main, side) with side the detector's output for main (which the
        detector's process would write), computed inside the gain computer's loop instead of
        in a pass of its own: main is both the detector's input and the signal compressed.
        Audio thread.
    */
    void process (const BlockView& main, HfDetector& detector) noexcept;

    /** The lookahead in samples: the delay, and the latency that the processor reports. */
    int getLatencySamples() const noexcept;

    /** dB of the smallest gain of the last processed block, before the make-up gain; any thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load (std::memory_order_relaxed); }

    /** The lookahead for a sample rate: floor (rate × 64 / 44100), at least 1 and at most 2^24. */
    static uint64_t lookaheadFor (double sampleRate) noexcept;

    /** The lengths of the two averaging stages for a lookahead of n samples: they add up to n + 1. */
    static std::pair<uint64_t, uint64_t> stageLengthsFor (uint64_t n) noexcept;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    void updateSmoothers() noexcept;
    template <typename Detector>
    void processWith (const BlockView& main, uint32_t numSamples, Detector&& detector) noexcept;
    template <typename Detector>
    float computeGains (uint32_t numSamples, Detector&& detector) noexcept;
    static void retarget (Ramp& ramp, float newTarget) noexcept;

    std::vector<float> gainBuffer;
    SlidingMinimum slidingMinimum;
    MovingAverage firstAverage;
    MovingAverage secondAverage;
    float averagePrefill = 1.0f;
    Ballistics ballistics;
    WholeSampleDelay lookahead;
    Ramp detectionScale;
    Ramp makeupGain;
    std::atomic<float> comp { 0.0f };
    std::atomic<float> trim { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (CompressorCore)
};
