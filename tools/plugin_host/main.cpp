// drellin-host: loads a VST3 bundle through JUCE's VST3 hosting and either describes the
// plug-in as a host sees it, or renders a WAV file or the golden render cases through it
// offline; without a bundle it writes the golden cases' test signals or compares two renders.

#include "GoldenRenderFiles.h"
#include "OfflineRender.h"
#include "PluginHost.h"
#include "SampleComparison.h"

#include <iostream>
#include <utility>

namespace
{
// Printed to standard output for --help and to standard error after a parse error. The default
// block size quoted in the text, 512, is a copy of the initial value of Options::block, so the two
// have to change together.
const char* const usage =
    "usage: drellin-host <bundle.vst3> [--info] [--rate R] [--block B] [--param ID=value ...]\n"
    "       drellin-host <bundle.vst3> --render in.wav out.wav [--rate R] [--block B] [--param ID=value ...]\n"
    "       drellin-host <bundle.vst3> --golden-render IN_DIR OUT_DIR\n"
    "       drellin-host --golden-signals DIR\n"
    "       drellin-host --compare a.wav b.wav\n"
    "\n"
    "--info    name, vendor, buses, latency, programs and parameters (the default)\n"
    "--render  pushes in.wav through the plug-in in blocks of B samples (default 512) and writes\n"
    "          out.wav as 32-bit float, as long as the input, with the latency compensated;\n"
    "          R is the rate the plug-in runs at (default: the input file's rate)\n"
    "--param   sets a parameter (ID or name) from a text in the plug-in's units first,\n"
    "          for example --param COMP=-12 --param Mix=50; may be repeated\n"
    "\n"
    "On the golden render cases (the processor tests' table of settings) the plug-in built for\n"
    "one platform is compared with the one built for another, to the bit:\n"
    "--golden-signals  writes each case's stereo test signal as DIR/<case>.wav (32-bit float, at\n"
    "                  the case's rate); write them once, on one platform, and render them on each\n"
    "--golden-render   renders IN_DIR/<case>.wav into OUT_DIR/<case>.wav for every case through a\n"
    "                  fresh instance, with the case's settings, rate and block size, as --render\n"
    "--compare         prints \"identical\" and exits with 0 when both files have the same channel\n"
    "                  count, length and rate and every sample the same bits; otherwise exits with\n"
    "                  1 and prints how they differ\n";

// Decides how far main goes: info and render share the one PluginHost that main creates, while the
// other three return from its switch before that host exists.
enum class Mode
{
    info,
    render,
    goldenRender,
    goldenSignals,
    compare
};

// Filled by parse and then only read. The initial values double as the answer for options that
// were not given, so a bare bundle path means info with blocks of 512.
struct Options
{
    Mode mode = Mode::info;
    juce::File bundle;
    juce::File input, output; // files, or folders for the golden modes
    // Zero means that no rate was given. An explicit rate can't be mistaken for it, because parse
    // rejects zero and negative values.
    double rate = 0.0;
    int block = 512;
    // Needed because 512 is also a valid explicit size: the value of block alone can't tell
    // whether --block was used, which --golden-render has to refuse.
    bool blockGiven = false;
    // Text by parameter ID or name. Repeating one replaces its value: Mix=20 followed by Mix=50
    // leaves a single entry holding 50.
    juce::StringPairArray parameters;
    // The keys in the order of their first mention, which is the order main applies them in.
    juce::StringArray parameterOrder;
};

// Resolves a relative path against the working directory, since juce::File itself expects absolute
// ones; getChildFile returns an absolute argument unchanged.
juce::File fileFrom (const juce::String& arg)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (arg);
}

// Expects the arguments without the program name. On false, error holds the message and options
// may be partly filled, so the caller must not use them. When several mode options follow a
// bundle, the last one wins.
bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    if (args.isEmpty())
    {
        error = "no bundle given";
        return false;
    }

    // The modes without a bundle take nothing but their two paths or one.
    const std::pair<const char*, Mode> bundleFreeModes[] = { { "--golden-signals", Mode::goldenSignals },
                                                             { "--compare", Mode::compare } };

    for (const auto& [name, mode] : bundleFreeModes)
    {
        if (args[0] != name)
            continue;

        const int numPaths = mode == Mode::compare ? 2 : 1;

        if (args.size() != 1 + numPaths)
        {
            error = juce::String (name) + " takes " + (numPaths == 2 ? "two files" : "one folder");
            return false;
        }

        // The two files compared, or the folder written (both the same then).
        options.mode = mode;
        options.input = fileFrom (args[1]);
        // With one path numPaths is 1, so this reads args[1] again; with two it reads args[2].
        options.output = fileFrom (args[numPaths]);
        return true;
    }

    options.bundle = fileFrom (args[0]);

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Guards each ++i below. An option whose value is missing fails its own branch and ends up
        // in the last one, reported as an unexpected argument.
        const bool hasValue = i + 1 < args.size();

        if (arg == "--info")
        {
            options.mode = Mode::info;
        }
        else if ((arg == "--render" || arg == "--golden-render") && i + 2 < args.size())
        {
            options.mode = arg == "--render" ? Mode::render : Mode::goldenRender;
            options.input = fileFrom (args[++i]);
            options.output = fileFrom (args[++i]);
        }
        else if (arg == "--rate" && hasValue)
        {
            // Text that doesn't begin with a number reads as 0, so the range check below catches
            // it as well. After ++i, args[i] is the value, which is what the message quotes.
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
            options.blockGiven = true;

            if (options.block <= 0)
            {
                error = "bad block size: " + args[i];
                return false;
            }
        }
        else if (arg == "--param" && hasValue && args[i + 1].containsChar ('='))
        {
            const auto& assignment = args[++i];
            // Splits at the first equals sign, so the value may contain more of them: "A=b=c"
            // gives the ID "A" and the text "b=c".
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

    // Checked after the loop because these options may stand before or after --golden-render.
    if (options.mode == Mode::goldenRender && (options.rate > 0.0 || options.blockGiven || ! options.parameterOrder.isEmpty()))
    {
        error = "--golden-render takes the rate, the block size and the parameters from each case";
        return false;
    }

    return true;
}

// A disabled bus has an empty layout, so it reads as "disabled" with 0 channels; a stereo bus
// reads as "Stereo (2 channels)", each after the quoted bus name.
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

    // Comes before the queries so that the latency is read with the plug-in prepared at the rate
    // printed beside it.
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
    // May be null when the plug-in has no bypass parameter; the comparison in the loop then
    // matches nothing.
    const auto* bypass = plugin.getBypassParameter();
    std::cout << "Parameters (" << parameters.size() << "):\n";

    for (auto* parameter : parameters)
    {
        // Only hosted parameters carry an ID; for another kind the cast gives null and "?" is
        // printed.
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
} // namespace

int main (int argc, char* argv[])
{
    PluginHost::installXErrorHandler();
    // Declared before the host so that it is destroyed after it: JUCE has to stay up until the
    // plug-in is unloaded.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // Looked for anywhere in the arguments and ahead of parse, so help works even when the rest is
    // invalid.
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
        // 2 marks a bad command line, as opposed to the 1 returned below for a bundle that fails
        // to load or an unknown parameter.
        return 2;
    }

    switch (options.mode)
    {
        case Mode::goldenSignals: return writeGoldenSignals (options.output);
        case Mode::compare:       return compareFiles (options.input, options.output);
        // A fresh instance for every case, loaded there.
        case Mode::goldenRender:  return renderGoldenCases (options.bundle, options.input, options.output);
        case Mode::info:
        case Mode::render:        break;
    }

    PluginHost host (options.bundle);

    if (! host.isLoaded())
    {
        std::cerr << "drellin-host: " << host.getError() << "\n";
        return 1;
    }

    // Runs before either mode, so --info shows these settings as current values. The first unknown
    // parameter ends the run before anything is rendered.
    for (const auto& id : options.parameterOrder)
    {
        if (! host.setParameterText (id, options.parameters[id]))
        {
            std::cerr << "drellin-host: no parameter " << id << "\n";
            return 1;
        }
    }

    // The rate goes to renderFile as it is, 0 when not given, while printInfo replaces 0 with
    // 44100 itself.
    return options.mode == Mode::render ? renderFile (host, options.input, options.output, options.rate, options.block)
                                        : printInfo (host, options);
}
