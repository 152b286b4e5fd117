#include "GoldenRenderFiles.h"

#include "GoldenRenderCases.h"
#include "OfflineRender.h"

#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace
{
juce::File caseFile (const juce::File& folder, const golden_render::GoldenCase& c)
{
    return folder.getChildFile (juce::String (c.name) + ".wav");
}

bool createFolder (const juce::File& folder)
{
    if (folder.createDirectory())
        return true;

    std::cerr << "drellin-host: cannot create " << folder.getFullPathName() << "\n";
    return false;
}

// The value with as many digits as tell any two floats apart. The plug-in reads a parameter's
// text with a correctly rounded conversion and turns it into the normalised value with the
// parameter's own range, just as the processor tests set the plain value: this text gives the
// plug-in the case's value exactly (the shortest texts, "-24.0", would do only for values that
// short).
juce::String exactText (float value)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text.precision (std::numeric_limits<float>::max_digits10);
    text << value;
    return text.str();
}
} // namespace

int writeGoldenSignals (const juce::File& folder)
{
    if (! createFolder (folder))
        return 1;

    for (const auto& c : golden_render::goldenCases)
    {
        const auto file = caseFile (folder, c);

        if (! writeFloatWav (file, golden_render::testSignal (c.rate), c.rate))
            return 1;

        std::cout << "Wrote " << file.getFullPathName() << "\n";
    }

    return 0;
}

int renderGoldenCases (const juce::File& bundle, const juce::File& inputFolder, const juce::File& outputFolder)
{
    if (! createFolder (outputFolder))
        return 1;

    for (const auto& c : golden_render::goldenCases)
    {
        // A fresh instance for every case, as the processor tests use a fresh processor.
        PluginHost host (bundle);

        if (! host.isLoaded())
        {
            std::cerr << "drellin-host: " << host.getError() << "\n";
            return 1;
        }

        const std::pair<const char*, float> settings[] = { { "COMP", c.compress }, { "TRIM", c.trim },
                                                            { "HFSENS", c.hfSens }, { "MIX", c.mix } };

        for (const auto& [id, value] : settings)
        {
            if (! host.setParameterText (id, exactText (value)))
            {
                std::cerr << "drellin-host: no parameter " << id << "\n";
                return 1;
            }
        }

        std::cout << c.name << ": ";

        if (renderFile (host, caseFile (inputFolder, c), caseFile (outputFolder, c), c.rate, c.block) != 0)
            return 1;
    }

    return 0;
}
