// Benchmark of the object model: creating concepts and linking relation
// records between them, with the time and the peak memory per element.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Peak resident size of the process in bytes (VmHWM), 0 when unknown.
int64_t PeakResidentBytes()
{
    const double kb = PeakResidentKb();
    return kb < 0 ? 0 : static_cast<int64_t>(kb) * 1024;
}

void BM_CreateConceptsAndRelations(benchmark::State& state)
{
    const int32_t concepts = static_cast<int32_t>(state.range(0));
    const int32_t relations = static_cast<int32_t>(state.range(1));
    int64_t peakBefore = PeakResidentBytes();
    long long faults = 0;
    long long faultsBefore = MinorPageFaults();
    for (auto _ : state) {
        auto owned = std::make_unique<MEMORY>();
        MEMORY& memory = *owned;
        std::vector<CONCEPT*> nodes(static_cast<size_t>(concepts));
        for (int32_t i = 0; i < concepts; ++i) {
            nodes[static_cast<size_t>(i)] = memory.ConstructConcept();
            nodes[static_cast<size_t>(i)]->SetName("c%d", i);
        }
        for (int32_t k = 0; k < relations; ++k) {
            CONCEPT* s = nodes[static_cast<size_t>(k % concepts)];
            CONCEPT* l = nodes[static_cast<size_t>((k / 7) % 64)];
            CONCEPT* t = nodes[static_cast<size_t>((k * 31 + 17) % concepts)];
            RELATION* r = memory.ConstructRelation();
            r->data.Set(s, l, t, nullptr, 1.0f);
            CONCEPT::LinkRelationEnd(s, r, 0, 1);
            CONCEPT::LinkRelationEnd(l, r, 1, 1);
            CONCEPT::LinkRelationEnd(t, r, 2, 1);
        }
        benchmark::DoNotOptimize(memory.tables.count);
        state.PauseTiming(); // the teardown is not what is measured
        faults += MinorPageFaults() - faultsBefore;
        int64_t peak = PeakResidentBytes();
        state.counters["peak_bytes_per_element"] =
            static_cast<double>(peak - peakBefore) / static_cast<double>(concepts + relations);
        owned.reset();
        faultsBefore = MinorPageFaults();
        state.ResumeTiming();
    }
    // Seconds per created element (concept or relation).
    state.counters["time_per_element"] = benchmark::Counter(
        static_cast<double>(concepts + relations),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Pages touched for the first time while the elements were made.
    state.counters["faults_per_iteration"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// Ten relations a concept at both sizes: the time per element must not grow
// with the memory's size.
BENCHMARK(BM_CreateConceptsAndRelations)
    ->Args({10000, 100000})
    ->Args({100000, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
