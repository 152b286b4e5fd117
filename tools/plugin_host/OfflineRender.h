#pragma once

#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Audio files through the hosted plug-in, offline: what drellin-host's --render and
    --golden-render do. Errors are printed to std::cerr, prefixed with the tool's name. */

/** Reads a whole audio file (any format that JUCE reads) as floats, at its own rate. A 32-bit
    float WAV file comes back with every sample's bits as they are in the file. False, with
    the reason printed, when the file cannot be read or is too long for one buffer. */
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate);

/** Writes the samples as a 32-bit float WAV file at the rate, replacing the file. False, with
    the reason printed, when it cannot be written. */
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

/** Prepares the plug-in for the rate (0: the input file's rate) and the block size, pushes
    the input file through it in blocks of blockSize samples, and writes the output as a 32-bit
    float WAV file as long as the input, with the plug-in's latency compensated. Prints what it
    rendered; returns the tool's exit code (0 when rendered, 1 otherwise). */
int renderFile (PluginHost& host, const juce::File& input, const juce::File& output, double rate, int blockSize);
