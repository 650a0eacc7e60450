// The named lock's cost on its hot paths: a take and release by a thread
// that does not hold it yet (the memory lock of every short operation) and a
// nested take and release by its holder, both uncontended; then two threads
// taking turns at it.
#include "core/named_cs.h"

#include <benchmark/benchmark.h>

namespace {

NAMED_CS g_benchCs{"bench CS"};

void BM_NamedCsEnterLeave(benchmark::State& state)
{
    NAMED_CS cs("bench");
    for (auto _ : state) {
        cs.Enter();
        benchmark::ClobberMemory();
        cs.Leave();
    }
}
BENCHMARK(BM_NamedCsEnterLeave);

void BM_NamedCsReenter(benchmark::State& state)
{
    NAMED_CS cs("bench");
    cs.Enter();
    for (auto _ : state) {
        cs.Enter();
        benchmark::ClobberMemory();
        cs.Leave();
    }
    cs.Leave();
}
BENCHMARK(BM_NamedCsReenter);

// Each of two threads takes the shared lock, works a little under it and
// lets go: the time per take includes the hand-over between the threads.
void BM_NamedCsTwoThreads(benchmark::State& state)
{
    for (auto _ : state) {
        CS_GUARD guard(g_benchCs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NamedCsTwoThreads)->Threads(2)->UseRealTime();

} // namespace
