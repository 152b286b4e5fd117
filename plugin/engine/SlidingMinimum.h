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
    float process (float value) noexcept { return Run (*this).process (value); }

    /** The walk state copied out for a run of values in a tight loop, where the compiler can
        keep it in registers, and written back when the run ends. The minimum itself must not
        be used while a run is alive.
    */
    class Run
    {
    public:
        explicit Run (SlidingMinimum& minimum) noexcept
            : owner (minimum),
              window (minimum.window.data()),
              numCells (minimum.window.size()),
              topToggle (minimum.topToggle),
              stopToggle (minimum.stopToggle),
              writeIndex (minimum.writeIndex),
              walkIndex (minimum.walkIndex),
              walkStop (minimum.walkStop),
              walkTop (minimum.walkTop),
              runningMinimum (minimum.runningMinimum),
              previousMinimum (minimum.previousMinimum),
              walkedCell (minimum.window.empty() ? largest : minimum.window[minimum.walkIndex])
        {
        }

        ~Run()
        {
            owner.writeIndex = writeIndex;
            owner.walkIndex = walkIndex;
            owner.walkStop = walkStop;
            owner.walkTop = walkTop;
            owner.runningMinimum = runningMinimum;
            owner.previousMinimum = previousMinimum;
        }

        float process (float value) noexcept
        {
            if (walkIndex > walkStop)
            {
                // The cell above (walkIndex + 1 after the decrement) is walkedCell, taken from a
                // register instead of reloaded from the store of the step before.
                --walkIndex;
                walkedCell = lesser (window[walkIndex], walkedCell);
                window[walkIndex] = walkedCell;
                runningMinimum = lesser (runningMinimum, value);
            }
            else
            {
                walkTop ^= topToggle;
                walkIndex = walkTop;
                walkStop ^= stopToggle;
                previousMinimum = runningMinimum;
                runningMinimum = value;
                walkedCell = window[walkIndex];
            }

            window[writeIndex] = value;
            walkedCell = writeIndex == walkIndex ? value : walkedCell; // the write may land on it

            if (++writeIndex == numCells)
                writeIndex = 0;

            return lesser (lesser (runningMinimum, previousMinimum), window[writeIndex]);
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

    private:
        SlidingMinimum& owner;
        float* const window;
        const uint64_t numCells;
        const uint64_t topToggle;
        const uint64_t stopToggle;
        uint64_t writeIndex;
        uint64_t walkIndex;
        uint64_t walkStop;
        uint64_t walkTop;
        float runningMinimum;
        float previousMinimum;
        float walkedCell; // the value in window[walkIndex], kept out of the store-to-load path
    };

private:
    // std::min by value, with the same result: returning a reference makes compilers keep the
    // operands in memory and branch, in the middle of the per-sample loop.
    static float lesser (float a, float b) noexcept { return b < a ? b : a; }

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
