/*
 * Checks a linear value ramp sample by sample, comparing floats exactly rather than within a
 * tolerance. Each test builds its own ramp, gives it a length with reset, sets a target and then
 * draws values with getNextValue, which is what moves the ramp on. The length is fixed by reset
 * and used again in full by each new target, so the step counts follow from the sample rate and
 * time of the latest reset.
 */
#include "plugin/engine/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Steps until the ramp is idle again.
int stepsToReachTarget (LinearRamp& ramp)
{
    int steps = 0;

    // Advances the caller's ramp itself, so afterwards it rests on its target; an idle ramp gives
    // 0.
    while (ramp.isSmoothing())
    {
        ramp.getNextValue();
        ++steps;
    }

    return steps;
}
} // namespace

TEST (LinearRamp, LengthIsTheWholeNumberOfSamplesInTheRampTime)
{
    struct Case { double sampleRate; double seconds; int steps; };
    // Fractions of a sample are dropped, not rounded: 22050 × 0.03 = 661.5 gives 661, and 10 ×
    // 0.05 = 0.5 gives 0, a jump.
    const Case cases[] = { { 48000.0, 0.03, 1440 }, { 44100.0, 0.03, 1323 }, { 96000.0, 0.05, 4800 },
                           { 1000.0, 0.0015, 1 },   { 22050.0, 0.03, 661 },  { 10.0, 0.05, 0 } };

    for (const auto& c : cases)
    {
        LinearRamp ramp;
        ramp.reset (c.sampleRate, c.seconds);
        ramp.setTargetValue (1.0f);

        EXPECT_EQ (stepsToReachTarget (ramp), c.steps) << c.sampleRate << " Hz, " << c.seconds << " s";
        EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
        EXPECT_EQ (ramp.getNextValue(), 1.0f);
    }
}

TEST (LinearRamp, MovesByEqualStepsAndLandsExactlyOnTheTarget)
{
    LinearRamp ramp;
    ramp.reset (1000.0, 0.003); // 3 steps
    ramp.setCurrentAndTargetValue (0.0f);
    ramp.setTargetValue (0.1f);

    // Worked out in float, as the exact comparisons below need the same rounding as the ramp's own
    // step.
    const float step = 0.1f / 3.0f;
    EXPECT_TRUE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getTargetValue(), 0.1f);
    EXPECT_EQ (ramp.getNextValue(), step);
    EXPECT_EQ (ramp.getNextValue(), step + step);
    EXPECT_EQ (ramp.getNextValue(), 0.1f) << "the last step lands on the target, not on 3 × step";
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNextValue(), 0.1f);
}

TEST (LinearRamp, WithoutLengthEveryTargetIsAJump)
{
    LinearRamp ramp;
    EXPECT_EQ (ramp.getNextValue(), 0.0f);

    ramp.reset (48000.0, 0.00001); // less than one sample
    ramp.setTargetValue (0.7f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.7f);
    EXPECT_EQ (ramp.getNextValue(), 0.7f);

    ramp.setTargetValue (-2.0f);
    EXPECT_EQ (ramp.getCurrentValue(), -2.0f);
    EXPECT_EQ (ramp.getNextValue(), -2.0f);
}

TEST (LinearRamp, TheSameTargetLeavesARunningRampUndisturbed)
{
    LinearRamp ramp;
    ramp.reset (48000.0, 0.03);
    ramp.setCurrentAndTargetValue (1.0f);
    ramp.setTargetValue (0.5f);

    for (int i = 0; i < 100; ++i)
        ramp.getNextValue();

    LinearRamp untouched = ramp;
    ramp.setTargetValue (0.5f);

    // With the 100 steps already taken this makes 1500, past the 1440 of the ramp, so the landing
    // and the idle values after it are compared too.
    for (int i = 0; i < 1400; ++i)
        ASSERT_EQ (ramp.getNextValue(), untouched.getNextValue()) << "step " << i;

    EXPECT_EQ (ramp.isSmoothing(), untouched.isSmoothing());
}

TEST (LinearRamp, AnyNewTargetRestartsTheFullLengthFromThePresentValue)
{
    LinearRamp ramp;
    ramp.reset (48000.0, 0.03);
    ramp.setCurrentAndTargetValue (1.0f);
    ramp.setTargetValue (0.5f);

    for (int i = 0; i < 1000; ++i)
        ramp.getNextValue();

    const float present = ramp.getCurrentValue();
    const float newTarget = std::nextafter (0.5f, 1.0f); // however small the difference
    ramp.setTargetValue (newTarget);

    EXPECT_EQ (ramp.getCurrentValue(), present);
    EXPECT_EQ (ramp.getNextValue(), present + (newTarget - present) / 1440.0f);
    // One step was taken just above, so 1439 remain of a full 1440; carrying on with the old ramp
    // would leave only 439.
    EXPECT_EQ (stepsToReachTarget (ramp), 1439);
    EXPECT_EQ (ramp.getCurrentValue(), newTarget);
}

TEST (LinearRamp, ResetAndSetCurrentAndTargetValueStopAtOnce)
{
    LinearRamp ramp;
    ramp.reset (48000.0, 0.03);
    ramp.setTargetValue (1.0f);
    ramp.getNextValue();

    ramp.reset (44100.0, 0.03); // stops at the target, with the new length
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);

    ramp.setTargetValue (0.0f);
    ramp.getNextValue();
    ramp.setCurrentAndTargetValue (0.25f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.25f);
    EXPECT_EQ (ramp.getTargetValue(), 0.25f);

    ramp.setTargetValue (0.0f);
    // 44100 × 0.03 = 1323: the length from the second reset outlasts the jump made by
    // setCurrentAndTargetValue.
    EXPECT_EQ (stepsToReachTarget (ramp), 1323);
}
