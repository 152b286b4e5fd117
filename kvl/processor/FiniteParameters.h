#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvl
{
/** Where a parameter's value comes from does not matter (a host's automation, a text typed
    into the host, a restored state, a control of the editor): it always passes through the
    parameter's own range, and the parameters built with these helpers hold only finite
    values inside their range there. A value that is not a finite number becomes the
    parameter's default; any other value is limited to the range and snapped to its step,
    exactly as the framework does. */

/** A linear range from start to end in steps of interval (skew 1, not symmetric), whose
    snapping turns any value that is not finite into defaultValue. */
juce::NormalisableRange<float> finiteRange (float start, float end, float interval, float defaultValue);

/** A boolean parameter whose value is always exactly 0 or 1: the framework's boolean keeps
    whatever number it is given (a NaN from a host reads as off in get() but as NaN
    everywhere else); this one reports the state that get() sees, so that the host, the
    parameter tree and every listener agree on it. A value that is not finite reads as off. */
class FiniteBoolParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValue() const override;
};

/** The plain value that a parameter takes from a value stored in a state: numbers as they are
    and texts by their leading number (kvl::readLeadingNumber), then limited and snapped by the
    parameter; anything that is not a finite number this way (NaN or infinity, a text without
    a number, an array, a block of data, no value at all) gives the parameter's default. */
float plainValueFromState (const juce::RangedAudioParameter& parameter, const juce::var& stored);
} // namespace kvl
