#include "NonFiniteSamples.h"

#include <cstdint>
#include <cstring>

namespace kvl
{
namespace
{
// A float or double is a NaN or an infinity exactly when all of its exponent bits are set.
template <typename Sample, typename Bits, Bits exponent>
struct SampleBits
{
    static_assert (sizeof (Sample) == sizeof (Bits));

    static bool isNonFinite (Sample sample) noexcept
    {
        Bits bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return (bits & exponent) == exponent;
    }
};

using FloatBits = SampleBits<float, uint32_t, 0x7f800000u>;
using DoubleBits = SampleBits<double, uint64_t, 0x7ff0000000000000u>;

template <typename Traits, typename Sample>
bool scan (const Sample* samples, int numSamples) noexcept
{
    // Counting instead of leaving early keeps the loop free of branches, so that the
    // compiler turns it into vector compares.
    int found = 0;

    for (int i = 0; i < numSamples; ++i)
        found += Traits::isNonFinite (samples[i]) ? 1 : 0;

    return found != 0;
}

template <typename Traits, typename Sample>
void silence (juce::AudioBuffer<Sample>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        if (! scan<Traits> (buffer.getReadPointer (channel), numSamples))
            continue;

        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            if (Traits::isNonFinite (samples[i]))
                samples[i] = Sample (0);
    }
}
} // namespace

bool containsNonFinite (const float* samples, int numSamples) noexcept
{
    return scan<FloatBits> (samples, numSamples);
}

bool containsNonFinite (const double* samples, int numSamples) noexcept
{
    return scan<DoubleBits> (samples, numSamples);
}

void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    silence<FloatBits> (buffer);
}

void silenceNonFiniteSamples (juce::AudioBuffer<double>& buffer) noexcept
{
    silence<DoubleBits> (buffer);
}
} // namespace kvl
