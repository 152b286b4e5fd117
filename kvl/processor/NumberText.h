#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kvl
{
/** The number at the start of a text, read as juce::String::getDoubleValue reads it: white
    space skipped, an optional sign, digits with at most one decimal point (18 significant
    digits kept), an optional exponent, the rest of the text ignored.

    Two differences, both for texts no one types as a value: a text that spells "nan" or
    "inf" holds no number, and the exponent is read without ever overflowing (the
    framework's reader overflows an int on a long exponent). Empty when the text does not
    start with a number. A number beyond the range of double reads as an infinity of its
    sign, one too small for it as zero.
*/
std::optional<double> readLeadingNumber (const juce::String& text);

/** The product's "leading number" text rule: the number at the start of the text as a float
    (0 when there is none), always finite; numbers beyond the float range read as the
    largest float of their sign, which the parameter then limits to its range. */
float leadingNumberOrZero (const juce::String& text);

/** The framework's default text rule for boolean parameters: "on", "yes" and "true" (any
    case) read as on, "off", "no" and "false" as off, anything else as on when the integer at
    its start (after white space and an optional sign, as atoi reads it) is not zero. The
    framework reads that integer with atoi, whose result is undefined beyond the int range
    (on Linux "4294967296" reads as 0, on Windows as INT_MAX); here any integer with a digit
    other than 0 is not zero, whatever its size. */
bool readSwitchText (const juce::String& text);
} // namespace kvl
