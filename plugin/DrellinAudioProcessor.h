#pragma once

#include "plugin/engine/BypassFader.h"
#include "plugin/engine/ChannelBuffer.h"
#include "plugin/engine/CompressorCore.h"
#include "plugin/engine/HfDetector.h"
#include "plugin/engine/SmoothedParameter.h"
#include "plugin/engine/WholeSampleDelay.h"
#include "kvl/processor/MyAudioProcessor.h"

#include <atomic>

/** Drellin's processor: the five parameters, their text rules and the signal chain. */
class DrellinAudioProcessor : public kvl::MyAudioProcessor
{
public:
    DrellinAudioProcessor();
    ~DrellinAudioProcessor() override;

    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void prepare (double sampleRate, int samplesPerBlock) override;
    using kvl::MyAudioProcessor::process;
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** dB of the smallest gain of the last block in which the compressor ran; any thread. */
    float getGainReductionDb() const noexcept { return compressor.getGainReductionDb(); }

    /** Above this rate, and at any rate that is not a number above 0, the audio passes
        through unprocessed (kvl::isSupportedSampleRate). */
    static constexpr double maximumSampleRate = 384000.0;

private:
    /** The rate at which the engine is prepared while the host's rate is unsupported. */
    static constexpr double nominalSampleRate = 44100.0;

    // Static: it runs before the base class exists, as the base constructor's argument.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void processSlice (juce::AudioBuffer<float>& buffer, uint32_t numChannels, uint32_t start, uint32_t numSamples) noexcept;
    void resetEngine() noexcept;

    ChannelBuffer workBuffer;
    SmoothedParameter mix { 1.0f };
    WholeSampleDelay dryDelay;
    HfDetector hfDetector;
    CompressorCore compressor;

public:
    /** dB of the largest absolute sample of the last processed block (−100 after construction
        and reset); written by the audio thread, read with relaxed order. */
    std::atomic<float> outputPeakDb { -100.0f };

private:
    BypassFader bypass;

    // The dimensions of the last prepare: the engine never works on more.
    uint32_t preparedChannels = 0;
    uint32_t preparedBlockLength = 0;
    // Whether the last prepare's rate is one the engine processes at.
    bool rateSupported = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrellinAudioProcessor)
};
