// The float comparison with the framework's default tolerances (absolute: the smallest
// normal float; relative: the float epsilon times the larger magnitude), both inclusive.

#include "kvl/processor/FloatComparison.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
TEST (FloatComparison, FollowsTheDefaultTolerancesAtTheirEdges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct
    {
        float a;
        float b;
        bool equal;
    } cases[] = {
        { 0.0f, 0.0f, true },
        { 0.0f, -0.0f, true },
        { 0.0f, FLT_MIN, true },            // absolute bound, inclusive
        { 0.0f, -FLT_MIN, true },
        { 0.0f, 1.0e-39f, true },           // a denormal is within it
        { 0.0f, 2.0f * FLT_MIN, false },
        { 1.0f, 1.0f + FLT_EPSILON, true }, // relative bound, inclusive
        { 1.0f, std::nextafter (1.0f, 2.0f), true },
        { 1.0f, 1.0f + 2.0f * FLT_EPSILON, false },
        { -1000.0f, std::nextafter (-1000.0f, -2000.0f), true },
        { 100.0f, 100.1f, false },
        { inf, inf, true },
        { inf, -inf, false },
        { inf, FLT_MAX, false },
        { nan, nan, false },
        { nan, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (kvl::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ (kvl::approximatelyEqual (c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}
} // namespace
