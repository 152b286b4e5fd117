#include "plugin/engine/MovingAverage.h"

#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// The worst-case rounding of a difference of two running sums of at most numCells values of
// magnitude at most 1, divided by the length: far below what a misplaced value would change.
double sumTolerance (uint64_t numCells, uint64_t length)
{
    return (double) (numCells * numCells) * (double) FLT_EPSILON / (double) length;
}
} // namespace

TEST (MovingAverage, FollowsThePrefillFormulaThenTheWindowMean)
{
    struct Case { uint64_t maxLength; uint64_t length; float prefill; };
    const Case cases[] = { { 1, 1, 0.5f }, { 8, 2, -0.25f }, { 7, 7, 0.75f },
                           { 64, 13, 1.0f }, { 557, 557, 0.125f }, { 600, 278, -1.0f } };

    for (const auto& c : cases)
    {
        MovingAverage average;
        average.setMaxLength (c.maxLength, 0.0f);
        average.setLength (c.length);
        average.reset (c.prefill);
        ASSERT_EQ (average.getLength(), c.length);

        std::mt19937 random ((unsigned) c.maxLength);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> values;
        const double tolerance = sumTolerance (c.maxLength + 1, c.length);

        // Several rebases: the prefix has maxLength + 1 cells.
        for (uint64_t k = 1; k <= 5 * (c.maxLength + 1) + 3; ++k)
        {
            values.push_back (uniform (random));
            double expected = 0.0;

            if (k <= c.length) // (x1 + ... + xk + (L - k) × prefill) / L
            {
                for (float x : values)
                    expected += x;

                expected += (double) (c.length - k) * c.prefill;
            }
            else
            {
                for (uint64_t i = k - c.length; i < k; ++i)
                    expected += values[i];
            }

            expected /= (double) c.length;
            ASSERT_NEAR (average.process (values.back()), expected, tolerance)
                << "max length " << c.maxLength << ", length " << c.length << ", value " << k;
        }
    }
}

TEST (MovingAverage, KeepsAConstantAcrossAnyNumberOfRebases)
{
    MovingAverage average;
    average.setMaxLength (557, 0.0f);
    average.setLength (557);

    const float c = 0.1f; // not a power of two: every sum rounds
    float worst = 0.0f;

    for (int i = 0; i < 557; ++i)
        average.process (c);

    for (int i = 0; i < 20000000; ++i)
        worst = std::fmax (worst, std::fabs (average.process (c) - c));

    EXPECT_LE (worst, 2.0e-5f * c); // a few units in the last place of the sums
}

TEST (MovingAverage, DoesNotDriftOverTensOfMillionsOfValues)
{
    // A plain running sum (add the new value, subtract the one leaving) would carry its rounding
    // errors along for ever; the rebase bounds every sum to the prefix's cells.
    constexpr uint64_t length = 557;
    MovingAverage average;
    average.setMaxLength (length, 0.5f);
    average.setLength (length);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    std::vector<float> recent (length); // the last `length` values, circularly
    double worst = 0.0;

    // Blocks of 480 values through a Run, as the compressor core takes them; a check at the
    // end of every hundredth block.
    for (uint64_t i = 0; i < 30000000;)
    {
        MovingAverage::Run run (average);
        float result = 0.0f;

        for (const uint64_t end = i + 480; i < end; ++i)
        {
            const float x = uniform (random);
            recent[i % length] = x;
            result = run.process (x);
        }

        if (i % 48000 == 0)
        {
            double sum = 0.0;

            for (float v : recent)
                sum += v;

            worst = std::fmax (worst, std::fabs (result - sum / (double) length));
        }
    }

    EXPECT_LE (worst, 2.0e-5);
}

TEST (MovingAverage, LengthChangesKeepTheHistory)
{
    MovingAverage average;
    average.setMaxLength (100, 0.0f);
    average.setLength (10);

    for (int i = 1; i <= 250; ++i) // the values 1 .. 250, across two rebases
        average.process ((float) i);

    // Lengthening the window at once reaches back into the values already taken.
    average.setLength (50);
    EXPECT_FLOAT_EQ (average.process (251.0f), (202.0f + 251.0f) / 2.0f); // mean of 202 .. 251

    average.setLength (0);
    EXPECT_EQ (average.getLength(), 1u);
    EXPECT_EQ (average.process (7.0f), 7.0f);

    average.setLength (1000000);
    EXPECT_EQ (average.getLength(), 100u);
    EXPECT_FLOAT_EQ (average.process (253.0f), 20105.0f / 100.0f); // 154 .. 251, 7 and 253
}

TEST (MovingAverage, MaximumLengthLimitsButKeepsTheLength)
{
    MovingAverage average;
    EXPECT_EQ (average.getLength(), 1u);

    average.setMaxLength (100, 0.0f);
    EXPECT_EQ (average.getLength(), 1u);

    average.setLength (50);
    average.setMaxLength (20, 0.25f);
    EXPECT_EQ (average.getLength(), 20u);
    EXPECT_EQ (average.process (0.25f), 0.25f) << "the prefill stands for every earlier value";

    average.setMaxLength (200, 0.0f);
    EXPECT_EQ (average.getLength(), 20u);
}

TEST (MovingAverage, ProcessResetAndSetLengthNeedNoAllocationOrLock)
{
    MovingAverage average;
    average.setMaxLength (557, 0.0f);
    float sink = 0.0f;

    testing_support::RealtimeMonitor monitor;

    for (int i = 0; i < 20000; ++i)
    {
        if (i % 5000 == 0)
        {
            average.reset (1.0f);
            average.setLength (1 + (uint64_t) i / 50);
        }

        sink += average.process ((float) (i % 17));
    }

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
