// Platform clocks on the Linux monotonic clock.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// 0.5 ms in 100 ns units; see SetFinestTimerResolution.
constexpr uint32_t kTimerPeriod100ns = 5000;
constexpr int64_t kTimerPeriodNs = int64_t{kTimerPeriod100ns} * 100;

int64_t MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * kNanosecondsPerSecond + ts.tv_nsec;
}

} // namespace

int64_t PerformanceCounter()
{
    return MonotonicNanoseconds();
}

int64_t PerformanceFrequency()
{
    return kNanosecondsPerSecond;
}

uint64_t TimeStampCounter()
{
    return static_cast<uint64_t>(MonotonicNanoseconds());
}

uint32_t SetFinestTimerResolution()
{
    return kTimerPeriod100ns;
}

bool WaitForTimerTick()
{
    int64_t next = (MonotonicNanoseconds() / kTimerPeriodNs + 1) * kTimerPeriodNs;
    timespec due{static_cast<time_t>(next / kNanosecondsPerSecond), static_cast<long>(next % kNanosecondsPerSecond)};
    // An absolute due time: a signal that interrupts the sleep only restarts it.
    int rc;
    while ((rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr)) == EINTR) {
    }
    return rc == 0;
}

bool RaiseTimerThreadPriority()
{
    // The default slack of 50 us would blur every tick; 1 ns asks for none.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // On Linux setpriority on a thread id changes that thread alone. Nice -20
    // rather than a real-time policy: a real-time thread that spins could
    // starve the waiters it is meant to wake on a machine with few cores.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -20) == 0;
}

} // namespace platform
