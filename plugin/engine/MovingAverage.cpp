/*
 * Sizes the running-sum history and seeds it so that windows reaching before the first value
 * average prefill.
 */
#include "MovingAverage.h"

#include <algorithm>

void MovingAverage::setMaxLength (uint64_t maxLength, float prefill)
{
    std::vector<float> (static_cast<std::size_t> (maxLength + 1)).swap (prefix); // exactly, no surplus
    length = std::min (maxLength, std::max (length, uint64_t { 1 }));
    scale = 1.0f / static_cast<float> (length);
    reset (prefill);
}

void MovingAverage::setLength (uint64_t newLength) noexcept
{
    // The stored sums do not depend on the length, so none need rebuilding.
    length = std::min (static_cast<uint64_t> (prefix.size()) - 1, std::max (newLength, uint64_t { 1 }));
    scale = 1.0f / static_cast<float> (length);
}

void MovingAverage::reset (float prefill) noexcept
{
    position = 0;
    runningSum = 0.0f;

    float sum = 0.0f;

    // With prefill 1, four cells get 0, 1, 2, 3 and the total 4; at length 3 a first value v then
    // gives (v + 4 - 2) / 3.
    for (auto& cell : prefix)
    {
        cell = sum;
        sum += prefill;
    }

    previousTotal = sum;
}
