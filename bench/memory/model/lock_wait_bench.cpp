// What a running memory's update thread costs while another thread holds the
// memory's lock (a window that keeps it through a long frame, a loader): the
// update thread starts while the lock is held, the lock stays held for a
// second (a fifth in the CI's short pass), and the thread's wake-ups over
// that span are read from /proc/self/task/<tid>/status (voluntary context
// switches: each sleep it ended). Then the lock is released and the time to
// the update thread's next cycle is taken: a thread that sleeps long must
// still take the lock at once. Argument: the memory's update period in ms
// (the wait for the lock is bounded by it).
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include "bench_sizes.h"

#include "platform/clock.h"
#include "platform/thread.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::atomic<int64_t> gLockWaitCycleCounter{0};

void CountLockWaitCycle(MEMORY*)
{
    gLockWaitCycleCounter.store(platform::PerformanceCounter());
}

double SecondsSince(int64_t counter)
{
    return static_cast<double>(platform::PerformanceCounter() - counter) /
           static_cast<double>(platform::PerformanceFrequency());
}

void BM_UpdateThreadWaitingForAHeldLock(benchmark::State& state)
{
    const uint32_t periodMs = static_cast<uint32_t>(state.range(0));
    const double heldSeconds = BenchSmokeRun() ? 0.2 : 1.0;
    double wakeUpsPerSecond = 0.0, takenAfterMs = 0.0;
    for (auto _ : state) {
        auto memory = std::make_unique<MEMORY>();
        memory->updateBudgets.periodMs = periodMs;
        memory->updateHook = CountLockWaitCycle;
        gLockWaitCycleCounter.store(0);
        THREAD_RECORD_t record;
        auto lock = std::make_unique<MEMORY_LOCK>(memory.get());
        if (StartMemoryUpdateThread(memory.get(), "LockWait", &record) != 1) {
            state.SkipWithError("cannot start the update thread");
            break;
        }
        platform::SleepMs(50); // the thread is waiting for the lock
        const int64_t start = platform::PerformanceCounter();
        const long long before = platform::ThreadWakeUps(record.threadId);
        platform::SleepMs(static_cast<uint32_t>(heldSeconds * 1000.0));
        const long long after = platform::ThreadWakeUps(record.threadId);
        const double held = SecondsSince(start);
        // Read before the release: the waiting thread may run its cycle
        // before this thread runs again.
        const int64_t released = platform::PerformanceCounter();
        lock.reset();
        while (gLockWaitCycleCounter.load() == 0 && SecondsSince(released) < 5.0)
            platform::SleepMs(1);
        const int64_t cycle = gLockWaitCycleCounter.load();
        StopMemoryUpdateThread(memory.get(), &record, 5000);
        if (before < 0 || after < 0 || cycle == 0) {
            state.SkipWithError("the update thread could not be read, or took no lock after the release");
            break;
        }
        state.SetIterationTime(held);
        wakeUpsPerSecond = static_cast<double>(after - before) / held;
        takenAfterMs = static_cast<double>(cycle - released) * 1000.0 /
                       static_cast<double>(platform::PerformanceFrequency());
    }
    state.counters["wakeups_per_s"] = wakeUpsPerSecond;
    state.counters["taken_after_release_ms"] = takenAfterMs;
}
BENCHMARK(BM_UpdateThreadWaitingForAHeldLock)
    ->Apply([](benchmark::internal::Benchmark* bench) { BenchSizes(bench, {100, 1000}); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
