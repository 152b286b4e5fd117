/*
 * Computes the slow follower's coefficients as 1 / (time constant in samples + 1), 1/24001 for 500
 * ms at 48 kHz.
 */
#include "Ballistics.h"

void Ballistics::prepare (double newSampleRate) noexcept
{
    sampleRate = static_cast<float> (newSampleRate);
    riseCoefficient = 1000.0f / (sampleRate * riseMs + 1000.0f);
    fallCoefficient = 1000.0f / (sampleRate * fallMs + 1000.0f);
    reset();
}

void Ballistics::reset() noexcept
{
    fast = 1.0f;
    slow = slowInitial;
}
