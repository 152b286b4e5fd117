/*
 * Turns text into numbers and switch states with defined results for digit runs and exponents of
 * any length. readLeadingNumber walks the text once, copies the sign, point and significant digits
 * into a small fixed buffer, and gathers the exponent separately; the buffer is then converted in
 * one go. leadingNumberOrZero narrows that result to a finite float. readSwitchText tries whole
 * words first and then looks at the leading digits without building a number.
 */
#include "NumberText.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <limits>

namespace kvl
{
namespace
{
bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// "-", up to 18 significant digits, ".", "e", "-", three exponent digits: the framework's
// buffer, read back with the same correctly rounded conversion.
class NumberBuffer
{
public:
    void add (char c) noexcept
    {
        if (length < chars.size())
            chars[length++] = c;
    }

    void addExponent (int exponent) noexcept
    {
        add ('e');

        if (exponent < 0)
        {
            add ('-');
            exponent = -exponent;
        }

        // Exactly three digits are written, which suffices because the caller has already turned
        // away exponents outside -308 to 309. For example, -45 becomes "e-045".
        add (static_cast<char> ('0' + exponent / 100));
        add (static_cast<char> ('0' + exponent / 10 % 10));
        add (static_cast<char> ('0' + exponent % 10));
    }

    double toDouble (bool negative, int exponent) const noexcept
    {
        double result = 0.0;
        const auto [end, error] = std::from_chars (chars.data(), chars.data() + length, result);
        juce::ignoreUnused (end);

        // from_chars leaves result unchanged when the number is out of range, so the exponent's
        // sign tells too large from too small: "9e308" gives infinity.
        if (error == std::errc::result_out_of_range)
            return (negative ? -1.0 : 1.0) * (exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0);

        // Only zeros before the point leave nothing to convert: the framework's reader gives +0.
        return error == std::errc() ? result : 0.0;
    }

private:
    // The longest text built is 25 characters, so the length test in add never drops one.
    std::array<char, 32> chars {};
    std::size_t length = 0;
};
} // namespace

std::optional<double> readLeadingNumber (const juce::String& text)
{
    constexpr int maxSignificantDigits = 18;
    constexpr int largestExponent = std::numeric_limits<double>::max_exponent10 + 1;
    constexpr int smallestExponent = std::numeric_limits<double>::min_exponent10 - 1;
    // Both parts of the exponent saturate here, far beyond any text that still reads as a
    // finite, non-zero number, so their sum never overflows.
    constexpr int exponentLimit = 100000000;

    auto p = text.getCharPointer().findEndOfWhitespace();
    NumberBuffer buffer;
    bool negative = false;

    if (*p == '-')
    {
        negative = true;
        buffer.add ('-');
        ++p;
    }
    else if (*p == '+')
    {
        // The plus sign is not stored, because from_chars does not accept a leading one.
        ++p;
    }

    int numSignificantDigits = 0, extraExponent = 0;
    // leadingZeros tells "0" from a text without digits, since neither puts a digit in the buffer.
    bool pointFound = false, leadingZeros = false;

    for (;; ++p)
    {
        const auto c = *p;

        if (isAsciiDigit (c))
        {
            if (numSignificantDigits >= maxSignificantDigits)
            {
                // A digit dropped before the point still counts as a power of ten: of 20 integer
                // digits, 18 are kept and the exponent grows by 2. Digits dropped after the point
                // change nothing.
                if (! pointFound && extraExponent < exponentLimit)
                    ++extraExponent;
                continue;
            }

            // Zeros ahead of the first digit use up none of the 18 places, so "007.5" is stored as
            // "7.5". Zeros after the point are stored, because they set the place of the digits
            // behind them.
            if (! pointFound && numSignificantDigits == 0 && c == '0')
            {
                leadingZeros = true;
                continue;
            }

            buffer.add (static_cast<char> (c));
            ++numSignificantDigits;
        }
        else if (! pointFound && c == '.')
        {
            buffer.add ('.');
            pointFound = true;
        }
        else
        {
            break;
        }
    }

    // This also covers "nan" and "inf" in any case, which the framework reads as non-finite.
    if (! leadingZeros && numSignificantDigits == 0)
        return std::nullopt;

    int exponent = extraExponent;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        bool exponentNegative = false;

        if (*p == '-' || *p == '+')
        {
            exponentNegative = *p == '-';
            ++p;
        }

        int written = 0;
        // With written at most 100000000, the next step reaches at most 1000000009, which fits an
        // int before jmin cuts it back. An "e" without digits leaves 0, so "3em" reads as 3.
        for (; isAsciiDigit (*p); ++p)
            written = juce::jmin (written * 10 + static_cast<int> (*p - '0'), exponentLimit);

        exponent += exponentNegative ? -written : written;
    }

    if (exponent < smallestExponent)
        return negative ? -0.0 : 0.0;

    if (exponent > largestExponent)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    if (exponent != 0)
        buffer.addExponent (exponent);

    return buffer.toDouble (negative, exponent);
}

float leadingNumberOrZero (const juce::String& text)
{
    const auto number = readLeadingNumber (text).value_or (0.0);
    // The limits turn an infinity, as from "1e999", into FLT_MAX and keep the conversion to float
    // defined.
    return static_cast<float> (juce::jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), number));
}

bool readSwitchText (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    // The whole text must equal the word in the current translation. "on " with a trailing space
    // does not, and ends up as off because it has no leading digit.
    for (const char* on : { "on", "yes", "true" })
        if (lower == TRANS (on))
            return true;

    for (const char* off : { "off", "no", "false" })
        if (lower == TRANS (off))
            return false;

    // atoi's integer: C white space, an optional sign, then digits.
    auto p = text.getCharPointer();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    if (*p == '-' || *p == '+')
        ++p;

    // The first digit other than 0 settles the answer, so no number is built that could overflow.
    // " -12 dB" is on, while "0.5" is off because the scan stops at the point.
    for (; isAsciiDigit (*p); ++p)
        if (*p != '0')
            return true;

    return false;
}
} // namespace kvl
