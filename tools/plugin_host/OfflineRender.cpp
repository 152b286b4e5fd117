/*
 * Moves audio between files and the hosted plug-in. A render reads the whole input into memory,
 * prepares the plug-in, pushes the samples and a tail of silence through it, cuts the delay off
 * the front and writes the rest. Each step that fails has printed its reason by the time it
 * returns false, so renderFile() only passes the failure on as exit code 1.
 */
#include "OfflineRender.h"

#include <iostream>
#include <limits>

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        std::cerr << "drellin-host: cannot read " << file.getFullPathName() << "\n";
        return false;
    }

    // Room for a latency's worth of silence after it still fits into an int.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
    {
        std::cerr << "drellin-host: " << file.getFullPathName() << " is too long\n";
        return false;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    samples.setSize (static_cast<int> (reader->numChannels), length);
    samples.clear();

    // Float data reaches the buffer as it is in the file (JUCE's readers copy its bits).
    if (! reader->read (&samples, 0, length, 0, true, true))
    {
        std::cerr << "drellin-host: reading " << file.getFullPathName() << " failed\n";
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // An output stream opened on an existing file starts at its end, so the old file has to go
    // first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    // The stream keeps its owner until a writer exists: if none can be made, the unique_ptr still
    // closes the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr
        ? nullptr
        : wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), 32, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "drellin-host: cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
    {
        std::cerr << "drellin-host: writing " << file.getFullPathName() << " failed\n";
        return false;
    }

    return true;
}

int renderFile (PluginHost& host, const juce::File& input, const juce::File& output, double rate, int blockSize)
{
    juce::AudioBuffer<float> samples;
    double fileRate = 0.0;

    if (! readAudioFile (input, samples, fileRate))
        return 1;

    const int length = samples.getNumSamples();

    if (rate <= 0.0)
        rate = fileRate;

    auto& plugin = host.getInstance();
    plugin.setNonRealtime (true);
    host.prepare (rate, blockSize);
    // Read only after prepare(), which has pumped the messages through which the plug-in reports
    // its latency for this rate.
    const int latency = plugin.getLatencySamples();

    // The input, followed by enough silence to bring the delayed end out again.
    samples.setSize (samples.getNumChannels(), length + latency, true, true);

    const auto rendered = host.render (samples, blockSize);

    // With 1000 input samples and a latency of 69, 1069 samples are rendered and 69 to 1068 are
    // kept, so the output lines up with the input and has its length.
    juce::AudioBuffer<float> compensated (rendered.getNumChannels(), length);

    for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
        compensated.copyFrom (channel, 0, rendered, channel, latency, length);

    if (! writeFloatWav (output, compensated, rate))
        return 1;

    std::cout << "Rendered " << length << " samples, " << samples.getNumChannels() << " -> " << compensated.getNumChannels()
              << " channels at " << rate << " Hz in blocks of " << blockSize
              << ", latency " << latency << " samples compensated\n";
    return 0;
}
