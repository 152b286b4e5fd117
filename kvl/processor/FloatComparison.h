#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvl
{
namespace detail
{
template <typename Value>
bool approximatelyEqualWithDefaultTolerances (Value a, Value b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const Value difference = std::abs (a - b);
    return difference <= std::numeric_limits<Value>::min()
        || difference <= std::numeric_limits<Value>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace detail

/** True when a and b differ by at most the smallest normal float (absolute) or by at most
    the float epsilon times the larger magnitude (relative). Non-finite values compare exactly.

    These are the framework's default tolerances from JUCE 7.0.12 on, whose comparison takes
    a tolerance argument; 7.0.5's juce::approximatelyEqual has neither the argument nor
    exactly these bounds, so the code compares with this one.
*/
inline bool approximatelyEqual (float a, float b) noexcept
{
    return detail::approximatelyEqualWithDefaultTolerances (a, b);
}

/** The same for doubles, with the smallest normal double and the double epsilon. */
inline bool approximatelyEqual (double a, double b) noexcept
{
    return detail::approximatelyEqualWithDefaultTolerances (a, b);
}
} // namespace kvl
