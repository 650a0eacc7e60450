// Update step speed: one cycle (passes 1 and 3, then the pipeline) on a memory
// of 10,000 concepts in 100 classes, as the update thread runs it every
// 100 ms. The cycle's budget is 50 ms; a single pass call that overruns it
// shows here as a cycle far above that.
#include "memory/engine/update_step.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_UpdateCycleOnTenThousandConcepts(benchmark::State& state)
{
    MEMORY memory;
    memory.options |= kMemoryOptionConceptPasses;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_CONCEPT));
    std::vector<CONCEPT*> classes;
    auto make = [&](const std::string& name) {
        CONCEPT* c = CONCEPT::Create(&memory);
        c->SetName("%s", name.c_str());
        table->GetIdIndex()->Insert(c, &c->id, -1);
        return c;
    };
    for (int i = 0; i < 100; ++i)
        classes.push_back(make("class" + std::to_string(i)));
    for (int i = 0; i < 9900; ++i)
        CONCEPT::AddParent(make("member" + std::to_string(i)), classes[static_cast<size_t>(i % 100)], 1.0f, 0);
    for (auto _ : state)
        MemoryUpdateStep(&memory);
    state.counters["history_rows"] = memory.activity.rows.count;
}
BENCHMARK(BM_UpdateCycleOnTenThousandConcepts)->Unit(benchmark::kMillisecond);

} // namespace
