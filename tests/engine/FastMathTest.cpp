#include "plugin/engine/FastMath.h"

#include <AudioTestSupport.h>
#include <RealtimeMonitor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <cstdlib>
#include <string>

namespace
{
// The logarithm by its own formula, in double, with an exact reciprocal or with this
// machine's fastReciprocal.
double log2Formula (float x, bool withFastReciprocal = false)
{
    const uint32_t u = floatBits (x);
    const float mx = floatFromBits ((u & 0x7FFFFFu) | 0x3F000000u);
    const double y = floatFromBits (0x43800000u | (u >> 8));
    const float reciprocalArgument = mx + 0.35208872f;
    const double reciprocal = withFastReciprocal ? (double) fastReciprocal (reciprocalArgument)
                                                 : 1.0 / (double) reciprocalArgument;
    return y - (double) 380.22543f - (double) 1.4980303f * mx - (double) 1.72588f * reciprocal;
}

double ulpOf (float magnitude)
{
    return (double) std::nextafter (magnitude, INFINITY) - (double) magnitude;
}

// The rounding of the float evaluation of fastLog2 (x): twice at about the result's magnitude
// (the intermediate y - 380 - 1.498 × mx is within 2 of it), plus half a unit for each of the
// two products, both below 2.
double roundingTolerance (float x)
{
    return ulpOf ((float) std::fabs (log2Formula (x)) + 2.0f) + ulpOf (2.0f);
}

// The error that the reciprocal may add to fastLog2 (x) within its documented bound, plus the
// rounding.
double log2Tolerance (float x)
{
    const uint32_t u = floatBits (x);
    const float reciprocalArgument = floatFromBits ((u & 0x7FFFFFu) | 0x3F000000u) + 0.35208872f;
    return (double) 1.72588f / reciprocalArgument * testing_support::reciprocalRelativeError + roundingTolerance (x);
}

double relativeReciprocalError (float v)
{
    return std::fabs ((double) fastReciprocal (v) * (double) v - 1.0);
}
} // namespace

TEST (FastMath, Pow2HasItsExactValues)
{
    struct Case { float p; float expected; };
    const Case cases[] = { { 0.0f, 0x1.0002p+0f },   // 1.000030517578125 = 1 + 2^-15
                           { 1.0f, 0x1.0002p+1f },   // 2.00006103515625
                           { -1.0f, 0x1.0002p-1f },  // 0.5000152587890625
                           { 0.5f, 0x1.6a0cp+0f },   // 1.41424560546875
                           { -0.5f, 0x1.6a0cp-1f } }; // 0.707122802734375

    for (const auto& c : cases)
        EXPECT_EQ (floatBits (fastPow2 (c.p)), floatBits (c.expected)) << "p = " << c.p;

    for (int p = -126; p < 128; ++p)
        ASSERT_EQ (floatBits (fastPow2 ((float) p)), floatBits (std::ldexp (0x1.0002p+0f, p))) << "p = " << p;
}

TEST (FastMath, Pow2IsWithinItsBoundOverTheWholeRange)
{
    double worst = 0.0;

    for (float p = -126.0f; p < 128.0f; p += 1.0f / 4096.0f)
    {
        const float result = fastPow2 (p);
        ASSERT_EQ (floatBits (result) & 0xFFu, 0u) << "p = " << p; // the lowest 8 bits are always 0
        worst = std::fmax (worst, std::fabs ((double) result / std::exp2 ((double) p) - 1.0));
    }

    EXPECT_LE (worst, 7.0e-5);

    // The engine's range: Compress and Trim up to 36 dB.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> engineRange (-0.1660964f * 36.0f, 0.1660964f * 36.0f);

    for (int i = 0; i < 100000; ++i)
    {
        const float p = engineRange (random);
        ASSERT_NEAR ((double) fastPow2 (p) / std::exp2 ((double) p), 1.0, 7.0e-5) << "p = " << p;
    }
}

TEST (FastMath, ReciprocalIsWithinItsBoundFromTheEngineRangeUp)
{
    // On x86-64 the estimate instruction alone: its low bits differ between processor makers,
    // so only its documented bound is checked, never fixed bits.
    const double bound = testing_support::reciprocalRelativeError;
#if DRELLIN_FAST_MATH_ARM64
    EXPECT_EQ (fastReciprocal (1.0f), 1.0f);
#endif
    double worst = 0.0;

    for (float v = 0.85f; v < 2.0f; v = std::nextafter (v, 4.0f)) // every float of the engine's range
        worst = std::fmax (worst, relativeReciprocalError (v));

    for (double v = 2.0; v < 1.0e37; v *= 1.0007)
        worst = std::fmax (worst, relativeReciprocalError ((float) v));

    EXPECT_LE (worst, bound);
}

#if DRELLIN_RECIPROCAL_EDGE_TESTS
// The edge binaries' reciprocal (tests/support/ReciprocalEdge.cpp) sits at an edge of the bound,
// within the float's rounding, for the engine's arguments: it is the one in use, not the
// instruction.
TEST (FastMath, EdgeReciprocalSitsAtAnEdgeOfTheBound)
{
    const char* edge = std::getenv ("DRELLIN_RECIPROCAL_EDGE");
    if (edge != nullptr && std::string (edge) == "exact")
        GTEST_SKIP() << "the exact reciprocal";

    for (float v = 0.85f; v < 70.0f; v *= 1.001f)
        ASSERT_GE (relativeReciprocalError (v), testing_support::reciprocalRelativeError - 0x1p-22) << "v = " << v;
}
#endif

TEST (FastMath, Log2FollowsItsFormula)
{
    // Inputs whose readings matter: unity (about +8.2e-5 by the formula, not the 6.9e-5 that a
    // rounded figure might suggest), zero (about -127, so -764.6 dB), infinity (about 128) and
    // the denormals, whose exponent field is 0.
    const float named[] = { 1.0f, 0.5f, 2.0f, 0.0f, -0.0f, INFINITY,
                            0x1p-149f,        // smallest denormal, about -127
                            0x1.fffffcp-127f, // largest denormal, about -126
                            0x1p-126f,        // smallest normal, about -126
                            3.0f, -3.0f, 1.0e-5f, 1234.5f, 0x1.fffffep+127f };

    for (float x : named)
        EXPECT_NEAR (fastLog2 (x), log2Formula (x), log2Tolerance (x)) << "x = " << x;

    EXPECT_NEAR (log2Formula (1.0f), 8.16e-5, 1.0e-7);
    EXPECT_NEAR (log2Formula (0.0f), -126.999918, 1.0e-6);
    EXPECT_NEAR (log2Formula (INFINITY), 128.000082, 1.0e-6);

    // The whole float range, zero, denormals and infinity included: within the reciprocal's
    // bound of the exact formula, and within rounding of the formula evaluated with the same
    // reciprocal (whatever its low bits on this processor).
    for (uint32_t bits = 0; bits <= 0x7F800000u; bits += 1237u)
    {
        const float x = floatFromBits (bits);
        ASSERT_NEAR (fastLog2 (x), log2Formula (x), log2Tolerance (x)) << "x = " << x;
        ASSERT_NEAR (fastLog2 (x), log2Formula (x, true), roundingTolerance (x)) << "x = " << x;
    }
}

TEST (FastMath, Log2IgnoresTheSignAndStaysCloseToLog2)
{
    std::mt19937 random (5);
    std::uniform_int_distribution<uint32_t> normalBits (0x00800000u, 0x7F7FFFFFu);
    // Its own 1.1e-4, and what the reciprocal's bound adds (0.00074 at most on x86-64).
    const double bound = 1.1e-4 + testing_support::log2ReciprocalError;

    for (int i = 0; i < 200000; ++i)
    {
        const float x = floatFromBits (normalBits (random));
        ASSERT_EQ (floatBits (fastLog2 (-x)), floatBits (fastLog2 (x))) << "x = " << x;
        ASSERT_NEAR (fastLog2 (x), std::log2 ((double) x), bound) << "x = " << x;
    }

    EXPECT_EQ (floatBits (fastLog2 (-0.0f)), floatBits (fastLog2 (0.0f)));

    // The meters' dB: a zero reads as about -764.6 dB.
    EXPECT_NEAR (fastLog2 (0.0f) * 6.0206f, -764.6, 0.1);
}

TEST (FastMath, NeedsNoAllocationOrLock)
{
    float sink = 0.0f;
    testing_support::RealtimeMonitor monitor;

    for (int i = 1; i < 1000; ++i)
        sink += fastPow2 (0.001f * (float) i) + fastLog2 ((float) i) + fastReciprocal ((float) i);

    EXPECT_EQ (monitor.allocations(), 0u);
    EXPECT_EQ (monitor.locks(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
