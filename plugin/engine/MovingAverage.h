#pragma once

#include <cstdint>
#include <vector>

/** A running-sum moving average of the last L values, in constant time per value.

    prefix[i] holds the running sum after the value taken at position i; the mean is a
    difference of two running sums. Every M = maxLength + 1 values the running sum starts again
    from the value at position 0 (a rebase), keeping the previous cycle's total for the window's
    older part, so no sum ever holds more than M values and nothing drifts over time.
    Only setMaxLength allocates.
*/
class MovingAverage
{
public:
    /** Sizes the prefix to maxLength + 1 cells (maxLength >= 1), limits the length to maxLength
        and resets with prefill. Set-up thread.
    */
    void setMaxLength (uint64_t maxLength, float prefill);

    /** Sets the number of values averaged, limited to 1 .. maxLength. Allocates nothing and
        clears nothing.
    */
    void setLength (uint64_t newLength) noexcept;

    /** Starts again as though every earlier value had been prefill. */
    void reset (float prefill) noexcept;

    uint64_t getLength() const noexcept { return length; }

    /** Takes the value and returns the mean of the last L values. */
    float process (float value) noexcept { return Run (*this).process (value); }

    /** The running values copied out for a run of values in a tight loop, where the compiler
        can keep them in registers, and written back when the run ends. The average itself must
        not be used while a run is alive.
    */
    class Run
    {
    public:
        explicit Run (MovingAverage& average) noexcept
            : owner (average),
              prefix (average.prefix.data()),
              numCells (average.prefix.size()),
              length (average.length),
              scale (average.scale),
              position (average.position),
              runningSum (average.runningSum),
              previousTotal (average.previousTotal)
        {
        }

        ~Run()
        {
            owner.position = position;
            owner.runningSum = runningSum;
            owner.previousTotal = previousTotal;
        }

        float process (float value) noexcept
        {
            if (++position == numCells)
            {
                position = 0;
                previousTotal = runningSum;
                runningSum = value;
            }
            else
            {
                runningSum += value;
            }

            prefix[position] = runningSum;

            if (position >= length)
                return (runningSum - prefix[position - length]) * scale;

            return ((runningSum + previousTotal) - prefix[position + numCells - length]) * scale;
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

    private:
        MovingAverage& owner;
        float* const prefix;
        const uint64_t numCells;
        const uint64_t length;
        const float scale;
        uint64_t position;
        float runningSum;
        float previousTotal;
    };

private:
    uint64_t length = 1;         // L, the number of values averaged: 1 .. M − 1
    uint64_t position = 0;       // the prefix cell written last
    float runningSum = 0.0f;     // sum of the values taken since the last rebase
    float previousTotal = 0.0f;  // runningSum just before the last rebase
    float scale = 1.0f;          // 1 / L
    std::vector<float> prefix;   // M cells of running sums
};
