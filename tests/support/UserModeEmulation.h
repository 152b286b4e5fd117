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
} // namespace testing_support
