// drellin-host: loads a VST3 bundle through JUCE's VST3 hosting and either describes the
// plug-in as a host sees it, or renders a WAV file through it offline.

#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <limits>

namespace
{
const char* const usage =
    "usage: drellin-host <bundle.vst3> [--info] [--rate R] [--block B] [--param ID=value ...]\n"
    "       drellin-host <bundle.vst3> --render in.wav out.wav [--rate R] [--block B] [--param ID=value ...]\n"
    "\n"
    "--info    name, vendor, buses, latency, programs and parameters (the default)\n"
    "--render  pushes in.wav through the plug-in in blocks of B samples (default 512) and writes\n"
    "          out.wav as 32-bit float, as long as the input, with the latency compensated;\n"
    "          R is the rate the plug-in runs at (default: the input file's rate)\n"
    "--param   sets a parameter (ID or name) from a text in the plug-in's units first,\n"
    "          for example --param COMP=-12 --param Mix=50; may be repeated\n";

struct Options
{
    juce::File bundle;
    bool render = false;
    juce::File input, output;
    double rate = 0.0;
    int block = 512;
    juce::StringPairArray parameters;
    juce::StringArray parameterOrder;
};

bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    if (args.isEmpty())
    {
        error = "no bundle given";
        return false;
    }

    options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();

        if (arg == "--info")
        {
            options.render = false;
        }
        else if (arg == "--render" && i + 2 < args.size())
        {
            options.render = true;
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--rate" && hasValue)
        {
            options.rate = args[++i].getDoubleValue();

            if (options.rate <= 0.0)
            {
                error = "bad rate: " + args[i];
                return false;
            }
        }
        else if (arg == "--block" && hasValue)
        {
            options.block = args[++i].getIntValue();

            if (options.block <= 0)
            {
                error = "bad block size: " + args[i];
                return false;
            }
        }
        else if (arg == "--param" && hasValue && args[i + 1].containsChar ('='))
        {
            const auto& assignment = args[++i];
            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            options.parameters.set (id, assignment.fromFirstOccurrenceOf ("=", false, false).trim());
            options.parameterOrder.addIfNotAlreadyThere (id);
        }
        else
        {
            error = "unexpected argument: " + arg;
            return false;
        }
    }

    return true;
}

juce::String describeBus (const juce::AudioProcessor::Bus& bus)
{
    const auto layout = bus.getCurrentLayout();
    return "\"" + bus.getName() + "\" " + (layout.isDisabled() ? juce::String ("disabled") : layout.getDescription())
           + " (" + juce::String (layout.size()) + " channels" + (bus.isEnabled() ? "" : ", disabled") + ")";
}

int printInfo (PluginHost& host, const Options& options)
{
    const auto& desc = host.getDescription();
    auto& plugin = host.getInstance();
    const double rate = options.rate > 0.0 ? options.rate : 44100.0;

    host.prepare (rate, options.block);

    std::cout << "Name:      " << plugin.getName() << "\n"
              << "Vendor:    " << desc.manufacturerName << "\n"
              << "Version:   " << desc.version << "\n"
              << "Format:    " << desc.pluginFormatName << ", category " << desc.category
              << (desc.isInstrument ? ", instrument" : "") << "\n"
              << "File:      " << desc.fileOrIdentifier << "\n"
              << "Unique ID: " << juce::String::toHexString (desc.uniqueId) << "\n";

    for (const bool isInput : { true, false })
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
            std::cout << (isInput ? "Input bus " : "Output bus ") << i << ": " << describeBus (*plugin.getBus (isInput, i)) << "\n";

    std::cout << "Latency:   " << plugin.getLatencySamples() << " samples at " << rate << " Hz\n"
              << "Tail:      " << plugin.getTailLengthSeconds() << " s\n"
              << "MIDI:      " << (plugin.acceptsMidi() ? "in" : "no input") << ", "
              << (plugin.producesMidi() ? "out" : "no output") << "\n";

    const auto programs = host.getProgramNames();
    std::cout << "Programs (" << programs.size() << "):\n";

    for (int i = 0; i < programs.size(); ++i)
        std::cout << "  " << i << ": \"" << programs[i] << "\"\n";

    const auto& parameters = plugin.getParameters();
    const auto* bypass = plugin.getBypassParameter();
    std::cout << "Parameters (" << parameters.size() << "):\n";

    for (auto* parameter : parameters)
    {
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);

        std::cout << "  " << parameter->getParameterIndex() << ": \"" << parameter->getName (1024) << "\""
                  << "  id " << (hosted != nullptr ? hosted->getParameterID() : juce::String ("?"))
                  << "  default \"" << parameter->getText (parameter->getDefaultValue(), 1024) << "\" ("
                  << parameter->getDefaultValue() << ")"
                  << "  current \"" << parameter->getCurrentValueAsText() << "\""
                  << "  steps " << parameter->getNumSteps()
                  << (parameter->isBoolean() ? "  boolean" : "")
                  << (parameter == bypass ? "  [bypass]" : "") << "\n";
    }

    return 0;
}

int render (PluginHost& host, const Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

    if (reader == nullptr)
    {
        std::cerr << "drellin-host: cannot read " << options.input.getFullPathName() << "\n";
        return 1;
    }

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
    {
        std::cerr << "drellin-host: input too long\n";
        return 1;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    const double rate = options.rate > 0.0 ? options.rate : reader->sampleRate;

    auto& plugin = host.getInstance();
    plugin.setNonRealtime (true);
    host.prepare (rate, options.block);
    const int latency = plugin.getLatencySamples();

    // The input, followed by enough silence to bring the delayed end out again.
    juce::AudioBuffer<float> input (static_cast<int> (reader->numChannels), length + latency);
    input.clear();
    reader->read (&input, 0, length, 0, true, true);

    const auto rendered = host.render (input, options.block);

    juce::AudioBuffer<float> output (rendered.getNumChannels(), length);

    for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
        output.copyFrom (channel, 0, rendered, channel, latency, length);

    options.output.deleteFile();
    auto stream = options.output.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr
        ? nullptr
        : wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (output.getNumChannels()), 32, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "drellin-host: cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
    {
        std::cerr << "drellin-host: writing " << options.output.getFullPathName() << " failed\n";
        return 1;
    }

    std::cout << "Rendered " << length << " samples, " << input.getNumChannels() << " -> " << output.getNumChannels()
              << " channels at " << rate << " Hz in blocks of " << options.block
              << ", latency " << latency << " samples compensated\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    PluginHost::installXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    juce::String error;

    if (! parse (args, options, error))
    {
        std::cerr << "drellin-host: " << error << "\n" << usage;
        return 2;
    }

    PluginHost host (options.bundle);

    if (! host.isLoaded())
    {
        std::cerr << "drellin-host: " << host.getError() << "\n";
        return 1;
    }

    for (const auto& id : options.parameterOrder)
    {
        if (! host.setParameterText (id, options.parameters[id]))
        {
            std::cerr << "drellin-host: no parameter " << id << "\n";
            return 1;
        }
    }

    return options.render ? render (host, options) : printInfo (host, options);
}
