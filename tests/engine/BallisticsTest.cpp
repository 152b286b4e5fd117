/*
 * Checks a gain smoother built from two followers, fed one target per sample through process. The
 * slow follower moves towards the target by a rise or fall coefficient taken from the sample rate.
 * The fast follower, which process returns, drops at once to the lower of the slow follower and
 * the target, and climbs back towards it by a release share. That share is worked out from the two
 * followers themselves, so it changes as they recover. The tests call prepare first, drive the
 * followers into a known state and then compare single steps with the expected arithmetic.
 */
#include "plugin/engine/Ballistics.h"

#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
Ballistics preparedAt (double sampleRate)
{
    Ballistics ballistics;
    ballistics.prepare (sampleRate);
    return ballistics;
}

// Holds the target long enough for both followers to settle on it: within about 1e-4, where
// a step of the slow follower falls below half a unit in the last place and it stops.
void settleOn (Ballistics& ballistics, float target)
{
    for (int i = 0; i < 20 * 48000; ++i)
        ballistics.process (target);
}
} // namespace

TEST (Ballistics, CoefficientsFollowTheSampleRate)
{
    struct Case { double sampleRate; double rise; double fall; };
    // Each coefficient is 1000 / (rate × ms + 1000), with 500 ms for the rise and 250 ms for the
    // fall. At 48 kHz the rise is 1000 / 24001000 = 4.16649e-5.
    const Case cases[] = { { 48000.0, 4.16649e-5, 8.33264e-5 },
                           { 44100.0, 1000.0 / (44100.0 * 500.0 + 1000.0), 1000.0 / (44100.0 * 250.0 + 1000.0) },
                           { 192000.0, 1000.0 / (192000.0 * 500.0 + 1000.0), 1000.0 / (192000.0 * 250.0 + 1000.0) } };

    for (const auto& c : cases)
    {
        const auto ballistics = preparedAt (c.sampleRate);
        EXPECT_NEAR (ballistics.getRiseCoefficient(), c.rise, 1.0e-5 * c.rise) << c.sampleRate;
        EXPECT_NEAR (ballistics.getFallCoefficient(), c.fall, 1.0e-5 * c.fall) << c.sampleRate;
    }
}

TEST (Ballistics, PrepareAndResetStartBothFollowersAtOne)
{
    auto ballistics = preparedAt (48000.0);
    EXPECT_EQ (ballistics.getFast(), 1.0f);
    EXPECT_EQ (ballistics.getSlow(), 1.0f);
    EXPECT_NEAR (ballistics.getReleaseCoefficient(), 1.0 - 0.90570611 * 0.36787948, 1.0e-6); // about 0.66681
    EXPECT_NEAR (ballistics.getReleaseCoefficient(), 0.66681, 1.0e-5);

    settleOn (ballistics, 0.2f);
    // The tolerance covers the point where the follower stops: near 0.2 half a unit in the last
    // place is about 7.5e-9, which a fall of 8.33e-5 per step reaches at a distance of about 9e-5.
    ASSERT_NEAR (ballistics.getSlow(), 0.2f, 2.0e-4f);

    ballistics.reset();
    EXPECT_EQ (ballistics.getFast(), 1.0f);
    EXPECT_EQ (ballistics.getSlow(), 1.0f);
}

TEST (Ballistics, DropsAtOnceWhileTheSlowFollowerFallsByItsCoefficient)
{
    auto ballistics = preparedAt (48000.0);
    const double fall = ballistics.getFallCoefficient();

    EXPECT_EQ (ballistics.process (0.25f), 0.25f);
    // One step covers the distance of 0.75 times the fall coefficient, so the slow follower is
    // still at about 0.99994 while the fast one is already at 0.25.
    EXPECT_NEAR (ballistics.getSlow(), 1.0 - 0.75 * fall, 1.0e-7);

    // Counts from 1 because the call above was the first of the 48000 steps in the formula below.
    for (int i = 1; i < 48000; ++i)
    {
        ASSERT_EQ (ballistics.process (0.25f), 0.25f);
        ASSERT_GT (ballistics.getSlow(), 0.25f);
    }

    // One second of a 250 ms fall: the distance is 0.75 × (1 - fall)^48000, about 0.75 × e^-4.
    EXPECT_NEAR (ballistics.getSlow(), 0.25 + 0.75 * std::pow (1.0 - fall, 48000.0), 1.0e-4);
}

TEST (Ballistics, RecoversSlowlyUnderStrongReductionAndFasterNearUnity)
{
    auto ballistics = preparedAt (48000.0);
    settleOn (ballistics, 0.1f);
    ASSERT_NEAR (ballistics.getSlow(), 0.1f, 2.0e-4f);
    // Exact equality holds because the slow follower comes down from 1 and stops above 0.1, which
    // leaves the target as the lower of the two.
    ASSERT_EQ (ballistics.getFast(), 0.1f) << "the lower of the slow follower and the target";

    // 2 × slow - fast is about 0.1: the fast follower closes 1 - 0.9992962 of its distance.
    EXPECT_NEAR (ballistics.getReleaseCoefficient(), 0.0007038, 1.0e-6);

    const double rise = ballistics.getRiseCoefficient();
    float previousSlow = ballistics.getSlow();
    float previousFast = ballistics.getFast();

    for (int i = 0; i < 10 * 48000; ++i)
    {
        // Read before process, because the step uses the share that belongs to the followers as
        // they stood before it.
        const float share = ballistics.getReleaseCoefficient();
        ballistics.process (1.0f);

        ASSERT_NEAR (ballistics.getSlow() - previousSlow, (1.0 - previousSlow) * rise, 1.0e-6);
        ASSERT_LE (ballistics.getFast(), ballistics.getSlow()) << "the fast follower never passes the slow one";
        // The slow follower moves first and the fast one then heads for its new value, hence
        // getSlow() here and not previousSlow.
        ASSERT_NEAR (ballistics.getFast() - previousFast, (ballistics.getSlow() - previousFast) * share, 1.0e-6);

        previousSlow = ballistics.getSlow();
        previousFast = ballistics.getFast();
    }

    // Both followers near 1 after ten seconds: the share has grown to about 0.66681.
    EXPECT_NEAR (ballistics.getReleaseCoefficient(), 0.66681, 1.0e-4);
}

TEST (Ballistics, ReleaseShareDependsOnTheFollowersAlone)
{
    // Once 2 × slow - fast reaches about 0.9375 the share is 1 - c × 0.36787948, with c = 1
    // while slow <= 0.695917: 0.63212.
    auto ballistics = preparedAt (48000.0);
    settleOn (ballistics, 0.6f);
    // Now 2 × 0.6 - 0.2 is about 1.0, above 0.9375, and the slow follower is below 0.695917, so
    // both conditions for c = 1 are met.
    ballistics.process (0.2f); // fast drops to 0.2 at once, slow stays near 0.6
    ASSERT_EQ (ballistics.getFast(), 0.2f);
    EXPECT_NEAR (ballistics.getReleaseCoefficient(), 1.0 - 0.36787948, 1.0e-6);

    // The fast recovery takes the same number of samples at every sample rate.
    auto samplesToRecover = [] (double sampleRate)
    {
        auto b = preparedAt (sampleRate);
        // A single low sample drops the fast follower to 0.5 but leaves the slow one above 0.9999.
        // The limit of 0.999 below is therefore within reach without waiting for the slow rise.
        b.process (0.5f);
        int samples = 0;

        // Each step leaves about a third of the distance. 0.5 × 0.333^6 is about 0.0007, so the
        // sixth step passes the limit and the count, which leaves that step out, is 5.
        while (b.process (1.0f) < 0.999f)
            ++samples;

        return samples;
    };

    const int at48k = samplesToRecover (48000.0);
    EXPECT_GT (at48k, 3);
    // A share tied to time would double the count at twice the rate; one sample of slack allows
    // for the slightly different slow follower.
    EXPECT_NEAR (samplesToRecover (96000.0), at48k, 1);
    EXPECT_NEAR (samplesToRecover (192000.0), at48k, 1);
}

TEST (Ballistics, FastFollowerNeverExceedsTheSlowFollowerOrTheTarget)
{
    auto ballistics = preparedAt (44100.0);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> target (0.05f, 1.0f);

    for (int i = 0; i < 200000; ++i)
    {
        const float previousFast = ballistics.getFast();
        // Runs of 997 random targets alternate with runs of 997 samples at 1, so both sudden drops
        // and undisturbed recovery are covered.
        const float x = (i / 997) % 2 == 0 ? target (random) : 1.0f;
        const float fast = ballistics.process (x);
        // Uses the slow follower after the step, the value that the fast follower was limited by.
        const float ceiling = std::min (ballistics.getSlow(), x);

        ASSERT_LE (fast, ceiling);

        if (ceiling < previousFast)
        {
            ASSERT_NEAR (fast, ceiling, 1.0e-7) << "a drop reaches the fast follower in the same step";
        }
        else
        {
            ASSERT_GE (fast, previousFast);
        }
    }
}

TEST (Ballistics, ProcessAndResetNeedNoAllocationOrLock)
{
    auto ballistics = preparedAt (48000.0);
    float sink = 0.0f;

    // Created after prepare, so that just process and reset are counted.
    testing_support::RealtimeMonitor monitor;

    for (int i = 0; i < 20000; ++i)
    {
        if (i % 5000 == 0)
            ballistics.reset();

        sink += ballistics.process ((float) (i % 100) * 0.01f);
    }

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
