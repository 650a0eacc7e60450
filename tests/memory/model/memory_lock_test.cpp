// Tests of the memory lock (re-entrancy, owner records, no-lock flag), the
// update thread (cycle timing, stop flag, behaviour while another thread
// holds the lock) and the time-budget queries.
#include "core/clock.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"

#include "platform/clock.h"
#include "platform/thread.h"

#include "lock_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>

namespace {

uint32_t TakeLockOnce(void* argument)
{
    MEMORY_LOCK lock(static_cast<MEMORY*>(argument));
    return lock.Held() ? 1 : 0;
}

int64_t NowUs()
{
    return CounterToUnits(platform::PerformanceCounter(), 1000000);
}

TEST(MemoryLock, ReentrantAndRecordedOnce)
{
    MEMORY memory;
    {
        MEMORY_LOCK outer(&memory);
        {
            MEMORY_LOCK inner(&memory);
            EXPECT_TRUE(inner.Held());
            EXPECT_EQ(RunOnThread(TryRawLock, &memory), 0u) << "held twice: another thread must not get it";
        }
        EXPECT_EQ(RunOnThread(TryRawLock, &memory), 0u) << "one guard left: still held";
    }
    EXPECT_EQ(RunOnThread(TryRawLock, &memory), 1u) << "both guards left: the lock is free";
    ASSERT_EQ(memory.lockOwners.count, 1);
    EXPECT_EQ(memory.lockOwners[0].threadId, platform::CurrentThreadId());
    EXPECT_NE(memory.lockOwners[0].handle, nullptr);
}

TEST(MemoryLock, TenThreadsLeaveTenOwnersInOrderOfFirstLock)
{
    MEMORY memory;
    // The constructing thread took the lock first (to register the owner access's type).
    ASSERT_EQ(memory.lockOwners.count, 1);
    EXPECT_EQ(memory.lockOwners[0].threadId, platform::CurrentThreadId());
    // Growth (capacity x 3 + 3) / 2: 1, 3, 6, 10, 16.
    const int32_t expectedCapacity[] = {3, 3, 6, 6, 6, 10, 10, 10, 10, 16};
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(RunOnThread(TakeLockOnce, &memory), 1u) << "thread " << i;
        EXPECT_EQ(memory.lockOwners.count, i + 2) << "thread " << i;
        EXPECT_EQ(memory.lockOwners.capacity, expectedCapacity[i]) << "thread " << i;
    }
    std::set<uint32_t> ids;
    for (const THREAD_RECORD_t& owner : memory.lockOwners) {
        EXPECT_NE(owner.threadId, kThreadIdNotFilled);
        // The entry holds its own reference: the handle stays valid after the
        // thread ended and its own record was freed.
        ASSERT_NE(owner.handle, nullptr);
        EXPECT_EQ(platform::ThreadId(owner.handle), owner.threadId);
        ids.insert(owner.threadId);
    }
    EXPECT_EQ(ids.size(), 11u);
    // A thread met before is not recorded again.
    { MEMORY_LOCK again(&memory); }
    { MEMORY_LOCK again(&memory); }
    EXPECT_EQ(memory.lockOwners.count, 11);
}

TEST(MemoryLock, NoLockFlagNeitherBlocksNorRecords)
{
    MEMORY memory;
    const int32_t before = memory.lockOwners.count;
    memory.internalFlags |= kMemoryNoLock;
    memory.cs.Enter(); // held here, unrecorded: a locking guard elsewhere would block
    EXPECT_EQ(RunOnThread(TakeLockOnce, &memory), 0u) << "the guard must return at once, holding nothing";
    memory.cs.Leave();
    EXPECT_EQ(memory.lockOwners.count, before);
}

// Update-hook probe: cycle start times and a chosen amount of work.
struct UPDATE_PROBE {
    static constexpr int kMax = 64;
    std::atomic<int> cycles{0};
    int64_t startUs[kMax] = {};
    int64_t endUs[kMax] = {};
    uint32_t workMs = 0;
};
UPDATE_PROBE* gProbe = nullptr;

void ProbeHook(MEMORY*)
{
    int i = gProbe->cycles.load();
    if (i < UPDATE_PROBE::kMax)
        gProbe->startUs[i] = NowUs();
    if (gProbe->workMs)
        platform::SleepMs(gProbe->workMs);
    if (i < UPDATE_PROBE::kMax)
        gProbe->endUs[i] = NowUs();
    gProbe->cycles.store(i + 1);
}

bool WaitForCycles(const UPDATE_PROBE& probe, int n, uint32_t boundMs)
{
    const int64_t deadline = NowUs() + int64_t(boundMs) * 1000;
    while (probe.cycles.load() < n) {
        if (NowUs() > deadline)
            return false;
        platform::SleepMs(1);
    }
    return true;
}

TEST(MemoryUpdateThread, CycleSleepsRestOfPeriodButAtLeastMinimumPause)
{
    // Lower bounds only: a loaded machine may stretch any gap.
    struct {
        uint32_t periodMs;
        uint32_t workMs;
    } cases[] = {
        {60, 20}, // finished early: sleeps to the end of the period
        {60, 55}, // short of the period: still the 10 ms minimum pause
        {30, 0},  // idle cycle
        {20, 15}, // minimum pause wins
    };
    constexpr int64_t kMinPauseMs = 10;
    constexpr int64_t kScheduleSlackMs = 10;
    for (const auto& c : cases) {
        MEMORY memory;
        UPDATE_PROBE probe;
        probe.workMs = c.workMs;
        gProbe = &probe;
        memory.updateBudgets.periodMs = c.periodMs;
        memory.updateHook = ProbeHook;
        THREAD_RECORD_t record;
        ASSERT_EQ(StartMemoryUpdateThread(&memory, "Test", &record), 1);
        EXPECT_TRUE(WaitForCycles(probe, 4, 10000)) << "period " << c.periodMs << " work " << c.workMs;
        ASSERT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
        // The hook runs after the cycle took the lock, which can take a
        // while on a loaded machine: the hook's start times lag the cycle's
        // by varying amounts. So each pause is measured from the end of the
        // hook's work, and the period over the whole run.
        const int n = std::min(probe.cycles.load(), int(UPDATE_PROBE::kMax));
        bool overrun = false;
        for (int i = 1; i < n; ++i) {
            // A loaded machine can stretch the work past the period: that
            // cycle is an overrun, and the next one starts without a sleep.
            const int64_t workUs = probe.endUs[i - 1] - probe.startUs[i - 1];
            if (workUs >= int64_t(c.periodMs) * 1000) {
                overrun = true;
                continue;
            }
            // The cycle also counts the time before the hook ran: work that
            // ends close to the period may be an overrun for the cycle, with
            // no pause after it. Well inside the period, the pause is sure.
            // 1 ms slack: the time left is truncated to whole milliseconds.
            if (workUs + kScheduleSlackMs * 1000 < int64_t(c.periodMs) * 1000) {
                EXPECT_GE(probe.startUs[i] - probe.endUs[i - 1], (kMinPauseMs - 1) * 1000)
                    << "period " << c.periodMs << " work " << c.workMs << " cycle " << i;
            }
        }
        if (!overrun && n > 2) {
            // Every cycle lasts at least the period. The first cycle records
            // its thread as a lock owner before the hook runs, so the total
            // is taken from the second cycle on; only that cycle's delay
            // before its hook can shorten it (10 ms of slack: sleeping only
            // the minimum pause would fall short by far more).
            EXPECT_GE(probe.startUs[n - 1] - probe.startUs[1], int64_t(n - 2) * c.periodMs * 1000 - 10000)
                << "period " << c.periodMs << " work " << c.workMs;
        }
        gProbe = nullptr;
    }
}

TEST(MemoryUpdateThread, NamedAndRecordedAsOwnerAtFirstCycle)
{
    MEMORY memory;
    UPDATE_PROBE probe;
    gProbe = &probe;
    memory.updateHook = ProbeHook;
    THREAD_RECORD_t record;
    ASSERT_EQ(StartMemoryUpdateThread(&memory, "Brevanta", &record), 1);
    EXPECT_STREQ(memory.updateThreadName, "Brevanta - Memory Update");
    const uint32_t id = record.threadId;
    ASSERT_TRUE(WaitForCycles(probe, 1, 5000));
    ASSERT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
    ASSERT_EQ(memory.lockOwners.count, 2) << "the constructing thread, then the update thread";
    EXPECT_EQ(memory.lockOwners[1].threadId, id);
    gProbe = nullptr;
}

TEST(MemoryUpdateThread, StopFlagEndsWithResultOne)
{
    MEMORY memory;
    memory.updateBudgets.periodMs = 50;
    THREAD_RECORD_t record;
    ASSERT_EQ(StartMemoryUpdateThread(&memory, "Stop", &record), 1);
    platform::Retain(record.handle); // keep one to read the exit code
    platform::THREAD* handle = record.handle;
    platform::SleepMs(20);
    EXPECT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
    EXPECT_EQ(platform::ThreadExitCode(handle), 1u);
    EXPECT_EQ(record.handle, nullptr);
    platform::Release(handle);
}

// While another thread holds the memory lock the update thread waits for it
// (no cycle runs); cycles resume once the lock is released.
TEST(MemoryUpdateThread, WaitsWhileLockHeldElsewhereThenResumes)
{
    MEMORY memory;
    UPDATE_PROBE probe;
    gProbe = &probe;
    memory.updateBudgets.periodMs = 20;
    memory.updateHook = ProbeHook;
    THREAD_RECORD_t record;
    {
        MEMORY_LOCK held(&memory);
        ASSERT_EQ(StartMemoryUpdateThread(&memory, "Held", &record), 1);
        platform::SleepMs(150);
        EXPECT_EQ(probe.cycles.load(), 0) << "no cycle may run while the lock is held elsewhere";
    }
    EXPECT_TRUE(WaitForCycles(probe, 2, 5000)) << "cycles resume after release";
    ASSERT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
    gProbe = nullptr;
}

TEST(MemoryUpdateThread, StopWhileLockHeldElsewhereEndsWithinBound)
{
    MEMORY memory;
    UPDATE_PROBE probe;
    gProbe = &probe;
    memory.updateHook = ProbeHook;
    MEMORY_LOCK held(&memory);
    THREAD_RECORD_t record;
    ASSERT_EQ(StartMemoryUpdateThread(&memory, "HeldStop", &record), 1);
    platform::SleepMs(50);
    EXPECT_EQ(StopMemoryUpdateThread(&memory, &record, 2000), 1) << "the update thread must not wait forever for the lock";
    EXPECT_EQ(probe.cycles.load(), 0);
    gProbe = nullptr;
}

// A running memory's update thread that waits for a lock another thread holds
// sleeps until the release (or its step, which bounds how late a stop is
// seen): over a second held it wakes a few times, not every few
// milliseconds; and the release itself ends its wait, long before the
// memory's period (the wait's bound) would.
TEST(MemoryUpdateThread, WaitForAHeldLockSleepsUntilTheRelease)
{
    constexpr uint32_t kLongPeriodMs = 60000;
    constexpr uint32_t kHeldMs = 1000;
    constexpr long long kFewWakeUps = 20;
    constexpr int64_t kTakenWithinUs = 2000000;
    MEMORY memory;
    UPDATE_PROBE probe;
    gProbe = &probe;
    memory.updateBudgets.periodMs = kLongPeriodMs;
    memory.updateHook = ProbeHook;
    THREAD_RECORD_t record;
    long long before = -1, after = -1;
    int64_t releasedUs = 0;
    {
        MEMORY_LOCK held(&memory);
        ASSERT_EQ(StartMemoryUpdateThread(&memory, "HeldLong", &record), 1);
        platform::SleepMs(50); // the thread is waiting for the lock
        before = platform::ThreadWakeUps(record.threadId);
        platform::SleepMs(kHeldMs);
        after = platform::ThreadWakeUps(record.threadId);
        EXPECT_EQ(probe.cycles.load(), 0) << "no cycle may run while the lock is held elsewhere";
        releasedUs = NowUs();
    }
    ASSERT_TRUE(WaitForCycles(probe, 1, kLongPeriodMs / 2)) << "the lock was never taken after its release";
    EXPECT_LT(probe.startUs[0] - releasedUs, kTakenWithinUs) << "the release did not end the wait";
    ASSERT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
    ASSERT_GE(before, 0) << "the update thread's switches cannot be read";
    ASSERT_GE(after, before);
    EXPECT_LT(after - before, kFewWakeUps) << "the waiting thread woke " << (after - before) << " times in "
                                           << kHeldMs << " ms";
    gProbe = nullptr;
}

// A paused memory's update step does nothing, so its update thread leaves the
// lock alone (a window may hold it for its whole life), also when the pause
// comes while the thread already waits for the lock; once the memory runs
// again the thread takes the lock at its next cycle.
TEST(MemoryUpdateThread, PausedMemoryLeavesTheLockAloneUntilRunningAgain)
{
    MEMORY memory;
    memory.updateBudgets.periodMs = 10;
    MEMORY_INTERFACE* control = &memory;
    auto owners = [&memory] {
        MEMORY_LOCK lock(&memory);
        return memory.lockOwners.count;
    };
    const int32_t ownersBefore = owners();
    THREAD_RECORD_t record;
    {
        MEMORY_LOCK held(&memory); // the thread starts to wait for it
        ASSERT_EQ(StartMemoryUpdateThread(&memory, "Paused", &record), 1);
        platform::SleepMs(20);
        control->SetPaused(1);
        platform::SleepMs(30); // the waiting thread sees the pause
    }
    platform::SleepMs(100); // about ten cycles
    EXPECT_EQ(owners(), ownersBefore) << "the paused memory's update thread took the lock";
    control->SetPaused(0);
    const int64_t limit = NowUs() + int64_t(kJoinMs) * 1000;
    while (owners() == ownersBefore && NowUs() < limit)
        platform::SleepMs(2);
    EXPECT_EQ(owners(), ownersBefore + 1) << "the running memory's update thread never took the lock";
    ASSERT_EQ(StopMemoryUpdateThread(&memory, &record, kJoinMs), 1);
}

// Between two cycles the update thread sleeps, but a stop, a pause or a
// resume ends that sleep: with a period far longer than the bounds below,
// the thread ends, or takes the lock of a resumed memory, only because it
// was woken. A paused memory's thread sleeps without a period at all.
TEST(MemoryUpdateThread, StopOrResumeEndsTheSleepBetweenCycles)
{
    constexpr uint32_t kLongPeriodMs = 60000;
    constexpr uint32_t kWokenBoundMs = 4000;
    struct {
        const char* name;
        bool paused;  // paused before the thread starts (no hook: the plain step)
        bool resume;  // resumed, then stopped; else only stopped
    } cases[] = {
        {"running, stopped", false, false},
        {"paused, stopped", true, false},
        {"paused, resumed", true, true},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        memory.updateBudgets.periodMs = kLongPeriodMs;
        MEMORY_INTERFACE* control = &memory;
        UPDATE_PROBE probe;
        gProbe = &probe;
        if (!c.paused)
            memory.updateHook = ProbeHook;
        control->SetPaused(c.paused ? 1 : 0);
        auto owners = [&memory] {
            MEMORY_LOCK lock(&memory);
            return memory.lockOwners.count;
        };
        const int32_t ownersBefore = owners();
        THREAD_RECORD_t record;
        ASSERT_EQ(StartMemoryUpdateThread(&memory, "Woken", &record), 1) << c.name;
        if (!c.paused) {
            ASSERT_TRUE(WaitForCycles(probe, 1, 10000)) << c.name;
        }
        platform::SleepMs(100); // the thread is asleep
        EXPECT_EQ(owners(), c.paused ? ownersBefore : ownersBefore + 1) << c.name;
        if (c.resume) {
            control->SetPaused(0);
            const int64_t limit = NowUs() + int64_t(kWokenBoundMs) * 1000;
            while (owners() == ownersBefore && NowUs() < limit)
                platform::SleepMs(2);
            EXPECT_EQ(owners(), ownersBefore + 1) << c.name << ": the resumed memory's thread slept on";
        }
        EXPECT_EQ(StopMemoryUpdateThread(&memory, &record, kWokenBoundMs), 1) << c.name << ": the thread slept on";
        EXPECT_LE(probe.cycles.load(), 1) << c.name << ": a cycle ran before its period";
        gProbe = nullptr;
    }
}

TEST(TimeBudget, ExpiredAndUsedRatio)
{
    const int64_t freq = platform::PerformanceFrequency();
    struct {
        const char* name;
        int64_t budgetUs;
        int64_t startedAgoUs;
        bool expired;
        double ratioMin, ratioMax;
    } cases[] = {
        {"fresh one-second budget", 1000000, 0, false, 0.0, 0.5},
        {"half spent", 2000000, 1000000, false, 0.5, 0.9},
        {"overrun", 1000, 2000000, true, 1.0, 1e9},
        {"empty budget", 0, 0, true, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        TIME_BUDGET budget;
        TimeBudgetStart(&budget, c.budgetUs);
        budget.start -= c.startedAgoUs * freq / 1000000;
        EXPECT_EQ(TimeBudgetIsExpired(&budget), c.expired) << c.name;
        const double ratio = TimeBudgetGetUsedRatio(&budget);
        EXPECT_GE(ratio, c.ratioMin) << c.name;
        EXPECT_LE(ratio, c.ratioMax) << c.name;
        EXPECT_LE(budget.remaining, c.budgetUs - c.startedAgoUs) << c.name << ": remaining stored";
    }
}

} // namespace
