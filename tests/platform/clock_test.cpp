// Platform clocks: frequency, monotonic counters, timer ticks, the timer
// thread's priority request.
#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Both counters are checked in nanoseconds, whereas the timer resolution is given in units of 100
// ns and has to be converted. Waits are held to exact lower bounds, but to a generous upper bound
// or none, because the scheduler may always delay a thread. The priority test lets a second thread
// fill a structure on the test's stack and reads it only once that thread has been waited for.
TEST(PlatformClock, FrequencyIsNanoseconds)
{
    EXPECT_EQ(platform::PerformanceFrequency(), 1000000000);
}

TEST(PlatformClock, CountersNeverGoBack)
{
    int64_t lastCounter = platform::PerformanceCounter();
    uint64_t lastStamp = platform::TimeStampCounter();
    for (int i = 0; i < 100000; ++i) {
        const int64_t c = platform::PerformanceCounter();
        const uint64_t t = platform::TimeStampCounter();
        // Two reads in a row may return the same value, so equality is accepted and only a step
        // back fails.
        ASSERT_GE(c, lastCounter) << "read " << i;
        ASSERT_GE(t, lastStamp) << "read " << i;
        lastCounter = c;
        lastStamp = t;
    }
}

TEST(PlatformClock, CountersAdvanceThroughASleep)
{
    const int64_t c0 = platform::PerformanceCounter();
    const uint64_t t0 = platform::TimeStampCounter();
    platform::SleepMs(20);
    const int64_t c1 = platform::PerformanceCounter();
    const uint64_t t1 = platform::TimeStampCounter();
    EXPECT_GE(c1 - c0, platform::PerformanceFrequency() / 50); // at least 20 ms
    EXPECT_GE(t1 - t0, 20000000u); // the time-stamp counter runs at the same nanoseconds
}

TEST(PlatformClock, TimerResolutionIsHalfAMillisecond)
{
    EXPECT_EQ(platform::SetFinestTimerResolution(), 5000u);
    EXPECT_EQ(platform::SetFinestTimerResolution(), 5000u) << "asking again grants the same period";
}

// Ticks fall on the period's grid: a run of n waits covers at least n - 1
// whole periods, and each wait ends on or after a tick.
TEST(PlatformClock, TimerTicksFollowThePeriod)
{
    // 5000 units of 100 ns make 500000 ns, or 0.5 ms.
    const int64_t periodNs = int64_t{platform::SetFinestTimerResolution()} * 100;
    const int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(platform::WaitForTimerTick()) << "tick " << i;
    }
    const int64_t elapsed = platform::PerformanceCounter() - start;
    // The first wait may start just before a tick and end almost at once, so only the other 99 are
    // sure to last a whole period: 99 times 0.5 ms is 49.5 ms.
    EXPECT_GE(elapsed, 99 * periodNs);
    EXPECT_LT(elapsed, int64_t{10} * 1000000000) << "100 ticks of 0.5 ms took more than 10 s";
}

TEST(PlatformClock, TimerThreadPriorityIsBestEffort)
{
    struct Result {
        bool raised = false;
        // Nice values run from -20 to 19, so a 99 still standing at the end shows that the thread
        // never stored its result.
        int nice = 99;
        long slack = -1;
    } result;
    auto body = [](void* out) -> uint32_t {
        Result* r = static_cast<Result*>(out);
        r->raised = platform::RaiseTimerThreadPriority();
        errno = 0;
        // On Linux the nice value belongs to the thread, and PRIO_PROCESS accepts a thread id. The
        // body must therefore ask from inside the new thread.
        r->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        r->slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        return 0;
    };
    // A new thread inherits its creator's nice value, so this reading serves as the expected value
    // for a refused request and also for the test's own thread at the end.
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    platform::THREAD* t = platform::CreateThread(body, &result);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(platform::WaitThread(t, 5000));
    platform::Release(t);
    // Raising the priority needs a privilege that the test may lack, so both outcomes pass as long
    // as the returned flag agrees with the nice value.
    if (result.raised)
        EXPECT_EQ(result.nice, -20);
    else
        EXPECT_EQ(result.nice, before) << "a refused request leaves the priority as it was";
    EXPECT_EQ(result.slack, 1) << "the timer slack is narrowed even without privileges";
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), before)
        << "only the calling thread is raised";
}

} // namespace
