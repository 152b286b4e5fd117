#include "DrellinAudioProcessor.h"

#include "plugin/editor/DrellinAudioProcessorEditor.h"
#include "plugin/engine/FastMath.h"
#include "kvl/processor/FiniteParameters.h"
#include "kvl/processor/FloatComparison.h"
#include "kvl/processor/NumberText.h"
#include "kvl/processor/SampleRateSupport.h"

#include <cfloat>

namespace
{
juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String sensitivityText (float value, int)
{
    if (kvl::approximatelyEqual (value, 0.0f))
        return "Flat %";

    return juce::String (value, 1) + " %";
}

juce::String percentText (float value, int)
{
    return juce::String (value, 1) + " %";
}

juce::String bypassText (bool on, int)
{
    return on ? "Bypassed" : "Normal";
}

// The number at the start of the text, 0 without one ("nan" and "inf" are not numbers here).
float leadingNumber (const juce::String& text)
{
    return kvl::leadingNumberOrZero (text);
}

std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, float start, float end,
                                                           float defaultValue, const juce::AudioParameterFloatAttributes& attributes)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        kvl::finiteRange (start, end, 0.1f, defaultValue),
                                                        defaultValue, attributes);
}
} // namespace

DrellinAudioProcessor::DrellinAudioProcessor()
    : kvl::MyAudioProcessor (createParameterLayout(),
                             BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    listenToParameters ({ "COMP", "TRIM", "HFSENS", "MIX", "BYPASS" });
}

DrellinAudioProcessor::~DrellinAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout DrellinAudioProcessor::createParameterLayout()
{
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    const auto decibels = FloatAttributes().withStringFromValueFunction (decibelText)
                                           .withValueFromStringFunction (leadingNumber);
    const auto sensitivity = FloatAttributes().withStringFromValueFunction (sensitivityText)
                                              .withValueFromStringFunction (leadingNumber);
    const auto percent = FloatAttributes().withStringFromValueFunction (percentText)
                                          .withValueFromStringFunction (leadingNumber);
    // The framework's boolean text rule, read without its integer overflow.
    const auto bypass = juce::AudioParameterBoolAttributes().withStringFromValueFunction (bypassText)
                                                            .withValueFromStringFunction (kvl::readSwitchText);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("COMP", "Compress", -36.0f, 0.0f, 0.0f, decibels),
                floatParameter ("TRIM", "Trim", -36.0f, 0.0f, 0.0f, decibels),
                floatParameter ("HFSENS", "HF Sens", 0.0f, 100.0f, 0.0f, sensitivity),
                floatParameter ("MIX", "Mix", 0.0f, 100.0f, 100.0f, percent),
                std::make_unique<kvl::FiniteBoolParameter> (juce::ParameterID { "BYPASS", 1 }, "Bypass", false, bypass));
    return layout;
}

void DrellinAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == "COMP")
        compressor.setComp (newValue);
    else if (parameterID == "TRIM")
        compressor.setTrim (newValue);
    else if (parameterID == "HFSENS")
        hfDetector.setSensitivity (newValue * 0.01f);
    else if (parameterID == "MIX")
        mix.setValue (newValue * 0.01f);
    else if (parameterID == "BYPASS")
        bypass.setBypassRequested (std::abs (newValue) > FLT_MIN);
}

void DrellinAudioProcessor::prepare (double sampleRate, int samplesPerBlock)
{
    // At an unsupported rate the audio passes through and the engine never runs, but it is
    // still prepared, at a nominal rate, so that its buffers match the layout and a reset
    // stays harmless; a rate such as +inf would otherwise size its delays without bound.
    rateSupported = kvl::isSupportedSampleRate (sampleRate, maximumSampleRate);
    const double engineRate = rateSupported ? sampleRate : nominalSampleRate;

    const auto numChannels = static_cast<uint32_t> (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));
    const auto blockLength = static_cast<uint32_t> (juce::jmax (samplesPerBlock, 0));
    const juce::dsp::ProcessSpec spec { engineRate, blockLength, numChannels };

    compressor.prepare (spec);
    mix.prepare (engineRate);
    hfDetector.prepare (spec);
    // Where the audio passes through undelayed no latency is reported: the host would
    // otherwise shift the track by a delay it never gets.
    setLatencySamples (rateSupported ? compressor.getLatencySamples() : 0);
    bypass.prepare (spec, getLatencySamples());

    dryDelay.prepare (numChannels, static_cast<uint32_t> (compressor.getLatencySamples()));

    workBuffer.setSize (numChannels, blockLength);

    preparedChannels = numChannels;
    preparedBlockLength = blockLength;
}

void DrellinAudioProcessor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! rateSupported)
        return;

    // Hosts must not send more channels or samples than they prepared for. Should one do so
    // anyway, the engine works on the prepared channels only, in slices of at most the
    // prepared length, and leaves any further channel as it came.
    const auto numChannels = juce::jmin (static_cast<uint32_t> (buffer.getNumChannels()), preparedChannels);
    const auto numSamples = static_cast<uint32_t> (buffer.getNumSamples());

    if (numSamples <= preparedBlockLength)
    {
        processSlice (buffer, numChannels, 0, numSamples);
    }
    else if (preparedBlockLength > 0)
    {
        for (uint32_t start = 0; start < numSamples; start += preparedBlockLength)
            processSlice (buffer, numChannels, start, juce::jmin (preparedBlockLength, numSamples - start));
    }

    const float peak = buffer.getMagnitude (0, buffer.getNumSamples());
    outputPeakDb.store (fastLog2 (peak) * 6.0206f, std::memory_order_relaxed);
}

void DrellinAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer,
                                          uint32_t numChannels,
                                          uint32_t start,
                                          uint32_t numSamples) noexcept
{
    const BlockView io { buffer.getArrayOfWritePointers(), numChannels, start, numSamples };

    workBuffer.setActiveSize (numChannels, numSamples);
    BlockView work = workBuffer.getView();

    work.copyFrom (io);

    // The dry path, delayed by the lookahead like the wet one.
    dryDelay.process (io);

    if (! bypass.beginBlock (io, [this] { resetEngine(); }))
        return;

    compressor.process (work, hfDetector);
    mix.blendOnto (work, io);
    bypass.endBlock (io);
}

void DrellinAudioProcessor::reset()
{
    dryDelay.reset();
    outputPeakDb.store (-100.0f, std::memory_order_seq_cst);
    resetEngine();
}

void DrellinAudioProcessor::resetEngine() noexcept
{
    compressor.reset();
    hfDetector.reset();
    mix.reset();
}

juce::AudioProcessorEditor* DrellinAudioProcessor::createEditor()
{
    return new DrellinAudioProcessorEditor (*this);
}

bool DrellinAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DrellinAudioProcessor();
}
