/*
 * Keeps NaN and infinity out of parameter values by putting the check into the range's own
 * snapping function. The framework's conversions call the range's snapping, so plainValueFromState
 * reaches it by converting to 0..1 and back. A stored value that yields no finite number takes the
 * parameter's default.
 */
#include "FiniteParameters.h"

#include "NumberText.h"

#include <cfloat>
#include <cmath>

namespace kvl
{
juce::NormalisableRange<float> finiteRange (float start, float end, float interval, float defaultValue)
{
    // The framework's own snapping (NormalisableRange::snapToLegalValue), step by step.
    auto snap = [interval, defaultValue] (float rangeStart, float rangeEnd, float value)
    {
        if (! std::isfinite (value))
            value = defaultValue;

        if (interval > 0.0f)
            value = rangeStart + interval * std::floor ((value - rangeStart) / interval + 0.5f);

        // Limiting comes after snapping because a step can overshoot: from 0 to 1 in steps of 0.6,
        // the value 1 snaps to 1.2 and is brought back to 1.
        return (value <= rangeStart || rangeEnd <= rangeStart) ? rangeStart : (value >= rangeEnd ? rangeEnd : value);
    };

    juce::NormalisableRange<float> range (start, end, nullptr, nullptr, std::move (snap));
    range.interval = interval; // the host's step count
    return range;
}

float FiniteBoolParameter::getValue() const
{
    return get() ? 1.0f : 0.0f;
}

float plainValueFromState (const juce::RangedAudioParameter& parameter, const juce::var& stored)
{
    double number = std::numeric_limits<double>::quiet_NaN();

    if (stored.isString())
        number = readLeadingNumber (stored.toString()).value_or (number);
    else if (stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool())
        number = static_cast<double> (stored);

    if (! std::isfinite (number))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    // Converting a double beyond the float range is undefined, so 1e300 becomes FLT_MAX first and
    // the range then limits it.
    const auto limited = static_cast<float> (juce::jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), number));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (limited));
}
} // namespace kvl
