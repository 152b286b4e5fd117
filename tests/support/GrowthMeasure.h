#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace testing_support
{
/** How the time of some work grows with its input, measured so that neither the machine's
    speed nor its load decides the verdict, only the shape of the growth.

    The same amount of input is handed over twice in the same run: once as `pieces` small
    inputs one after the other, once as one input `pieces` times larger. Work that grows in
    proportion to its input takes about as long either way, so the ratio of the two times is
    about 1 on any machine, native or emulated; work that grows with the square of its input
    takes `pieces` times longer on the large input. Both runs take about the same wall time, so
    they share whatever the machine does meanwhile alike (a time slice given away, a slower
    clock); they are taken in turn, and the best of the repetitions of each counts, since a
    stalled thread only ever adds time.
*/
struct Growth
{
    double smallPiecesSeconds = std::numeric_limits<double>::infinity();
    double largeSeconds = std::numeric_limits<double>::infinity();

    /** The large input's time against that of the small pieces. */
    double ratio() const { return largeSeconds / std::max (smallPiecesSeconds, 1.0e-9); }
};

/** The bound for Growth::ratio of work meant to grow in proportion to its input (or as
    n log n, which on pieces of a sixteenth adds at most a factor of 1.4): four times the
    linear ratio of 1. The margin covers what makes a large input dearer per byte without any
    growth in the work: a working set that no longer fits the caches, the allocator's larger
    blocks, the small input's data still warm from the piece before. Work that grows with the
    square of its input, split into `pieces` of 16, gives 16: four times the bound. */
constexpr double linearGrowthBound = 4.0;

/** The same work on the same data, once with a count claimed `claimFactor` times larger than
    the other (both more than the data holds): work that goes by the data gives a ratio of 1,
    work that follows the claim `claimFactor`. The bound lies a factor of 45 from both, beyond
    any difference in where the two blobs lie in memory (up to 2.4 under emulation). */
constexpr int claimFactor = 2048;
constexpr double claimGrowthBound = 45.0;

/** Times `smallPiece` run `pieces` times in a row against `large` run once, in turn,
    `repetitions` times each, and keeps the best time of each. Work that ends within a time
    slice of the scheduler is repeated in every timed run, as often as makes one run of the
    large work last some 20 ms on this machine, so that on a loaded machine each timed run is
    cut short alike and the clock's resolution does not count; that calibration decides
    nothing else. */
inline Growth measureGrowth (int pieces, const std::function<void()>& smallPiece, const std::function<void()>& large,
                             int repetitions = 5)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };

    // Once untimed, so that nothing of a first run (code still to be translated under
    // emulation, caches and allocator still cold) reaches the calibration or the times.
    for (int i = 0; i < pieces; ++i)
        smallPiece();
    large();

    auto start = Clock::now();
    large();
    const auto once = seconds (Clock::now() - start);
    const int rounds = std::clamp (static_cast<int> (0.02 / std::max (once, 1.0e-6)) + 1, 1, 1000);

    Growth growth;

    for (int r = 0; r < repetitions; ++r)
    {
        start = Clock::now();
        for (int round = 0; round < rounds; ++round)
            for (int i = 0; i < pieces; ++i)
                smallPiece();
        growth.smallPiecesSeconds = std::min (growth.smallPiecesSeconds, seconds (Clock::now() - start) / rounds);

        start = Clock::now();
        for (int round = 0; round < rounds; ++round)
            large();
        growth.largeSeconds = std::min (growth.largeSeconds, seconds (Clock::now() - start) / rounds);
    }

    return growth;
}
} // namespace testing_support
