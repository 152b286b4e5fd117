#include "plugin/engine/SlidingMinimum.h"

#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace
{
// The minimum by brute force: of the last n values stored since the last reset (of the last
// two for n = 1), or of all of them while there are fewer.
class BruteForceMinimum
{
public:
    explicit BruteForceMinimum (uint64_t n) : span (std::max<uint64_t> (n, 2)) {}

    void reset() { recent.clear(); }

    float process (float value)
    {
        recent.push_back (value);

        if (recent.size() > span)
            recent.pop_front();

        return *std::min_element (recent.begin(), recent.end());
    }

private:
    uint64_t span;
    std::deque<float> recent;
};

// Random values mixed with the patterns that stress a window minimum: long rising and falling
// runs (the minimum leaving the window at every step, or never), plateaus of equal values, and
// signed values.
std::vector<float> testSequence (std::size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::uniform_int_distribution<int> pattern (0, 4);
    std::uniform_int_distribution<int> runLength (1, 700);
    std::vector<float> values;

    while (values.size() < length)
    {
        const int kind = pattern (random);
        const int run = runLength (random);
        const float start = uniform (random);
        const float slope = 0.001f * uniform (random);

        for (int i = 0; i < run && values.size() < length; ++i)
        {
            switch (kind)
            {
                case 0: values.push_back (start + slope * (float) i); break;  // ramp, either way
                case 1: values.push_back (start); break;                      // plateau
                case 2: values.push_back (-std::abs (start) - 0.001f * (float) i); break; // falling
                case 3: values.push_back (std::abs (start) + 0.001f * (float) i); break;  // rising
                default: values.push_back (uniform (random)); break;
            }
        }
    }

    return values;
}
} // namespace

class SlidingMinimumLengths : public ::testing::TestWithParam<uint64_t>
{
};

TEST_P (SlidingMinimumLengths, EqualsTheBruteForceMinimumAcrossResetsAndRuns)
{
    const uint64_t n = GetParam();
    const auto values = testSequence (40000 + 30 * n, (unsigned) n);

    SlidingMinimum minimum;
    minimum.setLength (n);
    BruteForceMinimum reference (n);

    // Blocks of random length, as the compressor core hands them over: some through a Run
    // (the state held outside the object for the block), some value by value; a reset before
    // about one block in eight, so that windows both fill and get cut short.
    std::mt19937 random (7 * (unsigned) n + 1);
    std::uniform_int_distribution<std::size_t> blockLength (1, 2 * n + 40);
    std::size_t i = 0;
    bool firstAfterReset = true;

    while (i < values.size())
    {
        if (random() % 8 == 0)
        {
            minimum.reset();
            reference.reset();
            firstAfterReset = true;
        }

        const std::size_t end = std::min (values.size(), i + blockLength (random));
        std::optional<SlidingMinimum::Run> run; // the minimum itself is not used while a run is alive

        if (random() % 2 == 0)
            run.emplace (minimum);

        for (; i < end; ++i)
        {
            const float result = run ? run->process (values[i]) : minimum.process (values[i]);
            ASSERT_EQ (result, reference.process (values[i])) << "N = " << n << ", value " << i;

            if (firstAfterReset)
            {
                ASSERT_EQ (result, values[i]) << "the first value after a reset comes back unchanged";
                firstAfterReset = false;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (LookaheadLengths,
                          SlidingMinimumLengths,
                          ::testing::Values<uint64_t> (1, 2, 3, 4, 5, 11, 64, 69, 139, 278, 557),
                          [] (const auto& info) { return "N" + std::to_string (info.param); });

TEST (SlidingMinimum, ForgetsEverythingBeforeAReset)
{
    SlidingMinimum minimum;
    minimum.setLength (69);

    for (int i = 0; i < 200; ++i)
        minimum.process (-1000.0f);

    minimum.reset();
    EXPECT_EQ (minimum.process (5.0f), 5.0f);
    EXPECT_EQ (minimum.process (7.0f), 5.0f);

    for (int i = 0; i < 68; ++i)
        minimum.process (7.0f);

    EXPECT_EQ (minimum.process (7.0f), 7.0f) << "the 5 has left the window of 69";
}

TEST (SlidingMinimum, LengthOneCoversTheLastTwoValues)
{
    SlidingMinimum minimum;
    minimum.setLength (1);

    EXPECT_EQ (minimum.process (3.0f), 3.0f);
    EXPECT_EQ (minimum.process (4.0f), 3.0f);
    EXPECT_EQ (minimum.process (5.0f), 4.0f);
    EXPECT_EQ (minimum.process (2.0f), 2.0f);
    EXPECT_EQ (minimum.process (6.0f), 2.0f);
    EXPECT_EQ (minimum.process (6.0f), 6.0f);
}

TEST (SlidingMinimum, ANewLengthStartsAfresh)
{
    SlidingMinimum minimum;
    minimum.setLength (557);

    for (int i = 0; i < 1000; ++i)
        minimum.process (-1.0f);

    minimum.setLength (3);
    EXPECT_EQ (minimum.process (2.0f), 2.0f);
    EXPECT_EQ (minimum.process (1.0f), 1.0f);
    EXPECT_EQ (minimum.process (3.0f), 1.0f);
    EXPECT_EQ (minimum.process (4.0f), 1.0f);
    EXPECT_EQ (minimum.process (5.0f), 3.0f);
}

TEST (SlidingMinimum, ProcessAndResetNeedNoAllocationOrLock)
{
    SlidingMinimum minimum;
    minimum.setLength (557);
    const auto values = testSequence (20000, 3);
    float sink = 0.0f;

    testing_support::RealtimeMonitor monitor;

    for (std::size_t i = 0; i < values.size(); ++i)
    {
        if (i % 5000 == 0)
            minimum.reset();

        sink += minimum.process (values[i]);
    }

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
