// Repair pass speed: the start-up road (MemoryFix::RunAll without the full
// flag) on the authored base dump of the well-known concepts, as every
// program start runs it on the dump that holds them, and on a
// memory of 20,000 concepts and 100,000 relations once its relations have
// their concepts (the road then only walks: the cost of each later start).
#include "memory/engine/memory_load_save.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The trace lines are not what is measured.
void QuietSink(const char*) {}

// The live elements of a type in the memory.
int64_t LiveCount(MEMORY& memory, STATIC_TYPE type)
{
    int64_t live = 0;
    if (TYPE_TABLE* table = memory.GetTableFor(StaticType(type)))
        for (int32_t i = 0; i < table->elements.count; ++i)
            live += table->elements[i] && !IsDestroyedElement(table->elements[i]);
    return live;
}

// The input is the authored dump of the well-known concepts as the source
// tree holds it, not the dump the build generates from it and the lexicon
// (which changes with every word added): the figure moves only with the code
// or with that file. concepts and relations say what the road walked.
void BM_StartUpRoadOnBaseDump(benchmark::State& state)
{
    const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/memory/base_dump.json";
    platform::SetDebugOutputSink(QuietSink);
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    if (MemoryLoadFrom(&memory, path.c_str()) != 1) {
        platform::SetDebugOutputSink(nullptr);
        state.SkipWithError("the authored base dump was not loaded");
        return;
    }
    for (auto _ : state)
        MemoryFix::RunAll(&memory, 0);
    state.counters["concepts"] = static_cast<double>(LiveCount(memory, ST_CONCEPT));
    state.counters["relations"] = static_cast<double>(LiveCount(memory, ST_RELATION));
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_StartUpRoadOnBaseDump)->Unit(benchmark::kMicrosecond);

void BM_StartUpRoadLargeMemory(benchmark::State& state)
{
    constexpr int32_t kConcepts = 20000;
    constexpr int32_t kRelations = 100000;
    constexpr int32_t kLinks = 50;
    platform::SetDebugOutputSink(QuietSink);
    auto memory = std::make_unique<MEMORY>();
    MEMORY_LOCK lock(memory.get());
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    std::unique_ptr<CONCEPT*[]> nodes(new CONCEPT*[kConcepts]);
    for (int32_t i = 0; i < kConcepts; ++i) {
        CONCEPT* c = CONCEPT::Create(memory.get());
        concepts->GetIdIndex()->Insert(c, &c->id, -1);
        c->SetName("concept_%d", i);
        nodes[i] = c;
    }
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
    for (int32_t i = 0; i < kRelations; ++i) {
        CONCEPT* s = nodes[kLinks + next() % (kConcepts - kLinks)];
        CONCEPT* l = nodes[next() % kLinks];
        CONCEPT* t = nodes[kLinks + next() % (kConcepts - kLinks)];
        if (RELATION* r = memory->NewRelation(RELATION_DATA_t(s, l, t, nullptr, 1.0f, 0), 0x80))
            relations->GetIdIndex()->Insert(r, &r->id, -1);
    }
    // The first run gives the relations their concepts.
    MemoryFix::RunAll(memory.get(), 0);
    for (auto _ : state)
        MemoryFix::RunAll(memory.get(), 0);
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_StartUpRoadLargeMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
