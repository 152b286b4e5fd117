/*
 * Sizes the window and sets the walk's starting state.
 */
#include "SlidingMinimum.h"

void SlidingMinimum::setLength (uint64_t n)
{
    lowerHalfTop = (n - 1) >> 1;
    topToggle = (n - 1) ^ lowerHalfTop;
    stopToggle = (n + 1) >> 1;

    std::vector<float> (static_cast<std::size_t> (n)).swap (window); // exactly n cells, no surplus
    reset();
}

void SlidingMinimum::reset() noexcept
{
    runningMinimum = previousMinimum = largest;
    std::fill (window.begin(), window.end(), largest);
    // Looks like a finished lower-half walk, so the first value toggles to the upper half.
    writeIndex = walkIndex = walkStop = 0;
    walkTop = lowerHalfTop;
}
