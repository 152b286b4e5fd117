#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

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

/** Points HOME at a fresh temporary folder for the whole run, removed at exit, so that the
    settings file the target reads and writes is never the real user's. Call it first, before
    anything asks for a file in the home folder. */
inline std::filesystem::path useTemporaryHome()
{
    static std::string folder;

    if (folder.empty())
    {
        std::error_code error;
        auto pattern = (std::filesystem::temp_directory_path (error) / "drellin-fuzz-home-XXXXXX").string();

        if (error || ::mkdtemp (pattern.data()) == nullptr)
            require (false, "a temporary home folder");

        folder = pattern;
        ::setenv ("HOME", folder.c_str(), 1);
        std::atexit ([] { std::error_code ignored; std::filesystem::remove_all (folder, ignored); });
    }

    return folder;
}

/** JUCE's message manager, alive for the whole run (the parameter tree starts a timer), in a
    temporary home. It is never shut down: at exit, JUCE's own statics may already be gone. */
inline void initialiseJuce()
{
    useTemporaryHome();
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}
} // namespace fuzz
