#include "RealtimeMonitor.h"
#include "UserModeEmulation.h"

#ifndef DRELLIN_SANITIZED_BUILD
 #define DRELLIN_SANITIZED_BUILD 0
#endif

#include <gtest/gtest.h>

// The counting functions and the sandbox are Linux's: glibc's allocator entry points, the
// pthread functions looked up behind ours, and the kernel's strict secure-computing mode. A
// Windows build (run under Wine) has none of them: there nothing is counted and the sandbox
// test skips itself; the same code is checked natively on Linux.
#if defined (_WIN32)
 #define DRELLIN_REALTIME_MONITOR 0
#else
 #define DRELLIN_REALTIME_MONITOR 1
#endif

#if DRELLIN_REALTIME_MONITOR
#include <dlfcn.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t lockCount = 0;

inline void countAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

inline void countLock() noexcept
{
    if (counting)
        ++lockCount;
}

template <typename Fn>
Fn nextSymbol (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

using MutexFn = int (*) (pthread_mutex_t*);
using RwLockFn = int (*) (pthread_rwlock_t*);
using CondWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*);

// Resolved before main, while the process has a single thread.
struct LockFunctions
{
    MutexFn mutexLock = nextSymbol<MutexFn> ("pthread_mutex_lock");
    MutexFn mutexTryLock = nextSymbol<MutexFn> ("pthread_mutex_trylock");
    RwLockFn readLock = nextSymbol<RwLockFn> ("pthread_rwlock_rdlock");
    RwLockFn writeLock = nextSymbol<RwLockFn> ("pthread_rwlock_wrlock");
    CondWaitFn condWait = nextSymbol<CondWaitFn> ("pthread_cond_wait");
};

const LockFunctions& lockFunctions()
{
    static const LockFunctions functions;
    return functions;
}

[[maybe_unused]] const LockFunctions& resolvedAtStart = lockFunctions();
} // namespace
#else
namespace
{
thread_local bool counting = false;
constexpr std::size_t allocationCount = 0;
constexpr std::size_t lockCount = 0;
} // namespace
#endif

#if DRELLIN_REALTIME_MONITOR && ! DRELLIN_SANITIZED_BUILD
extern "C"
{
void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    countAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    countAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *result = p;
    return 0;
}

void free (void* p) { __libc_free (p); }

int pthread_mutex_lock (pthread_mutex_t* m)
{
    countLock();
    return lockFunctions().mutexLock (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    countLock();
    return lockFunctions().mutexTryLock (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    countLock();
    return lockFunctions().readLock (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    countLock();
    return lockFunctions().writeLock (l);
}

int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    countLock();
    return lockFunctions().condWait (c, m);
}
}
#endif // a sanitizer brings its own allocation and lock interceptors: nothing is counted then

namespace testing_support
{
RealtimeMonitor::RealtimeMonitor()
    : allocationsAtStart (allocationCount),
      locksAtStart (lockCount),
      wasCounting (counting)
{
    counting = true;
}

RealtimeMonitor::~RealtimeMonitor() { counting = wasCounting; }

std::size_t RealtimeMonitor::allocations() const { return allocationCount - allocationsAtStart; }
std::size_t RealtimeMonitor::locks() const { return lockCount - locksAtStart; }

bool RealtimeMonitor::isCounting() { return DRELLIN_REALTIME_MONITOR && ! DRELLIN_SANITIZED_BUILD; }

bool runsWithoutSystemCalls (const std::function<void()>& work)
{
#if ! DRELLIN_REALTIME_MONITOR
    (void) work;
    [] { GTEST_SKIP() << "no system-call sandbox on this platform (checked on Linux)"; }();
    return true;
#else
    // Under user-mode emulation the emulator makes system calls of its own for the code it
    // translates, and so refuses the strict mode: the check holds only natively. The work
    // still runs in a child there, so that what it reports reaches the caller; allocations
    // and locks are counted under emulation as natively.
    const bool strict = ! runsUnderUserModeEmulation();

    const pid_t child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        if (strict && prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            _exit (2);

        work();
        syscall (SYS_exit, 0);
    }

    int status = 0;
    if (waitpid (child, &status, 0) != child)
        return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
#endif
}

void expectRealtimeSafe (const std::function<void()>& work)
{
    if (! DRELLIN_REALTIME_MONITOR)
        GTEST_SKIP() << "no allocation, lock or system-call monitor on this platform (checked on Linux)";

    {
        RealtimeMonitor monitor;
        work();
        EXPECT_EQ (monitor.allocations(), 0u);
        EXPECT_EQ (monitor.locks(), 0u);
    }

    EXPECT_TRUE (runsWithoutSystemCalls (work));
}
} // namespace testing_support
