// Benchmark of relation creation through CONCEPT::CreateRelation, the road
// every caller takes: n relations <s, l, t> over n / 10 concepts and 64
// links, so that each link gathers n / 64 relation ends and each concept
// about 20. The time per relation must not grow with n: a search through an
// end's relation array at every creation would make the whole quadratic.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include "bench_sizes.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kLinks = 64;

// One round: a fresh memory of the concepts (not timed), the relations made
// (timed, with the pages touched for the first time meanwhile), the memory
// torn down (not timed); timing is null for a round outside the
// measurement. The relations made.
int64_t CreateRound(benchmark::State* timing, int32_t relations, long long* faults)
{
    const int32_t concepts = relations / 10;
    if (timing)
        timing->PauseTiming();
    auto memory = std::make_unique<MEMORY>();
    std::vector<CONCEPT*> nodes(static_cast<size_t>(concepts));
    {
        MEMORY_LOCK lock(memory.get());
        for (int32_t i = 0; i < concepts; ++i)
            nodes[static_cast<size_t>(i)] = memory->CreateConcept(nullptr, nullptr, 0, 1.0f);
    }
    const long long faultsBefore = MinorPageFaults();
    if (timing)
        timing->ResumeTiming();
    int64_t created = 0;
    {
        MEMORY_LOCK lock(memory.get());
        for (int32_t k = 0; k < relations; ++k) {
            CONCEPT* s = nodes[static_cast<size_t>(kLinks + k % (concepts - kLinks))];
            CONCEPT* l = nodes[static_cast<size_t>((k / 7) % kLinks)];
            CONCEPT* t = nodes[static_cast<size_t>(kLinks + (k * 31 + 17) % (concepts - kLinks))];
            if (CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0x80))
                created += 1;
        }
    }
    if (timing)
        timing->PauseTiming();
    *faults += MinorPageFaults() - faultsBefore;
    memory.reset();
    if (timing)
        timing->ResumeTiming();
    return created;
}

// The process's heap and the memory's pools are first brought to the state
// a round of this size leaves them in, by one round outside the
// measurement: what ran before in the process (another size, another
// benchmark) no longer decides whether the measured rounds find their
// memory mapped already.
void BM_CreateRelations(benchmark::State& state)
{
    const int32_t relations = static_cast<int32_t>(state.range(0));
    long long warmFaults = 0;
    int64_t created = CreateRound(nullptr, relations, &warmFaults) - relations;
    long long faults = 0;
    for (auto _ : state)
        created += CreateRound(&state, relations, &faults);
    if (created != static_cast<int64_t>(relations) * state.iterations())
        state.SkipWithError("a relation was not created");
    state.counters["relations"] = static_cast<double>(relations);
    state.counters["per_relation"] = benchmark::Counter(static_cast<double>(relations),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    // Pages touched for the first time while the relations were made: each
    // costs about as much as a relation's own work.
    state.counters["faults_per_iteration"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CreateRelations)
    ->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {100000, 1000000}); })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
