#pragma once

#include <cstdlib>

namespace testing_support
{
// True when the test binary runs under user-mode emulation: the tests built for 64-bit Arm
// and run by qemu-aarch64, for which ctest sets DRELLIN_USER_MODE_EMULATION.
inline bool runsUnderUserModeEmulation()
{
    return std::getenv ("DRELLIN_USER_MODE_EMULATION") != nullptr;
}

// The wall-time bounds in the tests catch work that grows out of proportion with its input (a
// restore quadratic in the size of the blob), not speed. Translated code runs several times
// slower than native code (the largest restores about six times), and the emulated suites
// share the cores: there the bound is ten times wider, which still leaves such growth outside.
inline double wallTimeBoundMs (double nativeBoundMs)
{
    return runsUnderUserModeEmulation() ? 10.0 * nativeBoundMs : nativeBoundMs;
}
} // namespace testing_support
