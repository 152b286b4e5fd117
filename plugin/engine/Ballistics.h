#pragma once

#include "FastMath.h"

#include <algorithm>

/** Program-dependent ballistics: a slow follower with fixed time constants (500 ms towards a
    higher target, 250 ms towards a lower one) and a fast follower, the stage's output, that
    drops at once to the lower of the slow follower and the target and recovers upwards by a
    share of its distance per sample that depends on both followers alone: about 0.0007 while
    2 × slow − fast is well below 0.9, up to 0.63212 (slow <= 0.695917) or 0.66681 (slow = 1)
    once it reaches about 0.9375. The fast recovery thus takes the same number of samples at
    every sample rate, while the slow follower's coefficients follow the rate.
*/
class Ballistics
{
public:
    /** Computes both coefficients for the sample rate and resets the followers. */
    void prepare (double newSampleRate) noexcept;

    /** Both followers back to their initial value 1. */
    void reset() noexcept;

    /** One step of both followers towards the target; returns the fast follower. */
    float process (float target) noexcept
    {
        const float releaseShare = getReleaseCoefficient();

        const float k = slow <= target ? riseCoefficient : fallCoefficient;
        slow = slow + (target - slow) * k;

        const float z = std::min (slow, target);
        fast = std::min (fast + (z - fast) * releaseShare, z);
        return fast;
    }

    /** The fast follower's present upward step, the share 1 − c × e of its distance per sample,
        from the present followers (nothing changes).
    */
    float getReleaseCoefficient() const noexcept
    {
        // c: 1 while slow <= 0.695917, falling linearly above.
        const float c = std::min (1.0f, 1.2157987f - 0.31009263f * slow);

        // q ≈ 2^(30.833942 × (2 × slow − fast) − 29.64374), by the last step of fastPow2.
        const float q = linearMantissaExp2 (353.35626f + 30.833942f * (2.0f * slow - fast));

        // e: 0.36787948 once q >= 0.6314167, that is once 2 × slow − fast reaches about 0.9375.
        // (Compiled as a well-predicted branch, which cuts the recurrence short while e rests on
        // its floor; a branch-free maximum measured slower on programme material.)
        const float e = std::max (0.36787948f, 0.9992962f - q);

        // c is exactly 1 while slow <= 0.695917, and 1 × e is e: the product is skipped there
        // (a well-predicted branch that takes a multiplication off the recurrence).
        return c < 1.0f ? 1.0f - c * e : 1.0f - e;
    }

    float getFast() const noexcept { return fast; }
    float getSlow() const noexcept { return slow; }
    float getRiseCoefficient() const noexcept { return riseCoefficient; }
    float getFallCoefficient() const noexcept { return fallCoefficient; }

private:
    float fast = 0.0f;            // fast follower; the stage's output
    float slow = 0.0f;            // slow follower
    float riseCoefficient = 0.0f; // share of the distance that slow covers towards a target at or above it
    float fallCoefficient = 0.0f; // the same towards a target below it
    float riseMs = 500.0f;
    float fallMs = 250.0f;
    float sampleRate = 1.0f;      // of the last prepare
    float slowInitial = 1.0f;     // what slow takes in prepare and reset
};
