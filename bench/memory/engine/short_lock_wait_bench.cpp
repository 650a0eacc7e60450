// What a short read of the memory (the recorded lock owner, as the memory
// service's client reads it) costs while another thread holds the memory's
// lock for a second (a fifth in the CI's short pass): the reader's wake-ups
// over that span, read from /proc/self/task/<tid>/status (voluntary context
// switches: each sleep it ended), and the time from the release to the end
// of its read. A reader that sleeps until the release wakes a few times a
// second and still ends at once.
#include "memory/engine/service_lock_client.h"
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

struct SHORT_READER {
    MEMORY* memory = nullptr;
    std::atomic<uint32_t> tid{0};
    std::atomic<int64_t> endedAt{0};
};

uint32_t ShortReaderRun(void* argument)
{
    auto* reader = static_cast<SHORT_READER*>(argument);
    reader->tid.store(platform::CurrentThreadId());
    reader->memory->IsLockFree();
    reader->endedAt.store(platform::PerformanceCounter());
    return 0;
}

double ShortReaderSecondsSince(int64_t counter)
{
    return static_cast<double>(platform::PerformanceCounter() - counter) /
           static_cast<double>(platform::PerformanceFrequency());
}

void BM_ShortReadWaitingForAHeldLock(benchmark::State& state)
{
    const double heldSeconds = BenchSmokeRun() ? 0.2 : 1.0;
    double wakeUpsPerSecond = 0.0, endedAfterMs = 0.0;
    for (auto _ : state) {
        auto memory = std::make_unique<MEMORY>();
        SHORT_READER reader;
        reader.memory = memory.get();
        auto lock = std::make_unique<MEMORY_LOCK>(memory.get());
        platform::THREAD* thread = platform::CreateThread(ShortReaderRun, &reader);
        if (!thread) {
            state.SkipWithError("cannot start the reader");
            break;
        }
        platform::SleepMs(50); // the reader is waiting for the lock
        const int64_t start = platform::PerformanceCounter();
        const long long before = platform::ThreadWakeUps(reader.tid.load());
        platform::SleepMs(static_cast<uint32_t>(heldSeconds * 1000.0));
        const long long after = platform::ThreadWakeUps(reader.tid.load());
        const double held = ShortReaderSecondsSince(start);
        const int64_t released = platform::PerformanceCounter();
        lock.reset();
        const bool ended = platform::WaitThread(thread, 5000);
        platform::Release(thread);
        if (!ended)
            memory.release(); // still read by a reader that overran its wait
        if (!ended || before < 0 || after < 0) {
            state.SkipWithError("the reader could not be read, or did not end after the release");
            break;
        }
        state.SetIterationTime(held);
        wakeUpsPerSecond = static_cast<double>(after - before) / held;
        endedAfterMs = static_cast<double>(reader.endedAt.load() - released) * 1000.0 /
                       static_cast<double>(platform::PerformanceFrequency());
    }
    state.counters["wakeups_per_s"] = wakeUpsPerSecond;
    state.counters["ended_after_release_ms"] = endedAfterMs;
}
BENCHMARK(BM_ShortReadWaitingForAHeldLock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
