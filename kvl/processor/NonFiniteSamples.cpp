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
    using Word = Bits;

    static Bits bitsOf (Sample sample) noexcept
    {
        Bits bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    static bool isNonFinite (Sample sample) noexcept
    {
        return (bitsOf (sample) & exponent) == exponent;
    }

    static constexpr Bits lowestExponentBit = exponent & (~exponent + 1);
    static constexpr Bits signBit = Bits { 1 } << (8 * sizeof (Bits) - 1);

    // The exponent bits plus their lowest bit carry into the sign bit exactly when they are
    // all set; otherwise the sum stays below it.
    static Bits carryIntoSign (Sample sample) noexcept
    {
        return (bitsOf (sample) & exponent) + lowestExponentBit;
    }
};

using FloatBits = SampleBits<float, uint32_t, 0x7f800000u>;
using DoubleBits = SampleBits<double, uint64_t, 0x7ff0000000000000u>;

template <typename Traits, typename Sample>
bool scan (const Sample* samples, int numSamples) noexcept
{
    // Or-ing instead of leaving early keeps the loop free of branches and of compares that
    // the baseline instruction set lacks for 64-bit lanes, so the compiler turns it into plain
    // vector ands, adds and ors for both sample types.
    typename Traits::Word found = 0;

    for (int i = 0; i < numSamples; ++i)
        found |= Traits::carryIntoSign (samples[i]);

    return (found & Traits::signBit) != 0;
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
