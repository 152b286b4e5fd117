#pragma once

#include <cmath>
#include <cstdint>

/** A per-sample linear smoother, advanced by one owner on the audio thread.

    A new target always restarts the full ramp length from the present value; setting the
    target it already has leaves a running ramp undisturbed. The last step lands exactly on
    the target. A ramp length of less than one sample makes every new target a jump.

    A plain value type: copying it saves its complete state, which is how a block is replayed
    with the same sequence of values for every channel.
*/
class LinearRamp
{
public:
    /** Sets the ramp length to floor (rampLengthSeconds × sampleRate) steps and stops any
        running ramp at its target.
    */
    void reset (double sampleRate, double rampLengthSeconds) noexcept
    {
        stepsToTarget = static_cast<int32_t> (std::floor (rampLengthSeconds * sampleRate));
        currentValue = target;
        countdown = 0;
    }

    /** Jumps to v; the ramp is idle afterwards. */
    void setCurrentAndTargetValue (float v) noexcept
    {
        currentValue = target = v;
        countdown = 0;
    }

    /** Starts a ramp from the present value to v, unless v is already the target. */
    void setTargetValue (float v) noexcept
    {
        if (v == target)
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (v);
            return;
        }

        target = v;
        countdown = stepsToTarget;
        step = (target - currentValue) / static_cast<float> (countdown);
    }

    /** Advances one step and returns the new value (the target once the ramp is idle). */
    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown == 0)
            currentValue = target;
        else
            currentValue += step;

        return currentValue;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getTargetValue() const noexcept { return target; }
    float getCurrentValue() const noexcept { return currentValue; }

private:
    float currentValue = 0.0f;
    float target = 0.0f;
    int32_t countdown = 0;     // steps left until target; 0 or less when idle
    float step = 0.0f;         // added per step while ramping
    int32_t stepsToTarget = 0; // ramp length in steps
};
