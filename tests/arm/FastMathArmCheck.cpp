// Checks the 64-bit Arm variant of the fast base-2 arithmetic. Built stand-alone with the Arm
// cross compiler (no framework, no test library) and run under user-mode emulation; prints one
// line per failed check and a closing "passed, failed" line, and exits non-zero on any failure.

#include "plugin/engine/FastMath.h"

#include <cmath>
#include <cstdio>

#if ! defined (__aarch64__)
 #error "This check is for 64-bit Arm only"
#endif

namespace
{
int passed = 0;
int failed = 0;

void check (bool ok, const char* what)
{
    if (ok)
        ++passed;
    else
        ++failed;

    if (! ok)
        std::printf ("FAILED: %s\n", what);
}

// The reciprocal estimate refined twice is within two units in the last place for v >= 0.85.
void checkReciprocal()
{
    check (fastReciprocal (1.0f) == 1.0f, "fastReciprocal (1) is exactly 1");

    double worst = 0.0;
    float worstArgument = 0.0f;

    auto measure = [&] (float v)
    {
        const double error = std::fabs ((double) fastReciprocal (v) * (double) v - 1.0);

        if (error > worst)
        {
            worst = error;
            worstArgument = v;
        }
    };

    // Every float of [0.85, 2): all mantissas of both binades that the engine's arguments reach.
    for (float v = 0.85f; v < 2.0f; v = std::nextafter (v, 4.0f))
        measure (v);

    // A geometric sweep of larger arguments, up to where the reciprocal leaves the normal range.
    for (double v = 2.0; v < 1.0e37; v *= 1.0007)
        measure ((float) v);

    std::printf ("largest relative reciprocal error %.3g at %.9g\n", worst, (double) worstArgument);
    check (worst < 1.2e-7, "fastReciprocal within 1.2e-7 relative from 0.85 up");
}

void checkPow2()
{
    struct Case { float p; float expected; };
    const Case cases[] = { { 0.0f, 0x1.0002p+0f },  // 1 + 2^-15
                           { 1.0f, 0x1.0002p+1f },
                           { -1.0f, 0x1.0002p-1f },
                           { 0.5f, 0x1.6a0cp+0f },  // 1.41424560546875
                           { -0.5f, 0x1.6a0cp-1f } }; // 0.707122802734375
    bool ok = true;

    for (const auto& c : cases)
        ok = ok && floatBits (fastPow2 (c.p)) == floatBits (c.expected);

    for (int p = -126; p < 128; ++p)
        ok = ok && fastPow2 ((float) p) == std::ldexp (0x1.0002p+0f, p);

    check (ok, "fastPow2 exact values, and 2^p × (1 + 2^-15) at every whole p");

    bool withinBound = true;

    for (float p = -126.0f; p < 128.0f; p += 0.001953125f)
        withinBound = withinBound && std::fabs ((double) fastPow2 (p) / std::exp2 ((double) p) - 1.0) <= 7.0e-5;

    check (withinBound, "fastPow2 within 7e-5 relative for -126 <= p < 128");
}

// The logarithm by its own formula, evaluated in double with an exact reciprocal.
double log2Formula (float x)
{
    const uint32_t u = floatBits (x);
    const double mx = floatFromBits ((u & 0x7FFFFFu) | 0x3F000000u);
    const double y = floatFromBits (0x43800000u | (u >> 8));
    return y - (double) 380.22543f - (double) 1.4980303f * mx
             - (double) 1.72588f / (double) ((float) mx + 0.35208872f);
}

double ulpOf (float magnitude)
{
    return (double) std::nextafter (magnitude, INFINITY) - (double) magnitude;
}

void checkLog2()
{
    // Exact on Arm, whose reciprocal estimate is fixed by the architecture. For these inputs the
    // mantissa is 0.5, and the values are those of the single-precision formula with a correctly
    // rounded division: about 8.2e-5 for 1, and the same plus whole numbers for the others.
    struct Case { float x; float expected; };
    const Case cases[] = { { 1.0f, 0x1.57p-14f },
                           { 0.5f, -0x1.fff548p-1f },
                           { 2.0f, 0x1.00055cp+0f },
                           { 0.0f, -0x1.fbffeap+6f },          // about -126.99992
                           { -0.0f, -0x1.fbffeap+6f },
                           { 0x1p-149f, -0x1.fbffeap+6f },     // smallest denormal
                           { 0x1.fffffcp-127f, -0x1.f7fff2p+6f }, // largest denormal, about -125.99995
                           { 0x1p-126f, -0x1.f7ffeap+6f },     // smallest normal
                           { INFINITY, 0x1.00000cp+7f } };     // about 128.00009
    bool exact = true;

    for (const auto& c : cases)
    {
        if (floatBits (fastLog2 (c.x)) != floatBits (c.expected))
        {
            std::printf ("fastLog2 (%a) = %a, expected %a\n", (double) c.x, (double) fastLog2 (c.x), (double) c.expected);
            exact = false;
        }
    }

    check (exact, "fastLog2 exact values");
    check (floatBits (fastLog2 (-3.0f)) == floatBits (fastLog2 (3.0f)), "fastLog2 ignores the sign");

    // Against the formula: the float evaluation rounds twice at about the result's magnitude
    // (the intermediate y - 380 - 1.498 × mx is within 2 of it), and the refined reciprocal adds
    // at most 1.72588 × 1.2e-7 / 0.852.
    bool followsFormula = true;
    double worst = 0.0;

    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 4099u) // zero, denormals and normals
    {
        const float x = floatFromBits (bits);
        const float magnitude = (float) std::fabs (log2Formula (x)) + 2.0f;
        const double error = std::fabs ((double) fastLog2 (x) - log2Formula (x));

        if (error > ulpOf (magnitude) + 3.0e-7)
        {
            std::printf ("fastLog2 (%a) = %.9g, formula %.9g\n", (double) x, (double) fastLog2 (x), log2Formula (x));
            followsFormula = false;
        }

        if (x >= 0x1p-126f)
            worst = std::fmax (worst, std::fabs ((double) fastLog2 (x) - std::log2 ((double) x)));
    }

    check (followsFormula, "fastLog2 follows its formula");
    std::printf ("largest fastLog2 error %.3g\n", worst);
    check (worst <= 1.1e-4, "fastLog2 within 1.1e-4 of log2 over the normal range");
}
} // namespace

int main()
{
    checkReciprocal();
    checkPow2();
    checkLog2();

    std::printf ("FastMathArmCheck: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
