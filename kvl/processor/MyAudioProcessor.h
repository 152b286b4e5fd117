#pragma once

#include "ProcessorSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvl
{
/** The maker's base for plug-in processors.

    It owns the parameter tree with its undo manager and the processor spec, answers every
    host-facing duty that does not depend on the product (name, MIDI, tail, programs,
    bypass parameter, state), and hands the product's own work to the prepare and process
    hooks. Every processor built on it has a boolean parameter "BYPASS".
*/
class MyAudioProcessor : public juce::AudioProcessor,
                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The given parameters, with the framework's default buses (one stereo input and one
        stereo output bus, enabled when a host enables them). */
    explicit MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    /** The given parameters, with buses from a list of {inputs, outputs} channel configurations. */
    MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                      const std::initializer_list<const short[2]>& channelLayoutList);
    /** The given parameters and buses. */
    MyAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                      const BusesProperties& buses);
    ~MyAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    /** While "BYPASS" is on, exactly processBlock; otherwise the block passes through with
        only its NaNs and infinities replaced by 0. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The product's preparation: allocate everything the process hook needs. */
    virtual void prepare (double sampleRate, int maximumBlockLength) = 0;
    /** The product's audio processing, after the denormal guard, the clearing of surplus
        outputs and the replacement of every NaN and infinity in the block by 0. */
    virtual void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) = 0;
    /** Double-precision processing; passes the audio through unless a product overrides it. */
    virtual void process (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages);

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    ProcessorSpec processorSpec;

protected:
    /** Makes this processor the listener of the named parameters (replacing any earlier
        list) and pushes their current values through parameterChanged at once. */
    void listenToParameters (juce::StringArray parameterIds);
    /** Calls parameterChanged with each listened parameter's current value, in list order. */
    void notifyAllParameters();

private:
    template <typename Sample>
    void runBlock (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages);

    bool isBypassOn() const;
    void findBypassParameter();

    juce::StringArray listenedParameterIds;
    // Looked up once: the wrapper asks for the bypass parameter on every block.
    juce::RangedAudioParameter* bypassParameter = nullptr;
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAudioProcessor)
};
} // namespace kvl
