/*
 * Compares two renders by the raw bits of their samples and turns the result into text and an exit
 * code. compareFiles reads both files, has compareSamples fill a SampleComparison from the part
 * that both have, and prints from that struct. The struct says nothing about formats, so
 * compareFiles checks channel count, length and rate itself. The sizes of differences are measured
 * on finite values only.
 */
#include "SampleComparison.h"

#include "OfflineRender.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace
{
juce::uint32 bitsOf (float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The float's place in the order of all floats, so that the distance between two places is the
// number of units in the last place between the values, across zero too (+0 and -0 share 0).
juce::int64 placeOf (float value)
{
    // Without the sign bit, a float's bits read as an integer grow with its magnitude. 1.0f is
    // 0x3f800000 and the next float up is 0x3f800001, so they lie 1 apart; the smallest positive
    // and negative values sit at 1 and -1, so 2 apart. The distance between two places can exceed
    // a signed 32-bit range, hence int64.
    const auto bits = bitsOf (value);
    const auto magnitude = static_cast<juce::int64> (bits & 0x7fffffffu);
    return (bits & 0x80000000u) != 0 ? -magnitude : magnitude;
}

// Enough digits to tell any two floats apart, and the bits themselves.
std::string describe (float value)
{
    std::ostringstream text;
    text << std::setprecision (9) << value << " (0x" << std::hex << std::setw (8) << std::setfill ('0') << bitsOf (value) << ")";
    return text.str();
}

std::string describeFormat (const juce::AudioBuffer<float>& samples, double rate)
{
    std::ostringstream text;
    text << samples.getNumChannels() << " channels, " << samples.getNumSamples() << " samples at " << rate << " Hz";
    return text.str();
}
} // namespace

SampleComparison compareSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    SampleComparison result;
    const int numChannels = juce::jmin (a.getNumChannels(), b.getNumChannels());
    const int length = juce::jmin (a.getNumSamples(), b.getNumSamples());

    // The peak takes in both buffers whole, even past the shared length, and skips NaNs and
    // infinities, which would make it useless as a reference level.
    for (const auto* buffer : { &a, &b })
        for (int channel = 0; channel < buffer->getNumChannels(); ++channel)
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                if (std::isfinite (buffer->getSample (channel, i)))
                    result.peak = juce::jmax (result.peak, static_cast<double> (std::abs (buffer->getSample (channel, i))));

    // Sample by sample in time, so that the first difference found is the earliest one.
    for (int i = 0; i < length; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float x = a.getSample (channel, i);
            const float y = b.getSample (channel, i);
            ++result.compared;

            // Bits decide, not ==: two NaNs with the same bits count as equal, +0 and -0 as
            // different.
            if (bitsOf (x) == bitsOf (y))
                continue;

            if (result.differing++ == 0)
            {
                result.firstChannel = channel;
                result.firstIndex = i;
                result.firstA = x;
                result.firstB = y;
            }

            if (! std::isfinite (x) || ! std::isfinite (y))
            {
                ++result.nonFinite;
                continue;
            }

            // Widened to double before subtracting, because two large floats of opposite sign
            // could overflow to infinity.
            result.largestAbsolute = juce::jmax (result.largestAbsolute, std::abs (static_cast<double> (x) - static_cast<double> (y)));
            result.largestUlps = juce::jmax (result.largestUlps, std::abs (placeOf (x) - placeOf (y)));
        }
    }

    return result;
}

int compareFiles (const juce::File& a, const juce::File& b)
{
    juce::AudioBuffer<float> samplesA, samplesB;
    double rateA = 0.0, rateB = 0.0;

    if (! readAudioFile (a, samplesA, rateA) || ! readAudioFile (b, samplesB, rateB))
        return 1;

    const auto comparison = compareSamples (samplesA, samplesB);
    const bool sameFormat = samplesA.getNumChannels() == samplesB.getNumChannels()
                         && samplesA.getNumSamples() == samplesB.getNumSamples()
                         && rateA == rateB;

    // Files with no samples in common have nothing differing, so identical() alone would pass
    // them; the format has to match too.
    if (sameFormat && comparison.identical())
    {
        std::cout << "identical\n";
        return 0;
    }

    if (! sameFormat)
        std::cout << "formats differ: " << describeFormat (samplesA, rateA) << " against " << describeFormat (samplesB, rateB) << "\n";

    std::cout << comparison.differing << " of " << comparison.compared << " samples differ";

    if (! sameFormat)
        std::cout << " (in the channels and length both have)";

    std::cout << "\n";

    // The shared part matched and only the formats differ, so there is no first difference to
    // print.
    if (comparison.identical())
        return 1;

    std::cout << "first: channel " << comparison.firstChannel << ", sample " << comparison.firstIndex << ": "
              << describe (comparison.firstA) << " against " << describe (comparison.firstB) << "\n";

    if (comparison.nonFinite > 0)
        std::cout << comparison.nonFinite << " of them with a NaN or an infinity, left out below\n";

    // Both values stay 0 when every differing sample held a NaN or an infinity, and the decibel
    // line is then left out. As an example of that line, 0.001 against a peak of 0.5 gives 20 *
    // log10 (0.002), printed as -54.0 dB.
    std::cout << "largest absolute difference: " << std::setprecision (9) << comparison.largestAbsolute << "\n"
              << "largest difference in units in the last place: " << comparison.largestUlps << "\n";

    // +0 against -0 differs in its bits only.
    if (comparison.largestAbsolute > 0.0 && comparison.peak > 0.0)
        std::cout << "largest difference against the peak (" << std::setprecision (9) << comparison.peak << "): "
                  << std::fixed << std::setprecision (1) << 20.0 * std::log10 (comparison.largestAbsolute / comparison.peak) << " dB\n";

    return 1;
}
