// Precise waits: the busy-wait or slot decision, round-robin slots, waits that
// never end early and never hang (shared slots, no timer thread, many waiters).
#include "core/clock.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct WAITER_RELEASE {
    void operator()(PreciseWaiter* w) const { w->Release(); }
};
using WAITER = std::unique_ptr<PreciseWaiter, WAITER_RELEASE>;

// Nanoseconds between two performance-counter values.
int64_t ElapsedNs(int64_t from, int64_t to)
{
    return CounterToUnits(to - from, 1000000000);
}

int64_t LengthNs(float ms)
{
    return static_cast<int64_t>(static_cast<double>(ms) * 1e6);
}

// Generous: the machine may be loaded and the tests run under sanitizers.
constexpr int64_t kLateNs = int64_t{5} * 1000000000;

TEST(PreciseWaiter, BusyWaitOrSlot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float ms;
        uint32_t resolution;
        bool takesSlot;
        const char* what;
    } cases[] = {
        {0.0f, 5000, false, "0 ms"},
        {1.0f, 5000, false, "1.0 ms at 0.5 ms: 10000 is not above 10000"},
        {1.1f, 5000, true, "1.1 ms at 0.5 ms"},
        {0.4f, 2000, false, "0.4 ms at 0.2 ms: exactly two periods"},
        {0.5f, 2000, true, "0.5 ms at 0.2 ms"},
        {15.6f, 156250, false, "15.6 ms at 15.625 ms"},
        {-3.0f, 5000, false, "negative"},
        {nan, 5000, false, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreciseWaiter::TakesSlot(c.ms, c.resolution), c.takesSlot) << c.what;
}

TEST(PreciseWaiter, SlotsAreRoundRobin)
{
    WAITER w(PreciseWaiter::Create(false));
    ASSERT_TRUE(w);
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(w->NextSlot(), i % PreciseWaiter::kSlotCount) << "slot-taking wait " << i + 1;
}

TEST(PreciseWaiter, ThirtyThirdWaitUsesSlotZeroAgain)
{
    WAITER w(PreciseWaiter::Create(false));
    ASSERT_TRUE(w);
    for (int i = 0; i < 32; ++i)
        w->NextSlot();
    EXPECT_EQ(w->NextSlot(), 0);
}

// Short waits spin and leave the slots alone: the first slot wait after them
// still gets slot 0.
TEST(PreciseWaiter, BusyWaitsNeverTouchASlot)
{
    const uint32_t resolution = GetClockCalibration().timerResolution;
    const float twoPeriods = static_cast<float>(2.0 * resolution / 10000.0);
    WAITER w(PreciseWaiter::Create(true));
    ASSERT_TRUE(w);
    struct {
        float ms;
        int expectedSlot;
        const char* what;
    } cases[] = {
        {0.0f, -1, "0 ms"},
        {twoPeriods / 2, -1, "one period"},
        {twoPeriods, -1, "two periods"},
        {-1.0f, -1, "negative"},
        {twoPeriods + 0.2f, 0, "first slot wait"},
        {twoPeriods + 0.2f, 1, "second slot wait"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w->Wait(c.ms), c.expectedSlot) << c.what;
}

TEST(PreciseWaiter, NeverReturnsBeforeItsDeadline)
{
    const float lengths[] = {0.0f, 0.05f, 0.2f, 1.0f, 1.1f, 2.5f, 7.0f, 20.0f};
    for (float ms : lengths) {
        const int64_t start = platform::PerformanceCounter();
        PreciseWait(ms);
        const int64_t elapsed = ElapsedNs(start, platform::PerformanceCounter());
        EXPECT_GE(elapsed, LengthNs(ms)) << ms << " ms";
        EXPECT_LT(elapsed, LengthNs(ms) + kLateNs) << ms << " ms";
    }
}

TEST(PreciseWaiter, UnusableLengthsReturnAtOnce)
{
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -5.0f};
    for (float ms : cases) {
        const int64_t start = platform::PerformanceCounter();
        PreciseWait(ms);
        EXPECT_LT(ElapsedNs(start, platform::PerformanceCounter()), kLateNs) << ms;
    }
}

struct LONG_WAIT {
    PreciseWaiter* waiter = nullptr;
    float ms = 0;
    platform::EVENT starting{true};
    int slot = -2;
    int64_t elapsedNs = 0;
};

uint32_t RunLongWait(void* raw)
{
    LONG_WAIT* job = static_cast<LONG_WAIT*>(raw);
    job->starting.Set();
    const int64_t start = platform::PerformanceCounter();
    job->slot = job->waiter->Wait(job->ms);
    job->elapsedNs = ElapsedNs(start, platform::PerformanceCounter());
    return 0;
}

// Runs one wait of w on its own thread, so that a wait that hangs fails the
// test instead of blocking it. On a hang the job and the waiter are left to
// the thread (never freed under it).
bool WaitOnHelperThread(WAITER& w, float ms, int* slot, int64_t* elapsedNs)
{
    auto job = std::make_unique<LONG_WAIT>();
    job->waiter = w.get();
    job->ms = ms;
    platform::THREAD* t = platform::CreateThread(RunLongWait, job.get());
    if (!t)
        return false;
    const bool ended = platform::WaitThread(t, 20000);
    platform::Release(t);
    if (!ended) {
        job.release();
        w.release();
        return false;
    }
    *slot = job->slot;
    *elapsedNs = job->elapsedNs;
    return true;
}

// With no timer thread nobody signals the slot events: each wait still ends,
// on time, on its own bound.
TEST(PreciseWaiter, WaitWithoutTimerThreadStillEnds)
{
    WAITER w(PreciseWaiter::Create(false));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->HasTimerThread());
    for (float ms : {1.5f, 5.0f, 30.0f}) {
        int slot = -2;
        int64_t elapsed = 0;
        ASSERT_TRUE(WaitOnHelperThread(w, ms, &slot, &elapsed)) << ms << " ms hung";
        EXPECT_GE(slot, 0) << ms << " ms sleeps on a slot";
        EXPECT_GE(elapsed, LengthNs(ms)) << ms << " ms";
        EXPECT_LT(elapsed, LengthNs(ms) + kLateNs) << ms << " ms";
    }
}

// A timer thread that has ended (as after a failed timer wait) leaves waits
// that end on their own bounds.
TEST(PreciseWaiter, WaitAfterTimerThreadEndedStillEnds)
{
    WAITER w(PreciseWaiter::Create(true));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->StopTimerThread(5000));
    int slot = -2;
    int64_t elapsed = 0;
    ASSERT_TRUE(WaitOnHelperThread(w, 10.0f, &slot, &elapsed)) << "the wait hung";
    EXPECT_GE(slot, 0);
    EXPECT_GE(elapsed, LengthNs(10.0f));
    EXPECT_LT(elapsed, LengthNs(10.0f) + kLateNs);
}

// A long wait shares its slot with short ones that overwrite its deadline and
// reset its event (64 short waits in a row cover every slot twice): it must
// neither end early nor hang.
TEST(PreciseWaiter, WaitsSharingASlotNeitherHangNorEndEarly)
{
    WAITER w(PreciseWaiter::Create(true));
    ASSERT_TRUE(w);
    auto job = std::make_unique<LONG_WAIT>();
    job->waiter = w.get();
    job->ms = 200.0f;
    platform::THREAD* t = platform::CreateThread(RunLongWait, job.get());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(job->starting.Wait(5000));
    for (int i = 0; i < 64; ++i) {
        const int64_t start = platform::PerformanceCounter();
        w->Wait(1.2f);
        EXPECT_GE(ElapsedNs(start, platform::PerformanceCounter()), LengthNs(1.2f)) << "short wait " << i;
    }
    const bool ended = platform::WaitThread(t, 20000);
    platform::Release(t);
    if (!ended) {
        // The thread still uses both: leave them to it rather than free them under it.
        job.release();
        w.release();
        FAIL() << "the long wait hung";
    }
    EXPECT_GE(job->elapsedNs, LengthNs(200.0f));
}

struct CROWD_WAIT {
    float ms = 0;
    int64_t earliestMarginNs = std::numeric_limits<int64_t>::max(); // elapsed minus length, least over rounds
};

uint32_t RunCrowdWait(void* raw)
{
    CROWD_WAIT* job = static_cast<CROWD_WAIT*>(raw);
    for (int round = 0; round < 3; ++round) {
        const int64_t start = platform::PerformanceCounter();
        PreciseWait(job->ms);
        const int64_t margin = ElapsedNs(start, platform::PerformanceCounter()) - LengthNs(job->ms);
        if (margin < job->earliestMarginNs)
            job->earliestMarginNs = margin;
    }
    return 0;
}

// 40 threads wait at once on the process's 32 slots: several share a slot.
TEST(PreciseWaiter, FortyWaitersAllReturnOnTime)
{
    constexpr int kWaiters = 40;
    // Freed only once every thread has ended: a hung thread still writes its job.
    CROWD_WAIT* jobs = new CROWD_WAIT[kWaiters];
    std::vector<platform::THREAD*> threads(kWaiters, nullptr);
    for (int i = 0; i < kWaiters; ++i) {
        jobs[i].ms = 1.5f + static_cast<float>(i % 8) * 1.25f;
        threads[i] = platform::CreateThread(RunCrowdWait, &jobs[i]);
        EXPECT_NE(threads[i], nullptr) << "waiter " << i;
    }
    bool allEnded = true;
    for (int i = 0; i < kWaiters; ++i) {
        if (!threads[i])
            continue;
        const bool ended = platform::WaitThread(threads[i], 30000);
        EXPECT_TRUE(ended) << "waiter " << i << " hung";
        allEnded = allEnded && ended;
        platform::Release(threads[i]);
    }
    if (!allEnded)
        return;
    for (int i = 0; i < kWaiters; ++i)
        EXPECT_GE(jobs[i].earliestMarginNs, 0) << "waiter " << i << " (" << jobs[i].ms << " ms) returned early";
    delete[] jobs;
}

} // namespace
