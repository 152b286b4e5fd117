#pragma once

#include "kvl/processor/MyAudioProcessor.h"

#include <functional>
#include <vector>

namespace processor_test
{
/** A minimal product on the processor base, for tests of the base alone: a float "GAIN"
    (-24 to 24, step 0.5, default -6) and the boolean "BYPASS" (default off), with hooks that
    record what the base hands them. The bus layout is chosen per test.
*/
class TestProcessor : public kvl::MyAudioProcessor
{
public:
    using Buses = BusesProperties;

    struct ParameterCall
    {
        juce::String id;
        float value;
    };

    struct PrepareCall
    {
        double sampleRate;
        int maximumBlockLength;
        double specSampleRate;   // what the processor spec held when the hook ran
        int specTotalOutputs;
        int specMainBusOutputs;
    };

    explicit TestProcessor (const BusesProperties& busesToUse = withChannels (2, 2))
        : kvl::MyAudioProcessor (createLayout(), busesToUse)
    {
        listenToParameters ({ "GAIN", "BYPASS" });
    }

    /** One main input bus and one main output bus with the given channel counts; a count of
        0 leaves that bus out altogether. */
    static BusesProperties withChannels (int numInputs, int numOutputs)
    {
        BusesProperties buses;

        if (numInputs > 0)
            buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (numInputs), true);

        if (numOutputs > 0)
            buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (numOutputs), true);

        return buses;
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        parameterCalls.push_back ({ parameterId, newValue });
    }

    void prepare (double sampleRate, int maximumBlockLength) override
    {
        prepareCalls.push_back ({ sampleRate, maximumBlockLength, processorSpec.getSampleRate(),
                                  processorSpec.getTotalNumOutputChannels(), processorSpec.getMainBusNumOutputChannels() });
    }

    using kvl::MyAudioProcessor::process;

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++numProcessCalls;

        if (onProcess != nullptr)
            onProcess (buffer);
    }

    using kvl::MyAudioProcessor::listenToParameters;
    using kvl::MyAudioProcessor::notifyAllParameters;

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    std::vector<ParameterCall> parameterCalls;
    std::vector<PrepareCall> prepareCalls;
    int numProcessCalls = 0;

    /** Runs inside the float hook, after the base's own work on the block. */
    std::function<void (juce::AudioBuffer<float>&)> onProcess;

    /** "GAIN" and "BYPASS". */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "GAIN", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f, 0.5f),
                                                                 -6.0f),
                    std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "BYPASS", 1 }, "Bypass", false));
        return layout;
    }
};
} // namespace processor_test
