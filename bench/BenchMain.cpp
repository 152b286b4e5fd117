#include "LoopbackOnly.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// JUCE is started once for the whole run, so that benchmarks can host the plug-in.
int main (int argc, char** argv)
{
    // The benchmarks open editors, whose footer starts the update check.
    if (! checkUpdateServerIsLoopback())
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
