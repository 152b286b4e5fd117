#include "CompressorCore.h"

#include "FastMath.h"
#include "kvl/processor/FloatComparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The double nearest to 64 / 44100: the lookahead in seconds.
constexpr double lookaheadSeconds = 0.0014512471655328798;
constexpr double rampSeconds = 0.03;
// log2 (10) / 20: dB to a base-2 exponent. 20 × log10 (2): a base-2 logarithm to dB.
constexpr float decibelsToExponent = 0.1660964f;
constexpr float exponentToDecibels = 6.0206f;
} // namespace

CompressorCore::CompressorCore() = default;
CompressorCore::~CompressorCore() = default;

uint64_t CompressorCore::lookaheadFor (double sampleRate) noexcept
{
    const double samples = sampleRate * lookaheadSeconds;

    // Below 689.0625 Hz the product is less than one sample, which no stage can hold: the
    // lookahead stays at one sample there (and for a rate that is no number at all).
    if (! (samples >= 1.0))
        return 1;

    // No real rate comes near this; it keeps the delay line's int arithmetic in range.
    constexpr double longest = 1 << 24;
    if (samples >= longest)
        return static_cast<uint64_t> (longest);

    return static_cast<uint64_t> (samples);
}

std::pair<uint64_t, uint64_t> CompressorCore::stageLengthsFor (uint64_t n) noexcept
{
    const uint64_t f = std::max<uint64_t> (n, 1) - 1;
    const double u = static_cast<double> (f) * 0.58224186169;
    const double w = static_cast<double> (f) * 0.41775813831;

    uint64_t l1 = static_cast<uint64_t> (u) + 1;
    uint64_t l2 = static_cast<uint64_t> (w) + 1;
    const double fractionU = u - std::trunc (u);
    const double fractionW = w - std::trunc (w);
    bool firstTaken = false;
    bool secondTaken = false;

    // Hand the samples that truncation lost to the stage with the larger fractional part
    // (the first on a tie), each stage at most once.
    while ((l1 - 1) + (l2 - 1) < f && ! (firstTaken && secondTaken))
    {
        const bool chooseFirst = ! firstTaken && (secondTaken || fractionU >= fractionW);

        if (chooseFirst)
        {
            ++l1;
            firstTaken = true;
        }
        else
        {
            ++l2;
            secondTaken = true;
        }
    }

    return { l1, l2 };
}

void CompressorCore::prepare (const juce::dsp::ProcessSpec& spec)
{
    const uint64_t n = lookaheadFor (spec.sampleRate);

    lookahead.prepare (spec.numChannels, static_cast<uint32_t> (n));

    slidingMinimum.setLength (n);
    ballistics.prepare (spec.sampleRate);
    firstAverage.setMaxLength (n, averagePrefill);
    secondAverage.setMaxLength (n, averagePrefill);

    const auto [l1, l2] = stageLengthsFor (n);
    firstAverage.setLength (l1);
    secondAverage.setLength (l2);

    updateSmoothers();
    detectionScale.reset (spec.sampleRate, rampSeconds);
    makeupGain.reset (spec.sampleRate, rampSeconds);

    gainBuffer.resize (spec.maximumBlockSize);
    gainBuffer.shrink_to_fit();
}

void CompressorCore::reset() noexcept
{
    lookahead.reset();
    slidingMinimum.reset();
    ballistics.reset();
    firstAverage.reset (averagePrefill);
    secondAverage.reset (averagePrefill);
    detectionScale.setCurrentAndTargetValue (detectionScale.getTargetValue());
    makeupGain.setCurrentAndTargetValue (makeupGain.getTargetValue());
}

int CompressorCore::getLatencySamples() const noexcept
{
    return static_cast<int> (lookahead.getDelay());
}

void CompressorCore::retarget (Ramp& ramp, float newTarget) noexcept
{
    // A target within float tolerance of the present one leaves a running ramp alone.
    if (! kvl::approximatelyEqual (newTarget, ramp.getTargetValue()))
        ramp.setTargetValue (newTarget);
}

void CompressorCore::updateSmoothers() noexcept
{
    const float c = comp.load (std::memory_order_acquire);
    const float t = trim.load (std::memory_order_acquire);

    const float g = fastPow2 (-decibelsToExponent * c);
    retarget (detectionScale, g - 1.0f);
    retarget (makeupGain, 0.999999f * g * fastPow2 (decibelsToExponent * t));
}

template <typename Detector>
float CompressorCore::computeGains (uint32_t n, Detector&& detector) noexcept
{
    float* gains = gainBuffer.data();

    // The detection scale's value for each sample goes ahead into the gain buffer, which the
    // loop below then overwrites sample by sample: no branch on the ramp inside the loop.
    if (detectionScale.isSmoothing())
        for (uint32_t i = 0; i < n; ++i)
            gains[i] = detectionScale.getNextValue();
    else
        std::fill_n (gains, n, detectionScale.getTargetValue());

    // A running make-up ramp is applied after the loop, which multiplies by 1 meanwhile (exact
    // for every float).
    const bool makeupRamps = makeupGain.isSmoothing();
    const float makeup = makeupRamps ? 1.0f : makeupGain.getTargetValue();
    float smallest = n > 0 ? std::numeric_limits<float>::max() : 0.0f;

    {
        // Detection, gain computer, make-up gain and the smallest gain in one pass. The
        // stages' state lives in locals for the block, so that the compiler can keep it in
        // registers instead of reloading it after every store into the gain buffer.
        SlidingMinimum::Run minimum (slidingMinimum);
        MovingAverage::Run first (firstAverage);
        MovingAverage::Run second (secondAverage);
        Ballistics followers = ballistics;

        for (uint32_t i = 0; i < n; ++i)
        {
            const float d = detector (i) * gains[i];
            const float raw = fastReciprocal (1.0f + d);
            const float held = minimum.process (raw);
            const float follower = followers.process (held);
            const float gain = second.process (first.process (follower));
            smallest = gain < smallest ? gain : smallest;
            gains[i] = gain * makeup;
        }

        ballistics = followers;
    }

    if (makeupRamps)
        makeupGain.applyGain (gains, static_cast<int> (n));

    return smallest;
}

template <typename Detector>
void CompressorCore::processWith (const BlockView& main, uint32_t n, Detector&& detector) noexcept
{
    // Only ever within the capacity that prepare reserved: no allocation.
    gainBuffer.resize (n);

    updateSmoothers();
    const float smallestGain = computeGains (n, detector);
    gainReductionDb.store (fastLog2 (smallestGain) * exponentToDecibels, std::memory_order_relaxed);

    // The gain stage: main delayed by the lookahead and multiplied by the gains in one pass.
    lookahead.processWithGains (main, gainBuffer.data());
}

void CompressorCore::process (const BlockView& main, const BlockView& side) noexcept
{
    const auto n = side.numSamples;

    // The detector peak d is the larger magnitude of the side signal's first two channels.
    if (side.numChannels == 0)
    {
        processWith (main, n, [] (uint32_t) { return 0.0f; });
    }
    else if (side.numChannels == 1)
    {
        const float* only = side.channels[0] + side.startSample;
        processWith (main, n, [only] (uint32_t i) { return std::abs (only[i]); });
    }
    else
    {
        const float* left = side.channels[0] + side.startSample;
        const float* right = side.channels[1] + side.startSample;
        processWith (main, n, [left, right] (uint32_t i) { return std::max (std::abs (left[i]), std::abs (right[i])); });
    }
}

void CompressorCore::process (const BlockView& main, HfDetector& detector) noexcept
{
    // The detector's recurrences run in the gain computer's loop, beside its own.
    detector.withPeaks (main, [&] (auto&& peaks) { processWith (main, main.numSamples, peaks); });
}
