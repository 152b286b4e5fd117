#pragma once

#include <cstddef>
#include <functional>

namespace testing_support
{
// Counts, for the thread that created it and while it is alive, the calls to the C
// allocation functions (malloc and friends, which operator new, JUCE's HeapBlock and the
// standard containers all end in) and to the pthread locking functions (which
// std::mutex, juce::CriticalSection and juce::WaitableEvent end in). Every test binary
// that links the test support library has the counting functions interposed.
class RealtimeMonitor
{
public:
    RealtimeMonitor();
    ~RealtimeMonitor();

    std::size_t allocations() const;
    std::size_t locks() const;

    /** False in sanitizer builds, whose own interceptors replace the counting functions, and
        in the Windows build, which has no counting functions: tests that rely on the counts
        skip themselves there. */
    static bool isCounting();

    RealtimeMonitor (const RealtimeMonitor&) = delete;
    RealtimeMonitor& operator= (const RealtimeMonitor&) = delete;

private:
    std::size_t allocationsAtStart;
    std::size_t locksAtStart;
    bool wasCounting;
};

// Runs work in a forked child process whose only permitted system calls are read, write
// and exit (the kernel's strict secure-computing mode); any other system call kills the
// child. Returns true when work ran to its end without one. Prepare everything before
// (the child inherits the memory), and let work touch only memory that exists already.
// Under user-mode emulation, which refuses the strict mode, work runs in the child without it.
bool runsWithoutSystemCalls (const std::function<void()>& work);

// The audio thread's promise for work, as test expectations: run once under a RealtimeMonitor
// it allocates nothing and takes no lock, and run again in the sandbox it makes no system call.
// work must be safe to run twice.
void expectRealtimeSafe (const std::function<void()>& work);
} // namespace testing_support
