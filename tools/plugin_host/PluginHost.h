#pragma once

#include "GuardedBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** A small VST3 host on JUCE's own hosting, for tests and the command-line tool.

    It loads the first plug-in of a .vst3 bundle the way a DAW does (scan the bundle with
    juce::VST3PluginFormat, then create an instance from the description it found), and
    drives the instance from outside: preparation with a chosen bus layout, offline
    rendering in blocks, parameters by ID or name, and state. Everything here runs on the
    message thread, which is where VST3 wants set-up and state calls.
*/
class PluginHost
{
public:
    /** Turns on Xlib's thread support and installs an X error handler that ignores errors.

        A program that is not a juce::JUCEApplication gets neither from JUCE, and then the
        first X error (an X server such as Xvfb answers some of JUCE's requests with BadAtom)
        ends the process through Xlib's default handler. Call this at the start of main,
        before anything of JUCE starts; without libX11 (and on Windows) it does nothing. Safe to
        call twice.
    */
    static void installXErrorHandler();

    /** Runs the message loop for the given time, so that asynchronous messages between the
        host and the plug-in (latency and parameter updates) arrive. */
    static void pumpMessages (int milliseconds);

    /** Runs the message loop in short steps until the condition holds, at most for the given
        time; whether it held. */
    static bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs);

    /** What a component on the desktop shows on the screen (X or Windows), including a hosted
        plug-in's
        editor, which draws into an X window of its own inside the host's (a snapshot of the
        host's component shows only the host's side). An invalid image when the component has
        no window on a display or the window cannot be read. */
    static juce::Image grabFromScreen (juce::Component& component);

    /** Loads the first plug-in in the bundle (its folder, or the module file). On failure
        isLoaded is false and getError says why. */
    explicit PluginHost (const juce::File& bundle);
    ~PluginHost();

    bool isLoaded() const noexcept                            { return instance != nullptr; }
    const juce::String& getError() const noexcept             { return error; }

    /** Every plug-in type the scan found in the bundle. */
    const juce::OwnedArray<juce::PluginDescription>& getTypes() const noexcept { return types; }
    /** The description of the loaded plug-in, as a host's plug-in list would store it. */
    const juce::PluginDescription& getDescription() const     { return description; }
    juce::AudioPluginInstance& getInstance() const            { return *instance; }
    /** The plug-in's VST3 component, as JUCE's hosting holds it (not reference-counted here). */
    Steinberg::Vst::IComponent* getComponent() const;

    /** Prepares the instance for the given rate and largest block, with the instance's current
        bus layout, then pumps the message loop briefly so that the latency arrives. */
    void prepare (double sampleRate, int blockSize);

    /** The same with a bus layout proposed first; returns false, and prepares nothing, when
        the plug-in refuses the layout. */
    bool prepare (double sampleRate, int blockSize, const juce::AudioProcessor::BusesLayout& layout);

    /** Undoes prepare (deactivates the plug-in). */
    void release();

    bool isPrepared() const noexcept                          { return prepared; }
    double getSampleRate() const noexcept                     { return preparedRate; }
    int getBlockSize() const noexcept                         { return preparedBlockSize; }

    /** Pushes the whole input through processBlock in blocks of blockSize samples (the last one
        shorter) and returns the output, with the instance's total output channel count. Input
        channels beyond the instance's input count are ignored, missing ones are silent.
        Blocks longer than the prepared size are split; without an earlier prepare the
        instance is prepared at 44100 Hz for the largest block. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize);

    /** The same with varying block sizes, taken from the list in turn and repeated from its
        start when the list runs out. Sizes of zero or less are skipped. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes);

    /** How many blocks of render so far the plug-in wrote outside of: each block is handed over
        in channel buffers with guard samples around them (GuardedBuffer). */
    int getGuardViolations() const noexcept                   { return guardViolations; }

    /** Finds a parameter by its ID or by its name.

        Through VST3 a parameter's ID is a number; a JUCE plug-in derives it from its own
        string ID (a hash), so the string ID ("COMP") finds it as well as the number or the
        name ("Compress").
    */
    juce::AudioProcessorParameter* findParameter (const juce::String& idOrName) const;

    /** Sets a parameter to a normalised value (0 to 1); false when there is no such parameter. */
    bool setParameter (const juce::String& idOrName, float normalisedValue);
    /** Sets a parameter from a text, which the plug-in converts; false when there is no such parameter. */
    bool setParameterText (const juce::String& idOrName, const juce::String& text);

    /** The names of the plug-in's programs as a host can list them. JUCE's hosting lists
        programs only for plug-ins with a program-change parameter (JUCE's VST3 wrapper makes
        one only for more than one program); otherwise the names come from the program list
        of the plug-in's unit info, where hosts find a single factory program. */
    juce::StringArray getProgramNames() const;

    /** The instance's state as a host stores it in its project. */
    juce::MemoryBlock getState() const;
    /** Gives a stored state back to the instance. */
    void setState (const juce::MemoryBlock& state);

    /** The plug-in's own state blob as its VST3 component writes it, without the host's
        wrapping (JUCE's hosting keeps it as one of two base64 texts in a small XML document).
        For a JUCE plug-in that is the processor's blob followed by a short trailer of the
        wrapper's. */
    juce::MemoryBlock getComponentState() const;
    /** Hands these exact bytes to the plug-in as its state, as a host does when it reloads a
        project (wrapped as JUCE's hosting stores them, with no controller part). */
    void setComponentState (const juce::MemoryBlock& componentState);

    /** The state that JUCE's hosting stores for a plug-in whose component wrote these bytes
        (and whose controller wrote nothing): what setComponentState hands to the instance. */
    static juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentState);

    /** The ID that a JUCE plug-in's VST3 wrapper gives the parameter with this string ID. */
    static juce::String vst3ParameterIdFor (const juce::String& juceParameterId);

private:
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    bool prepared = false;
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    int guardViolations = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};
