// Update step speed: one cycle (passes 1 and 3, then the pipeline) on a memory
// of 10,000 concepts in 100 classes, as the update thread runs it every
// 100 ms, and the duplicates pass on one concept with 10,000 children. The
// cycle's budget is 50 ms; a single pass call that overruns it shows here as
// a time far above that.
#include "core/clock.h"
#include "memory/engine/update_step.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A memory with its inheritance link (found by name) and registered concepts.
struct BENCH_MEMORY {
    MEMORY memory;
    BENCH_MEMORY()
    {
        memory.options |= kMemoryOptionConceptPasses;
        Make("inheriteAction")->conceptFlags |= kConceptInheritanceLink;
    }
    CONCEPT* Make(const std::string& name)
    {
        CONCEPT* c = CONCEPT::Create(&memory);
        c->SetName("%s", name.c_str());
        memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
        return c;
    }
};

void BM_UpdateCycleOnTenThousandConcepts(benchmark::State& state)
{
    BENCH_MEMORY m;
    std::vector<CONCEPT*> classes;
    for (int i = 0; i < 100; ++i)
        classes.push_back(m.Make("class" + std::to_string(i)));
    for (int i = 0; i < 9900; ++i)
        CONCEPT::AddParent(m.Make("member" + std::to_string(i)), classes[static_cast<size_t>(i % 100)], 1.0f, 0);
    for (auto _ : state)
        MemoryUpdateStep(&m.memory);
    state.counters["history_rows"] = m.memory.activity.rows.count;
    state.counters["class_relations"] = classes[0]->RelationEndCount();
}
BENCHMARK(BM_UpdateCycleOnTenThousandConcepts)->Unit(benchmark::kMillisecond);

// One root with 10,000 children: the duplicates pass on the root walks its
// 10,000 relation ends and their overrides, under the update deadline a
// concept pass gets in the program (1 ms): it must stop there rather than
// hold the memory lock until it is through. children_looked_at is how many
// of the root's relations one pass read before its deadline (or its end),
// per_child the time of one; completed the share of passes that went
// through them all.
void BM_DuplicatesPassOnARootOfTenThousandChildren(benchmark::State& state)
{
    BENCH_MEMORY m;
    CONCEPT* root = m.Make("root");
    for (int i = 0; i < 10000; ++i)
        CONCEPT::AddParent(m.Make("child" + std::to_string(i)), root, 1.0f, 0);
    const int64_t oneMs = TimerFrequency() / 1000;
    int64_t lookedAt = 0;
    int64_t completed = 0;
    for (auto _ : state) {
        m.memory.updateDeadline = UpdateCounterNow() + oneMs;
        int32_t looked = 0;
        completed += CONCEPT::RemoveDuplicateRelations(root, 1, &looked);
        lookedAt += looked;
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["children_looked_at"] = static_cast<double>(lookedAt) / passes;
    state.counters["per_child"] = benchmark::Counter(static_cast<double>(lookedAt) / passes,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.counters["completed"] = static_cast<double>(completed) / passes;
    state.counters["root_relations"] = root->RelationEndCount();
}
BENCHMARK(BM_DuplicatesPassOnARootOfTenThousandChildren)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
