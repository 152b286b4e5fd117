// Cost per value of the engine's per-sample building blocks, each beside the straightforward
// way of doing the same: the sliding minimum beside a monotonic-deque minimum of the same window,
// and the fast base-2 functions beside std::exp2, std::log2 and a division.

#include "plugin/engine/FastMath.h"
#include "plugin/engine/SlidingMinimum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t numValues = 4096;

std::vector<float> uniformValues (float low, float high, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> distribution (low, high);
    std::vector<float> values (numValues);

    for (auto& v : values)
        v = distribution (random);

    return values;
}

// Gains as the compressor core's gain computer produces them, 1 / (1 + d), from a smoothed
// detector level with bursts: long rising and falling runs, the shape that fills a deque.
std::vector<float> gainLikeValues()
{
    std::mt19937 random (17);
    std::uniform_real_distribution<float> noise (0.0f, 1.0f);
    std::vector<float> values (numValues);
    float level = 0.0f;

    for (std::size_t i = 0; i < numValues; ++i)
    {
        const float burst = (i / 300) % 3 == 0 ? 6.0f : 0.5f;
        level += 0.02f * (burst * noise (random) - level);
        values[i] = 1.0f / (1.0f + level);
    }

    return values;
}

// The textbook window minimum: a deque of (index, value) whose values rise from front to back.
class DequeMinimum
{
public:
    explicit DequeMinimum (uint64_t windowLength) : length (windowLength) {}

    float process (float value)
    {
        while (! entries.empty() && entries.back().second >= value)
            entries.pop_back();

        entries.emplace_back (count, value);

        if (entries.front().first + length <= count)
            entries.pop_front();

        ++count;
        return entries.front().second;
    }

private:
    uint64_t length;
    uint64_t count = 0;
    std::deque<std::pair<uint64_t, float>> entries;
};

template <typename Minimum>
void runWindowMinimum (benchmark::State& state, Minimum& minimum, const std::vector<float>& input)
{
    for (auto _ : state)
    {
        for (float v : input)
            benchmark::DoNotOptimize (minimum.process (v));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) input.size());
}

const std::vector<float>& inputFor (int64_t kind)
{
    static const auto uniform = uniformValues (0.0f, 1.0f, 1);
    static const auto gains = gainLikeValues();
    return kind == 0 ? uniform : gains;
}

// As the compressor core runs it: the walk state held in a run for a whole block of values.
void BM_SlidingMinimum (benchmark::State& state)
{
    SlidingMinimum minimum;
    minimum.setLength ((uint64_t) state.range (0));
    const auto& input = inputFor (state.range (1));

    for (auto _ : state)
    {
        SlidingMinimum::Run run (minimum);

        for (float v : input)
            benchmark::DoNotOptimize (run.process (v));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) input.size());
}

// One value at a time through SlidingMinimum::process, the state going back to the object each time.
void BM_SlidingMinimumSingle (benchmark::State& state)
{
    SlidingMinimum minimum;
    minimum.setLength ((uint64_t) state.range (0));
    runWindowMinimum (state, minimum, inputFor (state.range (1)));
}

void BM_DequeMinimum (benchmark::State& state)
{
    DequeMinimum minimum ((uint64_t) state.range (0));
    runWindowMinimum (state, minimum, inputFor (state.range (1)));
}

// Window lengths 69 (the lookahead at 48 kHz) and 557 (at 384 kHz); inputs 0 = uniform random,
// 1 = gain-like.
void windowArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "N", "input" });

    for (int64_t n : { 69, 557 })
        for (int64_t input : { 0, 1 })
            b->Args ({ n, input });
}

BENCHMARK (BM_SlidingMinimum)->Apply (windowArguments);
BENCHMARK (BM_SlidingMinimumSingle)->Apply (windowArguments);
BENCHMARK (BM_DequeMinimum)->Apply (windowArguments);

// Each function over an array, written to an array, so that nothing can be hoisted.
template <typename Function>
void runOverArray (benchmark::State& state, const std::vector<float>& input, Function function)
{
    std::vector<float> output (input.size());

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < input.size(); ++i)
            output[i] = function (input[i]);

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) input.size());
}

const std::vector<float>& pow2Input() { static const auto v = uniformValues (-6.0f, 6.0f, 2); return v; }
const std::vector<float>& log2Input() { static const auto v = uniformValues (1.0e-6f, 2.0f, 3); return v; }
const std::vector<float>& reciprocalInput() { static const auto v = uniformValues (0.85f, 10.0f, 4); return v; }

void BM_FastPow2 (benchmark::State& state) { runOverArray (state, pow2Input(), [] (float p) { return fastPow2 (p); }); }
void BM_StdExp2 (benchmark::State& state) { runOverArray (state, pow2Input(), [] (float p) { return std::exp2 (p); }); }
void BM_FastLog2 (benchmark::State& state) { runOverArray (state, log2Input(), [] (float x) { return fastLog2 (x); }); }
void BM_StdLog2 (benchmark::State& state) { runOverArray (state, log2Input(), [] (float x) { return std::log2 (x); }); }
void BM_FastReciprocal (benchmark::State& state) { runOverArray (state, reciprocalInput(), [] (float v) { return fastReciprocal (v); }); }
void BM_Division (benchmark::State& state) { runOverArray (state, reciprocalInput(), [] (float v) { return 1.0f / v; }); }

BENCHMARK (BM_FastPow2);
BENCHMARK (BM_StdExp2);
BENCHMARK (BM_FastLog2);
BENCHMARK (BM_StdLog2);
BENCHMARK (BM_FastReciprocal);
BENCHMARK (BM_Division);

// The gain law as the core's per-sample loop uses it, 1 / (1 + d), where each result feeds the
// next value: the latency of one reciprocal rather than the throughput of many.
template <typename Reciprocal>
void runReciprocalChain (benchmark::State& state, Reciprocal reciprocal)
{
    const auto& input = reciprocalInput();

    for (auto _ : state)
    {
        float g = 1.0f;

        for (float d : input)
            g = reciprocal (1.0f + d * g);

        benchmark::DoNotOptimize (g);
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) input.size());
}

void BM_FastReciprocalChain (benchmark::State& state) { runReciprocalChain (state, [] (float v) { return fastReciprocal (v); }); }
void BM_DivisionChain (benchmark::State& state) { runReciprocalChain (state, [] (float v) { return 1.0f / v; }); }

BENCHMARK (BM_FastReciprocalChain);
BENCHMARK (BM_DivisionChain);
} // namespace
