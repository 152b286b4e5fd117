#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz
{
/** Stops the run with a message when a property the target checks does not hold: libFuzzer
    then keeps the input that broke it as a crash file. */
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "property violated: %s\n", what);
        std::abort();
    }
}

/** JUCE's message manager, alive for the whole run (the parameter tree starts a timer). It is
    never shut down: at exit, JUCE's own statics may already be gone. */
inline void initialiseJuce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}
} // namespace fuzz
