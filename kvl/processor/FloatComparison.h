#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvl
{
/** True when a and b differ by at most the smallest normal float (absolute) or by at most
    the float epsilon times the larger magnitude (relative). Non-finite values compare exactly.

    These are the framework's default tolerances from JUCE 7.0.12 on, whose comparison takes
    a tolerance argument; 7.0.5's juce::approximatelyEqual has neither the argument nor
    exactly these bounds, so the code compares with this one.
*/
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace kvl
