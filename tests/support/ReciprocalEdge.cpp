// The reciprocal of the edge test binaries (compiled with DRELLIN_RECIPROCAL_EDGE_TESTS, see
// tests/CMakeLists.txt): in place of the x86-64 estimate instruction, the true reciprocal moved
// to an edge of the estimate's documented bound, 1.5 × 2^-12 relative. The binary reads which
// edge from DRELLIN_RECIPROCAL_EDGE once, before any test runs, and refuses to run without it.
//
// The estimate's low bits differ between processor makers, and on one processor the sign of the
// error can differ from one argument to the next. Its arguments come from two places: the gain
// computer's 1 + d (1 and up; 1.352 and up once a full-scale detector meets Compress deeper than
// 2.62 dB) and fastLog2's mantissa + 0.35208872, in [0.852, 1.352), behind both meters. Where a
// level is read through a meter, the two errors enter with opposite signs (the meter's formula
// subtracts its reciprocal term): errors of one sign partly cancel there, errors of opposite
// signs add up. So besides the whole range at either edge, the patterns give fastLog2's range
// one edge and every other argument the other:
//   high            every argument at + bound
//   low             every argument at − bound
//   log-range-low   [0.852, 1.352) at − bound, every other argument at + bound
//   log-range-high  [0.852, 1.352) at + bound, every other argument at − bound
//   exact           the correctly rounded reciprocal (for looking at the level law on its own)
// Only the documented bound is assumed of the instruction, not how its error follows the
// argument, so a pattern may treat two arguments with the same mantissa differently.

#include "plugin/engine/FastMath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Inside the bound by two units of the float's rounding, so that the rounded result stays within
// 1.5 × 2^-12 of the true reciprocal.
constexpr double edge = 1.5 / 4096.0 - 0x1p-23;

// fastLog2's arguments: mantissa in [0.5, 1) plus 0.35208872, as the float sum rounds them.
constexpr float lowestLogArgument = 0.5f + 0.35208872f;
constexpr float highestLogArgument = 1.0f + 0.35208872f;

struct Pattern
{
    const char* name;
    double inLogRange;
    double elsewhere;
};

constexpr Pattern patterns[] = {
    { "high", edge, edge },
    { "low", -edge, -edge },
    { "log-range-low", -edge, edge },
    { "log-range-high", edge, -edge },
    { "exact", 0.0, 0.0 },
};

const Pattern& patternFromEnvironment()
{
    const char* name = std::getenv ("DRELLIN_RECIPROCAL_EDGE");

    for (const auto& pattern : patterns)
        if (name != nullptr && std::strcmp (name, pattern.name) == 0)
        {
            std::printf ("Reciprocal at the edge of its bound: %s\n", pattern.name);
            return pattern;
        }

    std::fprintf (stderr, "DRELLIN_RECIPROCAL_EDGE must name the reciprocal's edge: high, low, "
                          "log-range-low, log-range-high or exact (it is %s)\n", name != nullptr ? name : "unset");
    std::exit (2);
}

// Read before main, so before any test or audio thread runs; never written again.
const Pattern& pattern = patternFromEnvironment();
} // namespace

float reciprocalAtEdge (float v) noexcept
{
    const bool inLogRange = v >= lowestLogArgument && v <= highestLogArgument;
    const double shift = inLogRange ? pattern.inLogRange : pattern.elsewhere;
    return static_cast<float> (1.0 / static_cast<double> (v) * (1.0 + shift));
}
