// The whole plug-in as a host runs it: loaded from the built bundle through JUCE's VST3
// hosting, 48 kHz stereo, gain reduction active. Beside it, the plain copy of the same
// buffers through the same block loop (BM_PlainCopy in EngineBench.cpp) is the floor.

#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int framesPerIteration = 48000;

void BM_HostedPlugin (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    PluginHost host (juce::File (DRELLIN_VST3_BUNDLE));

    if (! host.isLoaded())
    {
        state.SkipWithError (host.getError().toRawUTF8());
        return;
    }

    host.setParameterText ("COMP", "-24");
    host.setParameterText ("HFSENS", "50");
    host.setParameterText ("MIX", "80");
    host.prepare (sampleRate, blockSize);

    auto& plugin = host.getInstance();
    juce::AudioBuffer<float> programme (2, framesPerIteration);
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < framesPerIteration; ++i)
        for (int c = 0; c < 2; ++c)
            programme.setSample (c, i, (0.05f + 0.9f * static_cast<float> ((i / 2400) % 2)) * noise (random));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= framesPerIteration; start += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, programme, c, start, blockSize);

            plugin.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }

    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    // Printed in seconds with an SI prefix: "45n" is 45 ns per stereo frame.
    state.counters["s_per_frame"] = benchmark::Counter (
        static_cast<double> (state.iterations() * framesPerIteration),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_HostedPlugin)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
