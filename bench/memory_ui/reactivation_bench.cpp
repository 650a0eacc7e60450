// Benchmark of the reactivation monitor's recording: one flush of 10,000
// deferred relation changes (every change asks for the hook) on 100 concepts
// of 10 relations each, without a viewer and with the viewer whose monitor
// records every change. Target: the recorded flush takes at most 1.5 times
// the flush without the monitor.
#include "../../tests/memory_ui/viewed_memory.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/reactivation_monitor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kConcepts = 100;
constexpr int32_t kRelationsPerConcept = 10;
constexpr int32_t kChanges = 10000;

struct FLUSH_FIXTURE : VIEWED_MEMORY {
    std::vector<COMPLETE_RELATION*> ends;

    explicit FLUSH_FIXTURE(bool monitored) : VIEWED_MEMORY(monitored)
    {
        CONCEPT* has = memory.CreateConcept(nullptr, "has", 0, 1.0f);
        for (int32_t c = 0; c < kConcepts; ++c) {
            CONCEPT* owner = memory.CreateConcept(nullptr, ("owner " + std::to_string(c)).c_str(), 0, 1.0f);
            for (int32_t r = 0; r < kRelationsPerConcept; ++r) {
                CONCEPT* target = memory.CreateConcept(nullptr, ("target " + std::to_string(r)).c_str(), 0, 1.0f);
                if (RELATION* relation = CONCEPT::CreateRelation(owner, has, target, nullptr, 1.0f, 0))
                    ends.push_back(relation->FindEndEntryOf(owner));
            }
        }
    }

    void Queue()
    {
        for (int32_t i = 0; i < kChanges; ++i) {
            memory.changeContext[0] = i / 100; // a wave of 100 changes
            memory.changeContext[1] = i % 100;
            memory.QueueRelationChange(RELATION_CHANGE_t(ends[static_cast<size_t>(i * 7) % ends.size()], 1, 0,
                                                         20, -1, -1));
        }
    }
};

void FlushChanges(benchmark::State& state, bool monitored)
{
    FLUSH_FIXTURE fixture(monitored);
    for (auto _ : state) {
        state.PauseTiming();
        if (monitored)
            fixture.viewer->reactivationMonitor->live.Reset(); // storage kept: the steady state
        fixture.Queue();
        state.ResumeTiming();
        fixture.memory.FlushDeferredChanges(0, -1, 1);
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_FlushDeferredChanges(benchmark::State& state)
{
    FlushChanges(state, false);
}
BENCHMARK(BM_FlushDeferredChanges)->Unit(benchmark::kMillisecond);

void BM_FlushDeferredChangesRecorded(benchmark::State& state)
{
    FlushChanges(state, true);
}
BENCHMARK(BM_FlushDeferredChangesRecorded)->Unit(benchmark::kMillisecond);

} // namespace
