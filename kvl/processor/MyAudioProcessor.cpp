/*
 * Does the host-facing work of a plug-in and leaves the sound to the prepare and process hooks of
 * a derived class. Construction builds the parameter tree and caches two pointers to the bypass
 * parameter, which the block callbacks then read without a lookup. Both sample types run through
 * runBlock, so process receives a buffer that has already been cleaned. State is saved as a binary
 * value tree, and a restored one replaces the parameters only after its bytes and then its values
 * have passed a check.
 */
#include "MyAudioProcessor.h"

#include "BuildIdentity.h"
#include "FloatComparison.h"
#include "NonFiniteSamples.h"
#include "ParameterStateTree.h"
#include "ValueTreeStreamCheck.h"

namespace kvl
{
namespace
{
const juce::String bypassParameterId { "BYPASS" };
const juce::String programName { "Dummy Factory Preset" };
} // namespace

MyAudioProcessor::MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : apvts (*this, &undoManager, "Parameters", std::move (layout))
{
    // The lookup has to wait for the constructor body, because the parameters are registered while
    // apvts is being built.
    findBypassParameter();
}

MyAudioProcessor::MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                    const std::initializer_list<const short[2]>& channelLayoutList)
    : juce::AudioProcessor (channelLayoutList),
      apvts (*this, &undoManager, "Parameters", std::move (layout))
{
    findBypassParameter();
}

MyAudioProcessor::MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                    const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      apvts (*this, &undoManager, "Parameters", std::move (layout))
{
    findBypassParameter();
}

MyAudioProcessor::~MyAudioProcessor() = default;

const juce::String MyAudioProcessor::getName() const { return build::pluginName; }

void MyAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The spec is filled before prepare is called, so the product's preparation can already read
    // the current sample rate and channel counts from it.
    processorSpec.setSampleRate (sampleRate);
    processorSpec.setTotalNumInputChannels (getTotalNumInputChannels());
    processorSpec.setTotalNumOutputChannels (getTotalNumOutputChannels());
    processorSpec.setMainBusNumInputChannels (getMainBusNumInputChannels());
    processorSpec.setMainBusNumOutputChannels (getMainBusNumOutputChannels());

    prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void MyAudioProcessor::releaseResources() {}

// One body serves both sample types; the overloads of silenceNonFiniteSamples and process are
// picked by the buffer's type.
template <typename Sample>
void MyAudioProcessor::runBlock (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // Outputs without a matching input may hold leftovers from the host, so they are cleared: with
    // 1 input and 2 outputs, channel 1 is. The smaller count keeps the loop inside a buffer that
    // has fewer channels than the layout has outputs.
    const int lastOutput = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = getTotalNumInputChannels(); channel < lastOutput; ++channel)
        buffer.clear (channel, 0, numSamples);

    // A NaN or an infinity from the host would stay in every recursive state it reaches;
    // the product only ever sees it as silence.
    silenceNonFiniteSamples (buffer);

    process (buffer, midiMessages);
}

void MyAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    runBlock (buffer, midiMessages);
}

void MyAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    runBlock (buffer, midiMessages);
}

// Both pointers stay null when the layout has no such parameter; isBypassOn then answers false and
// the host is told that there is no bypass parameter. Otherwise they stay valid as long as the
// processor, since restoring a state changes values and not the parameter objects.
void MyAudioProcessor::findBypassParameter()
{
    bypassParameter = apvts.getParameter (bypassParameterId);
    bypassValue = apvts.getRawParameterValue (bypassParameterId);
}

bool MyAudioProcessor::isBypassOn() const
{
    // The null test must come first. The value is an atomic, so the audio thread can read it
    // without a lock while another thread changes it.
    return bypassValue != nullptr && ! approximatelyEqual (bypassValue->load (std::memory_order_acquire), 0.0f);
}

// With the parameter on, process still runs and decides what a bypassed block sounds like. With it
// off, the host is bypassing on its own and process is not called.
void MyAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (isBypassOn())
        processBlock (buffer, midiMessages);
    else
        silenceNonFiniteSamples (buffer);
}

void MyAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    if (isBypassOn())
        processBlock (buffer, midiMessages);
    else
        silenceNonFiniteSamples (buffer);
}

void MyAudioProcessor::process (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

double MyAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MyAudioProcessor::acceptsMidi() const { return false; }
bool MyAudioProcessor::producesMidi() const { return false; }
bool MyAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* MyAudioProcessor::getBypassParameter() const
{
    return bypassParameter;
}

// There is one program rather than none because some hosts cope badly with a count of zero.
// Selecting or renaming it has no effect.
int MyAudioProcessor::getNumPrograms() { return 1; }
int MyAudioProcessor::getCurrentProgram() { return 0; }
void MyAudioProcessor::setCurrentProgram (int) {}
const juce::String MyAudioProcessor::getProgramName (int) { return programName; }
void MyAudioProcessor::changeProgramName (int, const juce::String&) {}

void MyAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState brings the parameters' current values into the tree first (under the
    // tree's lock), so a host that saves right after a change gets that change.
    const auto state = apvts.copyState();
    // Passing false makes the stream overwrite what destData held instead of appending to it. The
    // block gets its final size when the stream is destroyed at the end of the function.
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void MyAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The sign is tested before the cast, which would turn -1 into a huge size. Data that fails
    // here leaves the current parameters untouched.
    if (sizeInBytes <= 0 || ! isCompleteValueTreeStream (data, static_cast<std::size_t> (sizeInBytes)))
        return;

    // The check has made sure that the framework's reader can read the data safely and in
    // good time; what the parameter tree will make of the values is settled before it sees them.
    auto tree = juce::ValueTree::readFromData (data, static_cast<std::size_t> (sizeInBytes));

    // The order matters: conformParameterState works on the separate tree, and replaceState makes
    // it live only if that succeeds. Replacing the state also clears the undo history.
    if (tree.isValid() && conformParameterState (tree, getParameters()))
        apvts.replaceState (tree);
}

void MyAudioProcessor::listenToParameters (juce::StringArray parameterIds)
{
    listenedParameterIds = std::move (parameterIds);

    for (const auto& id : listenedParameterIds)
        apvts.addParameterListener (id, this);

    // Registering a listener does not report the present value, so it is pushed here.
    // parameterChanged therefore runs before this function returns, and whatever it uses must
    // already exist.
    notifyAllParameters();
}

void MyAudioProcessor::notifyAllParameters()
{
    // An id that the tree does not know has no raw value and is skipped. The values passed on are
    // plain ones in the parameter's own units, not 0..1.
    for (const auto& id : listenedParameterIds)
        if (const auto* value = apvts.getRawParameterValue (id))
            parameterChanged (id, value->load (std::memory_order_acquire));
}
} // namespace kvl
