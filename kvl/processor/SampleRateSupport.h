#pragma once

namespace kvl
{
/** Whether a product whose highest supported rate is maximumRate (a finite number) can run
    its processing at this sample rate: a number above 0 and not above the maximum. NaN, the
    infinities, 0 and negative rates are all unsupported. The processor's pass-through and the
    editor's notice both decide with this. */
constexpr bool isSupportedSampleRate (double sampleRate, double maximumRate) noexcept
{
    return sampleRate > 0.0 && sampleRate <= maximumRate;
}
} // namespace kvl
