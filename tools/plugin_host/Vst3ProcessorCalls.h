#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <vector>

/** What Vst3ProcessorCalls hands a block over with. */
struct Vst3BlockShape
{
    bool inputArray = true;   ///< false: ProcessData.inputs is null, numInputs still 1
    bool outputArray = true;  ///< false: ProcessData.outputs is null, numOutputs still 1
};

/** Direct VST3 calls on a loaded plug-in's component and audio processor, made as a host
    makes them but in orders and with data that JUCE's hosting never sends: set-up, activation
    and processing calls in any order, blocks of any length against any prepared maximum, bus
    arrays left out, and state streams that hand out a few bytes per read.

    Every block is handed over in host channel buffers with guard samples around them
    (GuardedBuffer, inputs and outputs alike); a block in which the plug-in wrote outside them,
    or touched its inputs, counts as a guard violation. The component stays owned by whoever
    loaded it (PluginHost); this holds a reference to its audio processor interface.
*/
class Vst3ProcessorCalls
{
public:
    explicit Vst3ProcessorCalls (Steinberg::Vst::IComponent* component);
    ~Vst3ProcessorCalls();

    bool isValid() const noexcept { return component != nullptr && processor != nullptr; }

    Steinberg::tresult setupProcessing (double sampleRate, int maxSamplesPerBlock);
    Steinberg::tresult setActive (bool active);
    Steinberg::tresult setProcessing (bool processing);
    /** Activates (or deactivates) the first audio input and output bus. */
    void activateMainBuses (bool active = true);

    using BlockShape = Vst3BlockShape;

    /** Pushes the input (stereo, as the main bus) through process in blocks of the given
        sizes, taken in turn and repeated, and returns the output the plug-in wrote into the
        host's output buffers (silence where it wrote nothing). */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                     BlockShape shape = {});

    /** Blocks whose guard samples (around inputs or outputs) or input samples were changed. */
    int getGuardViolations() const noexcept { return guardViolations; }
    /** Process calls that answered anything but kResultTrue. */
    int getFailedCalls() const noexcept { return failedCalls; }

    /** IComponent::getState into a memory stream. */
    juce::MemoryBlock getState() const;

    /** IComponent::setState from a stream that knows its size and hands out at most
        bytesPerRead bytes per read; with failAfterBytes >= 0, a read that would go past that
        many bytes answers kResultFalse instead. */
    Steinberg::tresult setState (const juce::MemoryBlock& state, int bytesPerRead, int failAfterBytes = -1) const;

    /** IComponent::setState from a stream that has no size and never ends: every read hands
        out as many bytes as asked for; bytesHandedOut, where given, receives how many it did. */
    Steinberg::tresult setStateFromEndlessStream (juce::int64* bytesHandedOut = nullptr) const;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    int guardViolations = 0;
    int failedCalls = 0;
};
