#pragma once

#include <juce_core/juce_core.h>

/** The golden render cases (GoldenRenderCases.h) as files, so that the plug-in built for one
    platform can be compared to the bit with the one built for another: the test signal is
    computed once, on one platform (its sines come from the C library, whose last bits differ
    between platforms), and every platform's test host renders the same files.

    Each case's files are named after it, <case>.wav. Both functions print what they do and
    return the tool's exit code (0 when done, 1 at the first failure).
*/

/** Writes each case's stereo test signal as a 32-bit float WAV file at the case's rate. */
int writeGoldenSignals (const juce::File& folder);

/** Renders each case's signal from inputFolder through a fresh instance of the bundle, with the
    case's parameter values, at its rate and in blocks of its block size (as --render does),
    into outputFolder. */
int renderGoldenCases (const juce::File& bundle, const juce::File& inputFolder, const juce::File& outputFolder);
