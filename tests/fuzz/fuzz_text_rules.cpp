// The text rules: any text a user might type into a host's parameter field. Every parameter
// reads it as a finite value inside its range, and the leading-number and boolean rules read
// every text on which the framework's own readers are defined exactly as those do.

#include "FuzzSupport.h"

#include "kvl/processor/NumberText.h"
#include "kvl/processor/ValueTreeStreamCheck.h"
#include "plugin/DrellinAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Kept for the whole run and never destroyed: JUCE's shutdown at exit must not find it.
DrellinAudioProcessor& processor()
{
    static auto* instance = new DrellinAudioProcessor();
    return *instance;
}

// Whether the framework's number reader is defined on the text and gives what our rule
// gives: its exponent is read into an int (so at most nine significant exponent digits), and
// more than 999 digits before the point make it write a malformed exponent.
bool frameworkReaderIsDefinedOn (const std::string& text)
{
    if (text.size() > 900)
        return false;

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;

        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        while (k < text.size() && text[k] == '0')
            ++k;

        size_t digits = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9')
            ++k, ++digits;

        if (digits > 9)
            return false;
    }

    return true;
}

// The framework reads the integer of a boolean text with atoi, which is undefined beyond the
// int range.
bool frameworkIntReaderIsDefinedOn (const std::string& text)
{
    size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r')))
        ++k;

    const bool negative = k < text.size() && text[k] == '-';
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        ++k;

    long long value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        value = std::min (value * 10 + (text[k] - '0'), 1LL << 40);

    return value <= (negative ? 2147483648LL : 2147483647LL);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Hosts hand over text, not bytes: well-formed UTF-8 without zero bytes.
    if (std::memchr (data, 0, size) != nullptr || ! kvl::isWellFormedUtf8 (data, size))
        return 0;

    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto text = juce::String::fromUTF8 (bytes.c_str(), static_cast<int> (bytes.size()));

    for (auto* parameter : processor().getParameters())
    {
        const float normalised = parameter->getValueForText (text);
        fuzz::require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "text reads as a value in range");
        parameter->setValueNotifyingHost (normalised);
        fuzz::require (std::isfinite (parameter->getValue()), "the parameter holds a finite value");
    }

    const auto ours = kvl::readLeadingNumber (text);
    if (frameworkReaderIsDefinedOn (bytes))
    {
        const double framework = text.getDoubleValue();

        if (ours.has_value())
            fuzz::require (*ours == framework && std::signbit (*ours) == std::signbit (framework), "the leading number matches the framework");
        else
            fuzz::require (framework == 0.0 || ! std::isfinite (framework), "no leading number where the framework reads none");
    }

    if (frameworkIntReaderIsDefinedOn (bytes))
    {
        const juce::AudioParameterBool frameworkRule ({ "b", 1 }, "b", false);
        const juce::AudioProcessorParameter& framework = frameworkRule;
        fuzz::require (kvl::readSwitchText (text) == (framework.getValueForText (text) > 0.5f), "the switch text matches the framework");
    }

    return 0;
}
