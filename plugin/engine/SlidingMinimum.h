#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

/** The exact minimum of the last N values, in constant time per value.

    The window of N cells is split into a lower half (cells 0 to (N − 1) / 2) and an upper half
    (the rest). Each incoming value takes one step of a backward walk over one half, replacing a
    cell by the minimum of itself and the cell above it; a walk lasts as many values as its half
    has cells, and the walks alternate between the halves, the first after a reset going down the
    upper half. When a walk ends, every cell of that half holds the minimum of itself and all
    cells above it in the half, so the cell about to be overwritten stands for every older value
    still inside the window. Two running minima cover the values stored during the current and
    the previous walk. For N = 1 the result is the minimum of the last two values.

    Cells still holding the largest finite float from the reset stand for values before the
    reset, which therefore do not count. Only setLength allocates.
*/
class SlidingMinimum
{
public:
    /** Sizes the window to exactly n cells (n >= 1) and resets. Set-up thread. */
    void setLength (uint64_t n);

    /** Forgets every value stored so far. */
    void reset() noexcept;

    /** Stores the value and returns the minimum of the last N values stored since the reset
        (of all of them while there are fewer than N).
    */
    float process (float value) noexcept
    {
        if (walkIndex > walkStop)
        {
            // One step of the walk under way.
            --walkIndex;
            window[walkIndex] = std::min (window[walkIndex], window[walkIndex + 1]);
            runningMinimum = std::min (runningMinimum, value);
        }
        else
        {
            // The walk has ended: the next one goes down the other half.
            walkTop ^= topToggle;
            walkIndex = walkTop;
            walkStop ^= stopToggle;
            previousMinimum = runningMinimum;
            runningMinimum = value;
        }

        window[writeIndex] = value;

        if (++writeIndex == window.size())
            writeIndex = 0;

        return std::min (std::min (runningMinimum, previousMinimum), window[writeIndex]);
    }

private:
    static constexpr float largest = std::numeric_limits<float>::max();

    uint64_t writeIndex = 0;   // cell that the next value goes to
    uint64_t walkIndex = 0;    // cell that the backward walk has reached
    uint64_t walkStop = 0;     // lowest cell of the half being walked: 0 or stopToggle
    uint64_t walkTop = 0;      // highest cell of the half being walked: lowerHalfTop or N − 1
    uint64_t topToggle = 0;    // (N − 1) ^ lowerHalfTop
    uint64_t stopToggle = 0;   // (N + 1) >> 1, the first cell of the upper half
    uint64_t lowerHalfTop = 0; // (N − 1) >> 1, the highest cell of the lower half
    float runningMinimum = 0.0f;  // values stored since the current walk began
    float previousMinimum = 0.0f; // values stored during the previous walk
    std::vector<float> window;
};
