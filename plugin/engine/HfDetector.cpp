#include "HfDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
// π × 3400 Hz, rounded to float: the high-pass corner's prewarped angle times the rate.
constexpr float cornerAngleTimesRate = 10681.415f;
// π × 0.45: the corner at 0.45 × the sample rate.
constexpr float highestCornerAngle = 1.4137167f;
} // namespace

void HfDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    sensitivity.prepare (spec.sampleRate);

    // At rates below 6800 Hz the corner would lie at or above half the sample rate, where the
    // prewarped angle reaches π/2: K turns infinite or negative and the recursion diverges
    // (|a| > 1). The corner is held at 0.45 × the rate there, which leaves every rate from
    // 7556 Hz up exactly as designed.
    const float angle = std::min (cornerAngleTimesRate / static_cast<float> (spec.sampleRate), highestCornerAngle);
    const float k = std::tan (angle);
    filterState.assign (spec.numChannels, 0.0f);

    const float c = 1.0f / k;
    const float e = 1.0f / (c + 1.0f);
    b = c * e;
    a = (1.0f - c) * e;
}

void HfDetector::reset() noexcept
{
    std::fill (filterState.begin(), filterState.end(), 0.0f);
    sensitivity.reset();
}

void HfDetector::process (const BlockView& input, BlockView& output) noexcept
{
    const auto numChannels = input.numChannels;
    const auto n = input.numSamples;

    // One pass per pair of channels: the high-pass, its doubling and the blend with the input,
    // each sample read before its output is written (so output may be input itself). The
    // channels are independent recurrences: running two of them in one loop lets the
    // processor overlap their latencies. The results are the same as one channel at a time.
    const float bLocal = b;
    const float aLocal = a;

    sensitivity.blendWith ([&] (auto atStart) {
        auto weights = atStart;
        uint32_t c = 0;

        for (; c + 1 < numChannels; c += 2)
        {
            weights = atStart;
            const float* x0 = input.channels[c] + input.startSample;
            const float* x1 = input.channels[c + 1] + input.startSample;
            float* y0 = output.channels[c] + output.startSample;
            float* y1 = output.channels[c + 1] + output.startSample;
            float s0 = filterState[c];
            float s1 = filterState[c + 1];

            for (uint32_t i = 0; i < n; ++i)
            {
                const auto [highPassWeight, inputWeight] = weights.next();
                y0[i] = detectorSample (x0[i], s0, bLocal, aLocal, highPassWeight, inputWeight);
                y1[i] = detectorSample (x1[i], s1, bLocal, aLocal, highPassWeight, inputWeight);
            }

            filterState[c] = s0;
            filterState[c + 1] = s1;
        }

        for (; c < numChannels; ++c)
        {
            weights = atStart;
            const float* x = input.channels[c] + input.startSample;
            float* y = output.channels[c] + output.startSample;
            float s = filterState[c];

            for (uint32_t i = 0; i < n; ++i)
            {
                const auto [highPassWeight, inputWeight] = weights.next();
                y[i] = detectorSample (x[i], s, bLocal, aLocal, highPassWeight, inputWeight);
            }

            filterState[c] = s;
        }

        return weights;
    });
}
