// The memory's two processing loops on the built base dump (lexicon read):
// 10,000 ordinary relations created at once (new persons as subjects and
// targets, new kinds of Action as links) go through the post-creation loop
// and the behaviour loop in update steps of the memory's budget (50 ms).
// The counters give the relations per second of loop time (goal: 10,000 or
// more) and the longest update step against its budget: a step may overrun
// its budget by one element at most. Each run starts from a fresh memory.
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRelations = 10000;
constexpr int32_t kConcepts = 400;

void QuietSink(const char*) {}

double NowSeconds()
{
    return static_cast<double>(platform::PerformanceCounter()) / static_cast<double>(platform::PerformanceFrequency());
}

// Ordinary actions: new kinds of "Action", whose model is the dump's
// <Actor, Action, Target>.
std::vector<CONCEPT*> OrdinaryActions(MEMORY* memory, int32_t count)
{
    std::vector<CONCEPT*> out;
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    for (int32_t i = 0; action && i < count; ++i) {
        const std::string name = "benchAction" + std::to_string(i);
        CONCEPT* c = memory->CreateConcept(action, name.c_str(), 0, 1.0f);
        if (c && CONCEPT::GetDefiningRelation(c))
            out.push_back(c);
    }
    return out;
}

// The base dump in a fresh memory, relations queued on its pipeline; null
// (the benchmark skipped) when the dump cannot be read.
std::unique_ptr<MEMORY> LoadBaseMemory(benchmark::State& state)
{
    InstallLexiconHooks();
    auto memory = std::make_unique<MEMORY>();
    MEMORY_LOCK lock(memory.get());
    if (MemoryLoadFrom(memory.get(), BREVANTA_BASE_DUMP) != 1) {
        state.SkipWithError("base dump not loaded");
        return nullptr;
    }
    memory->options |= kMemoryOptionPipeline;
    return memory;
}

void BM_LoopsOnTenThousandRelations(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietSink);
    double loopSeconds = 0.0;
    double longestStepMs = 0.0;
    int32_t budgetMs = 0;
    int64_t steps = 0;
    int64_t processed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MEMORY> memory = LoadBaseMemory(state);
        if (!memory)
            break;
        MEMORY_LOCK lock(memory.get());
        CONCEPT* person = memory->FindConceptByName("person");
        const std::vector<CONCEPT*> links = OrdinaryActions(memory.get(), 24);
        if (!person || links.empty()) {
            state.SkipWithError("no person or no Action model in the dump");
            break;
        }
        std::vector<CONCEPT*> nodes;
        for (int32_t i = 0; i < kConcepts; ++i) {
            const std::string name = "bench" + std::to_string(i);
            nodes.push_back(memory->CreateConcept(person, name.c_str(), 0, 1.0f));
        }
        // What the set-up queued goes through the loops first.
        while (memory->pipeline.Run(1000000) != 0) {
        }
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int32_t i = 0; i < kRelations; ++i) {
            CONCEPT* s = nodes[next() % nodes.size()];
            CONCEPT* l = links[next() % links.size()];
            CONCEPT* t = nodes[next() % nodes.size()];
            RELATION_DATA_t record(s, l, t, nullptr, 1.0f, 0);
            benchmark::DoNotOptimize(record.CreateRelation(0, 1.0f));
        }
        const int32_t queued = memory->postCreationLoop->workList.count;
        budgetMs = memory->updateBudgets.updateBudgetMs;
        state.ResumeTiming();
        const double start = NowSeconds();
        for (;;) {
            const double stepStart = NowSeconds();
            const int32_t more = memory->pipeline.Run(budgetMs);
            longestStepMs = std::max(longestStepMs, (NowSeconds() - stepStart) * 1000.0);
            ++steps;
            if (!more && memory->postCreationLoop->workList.count == 0 && memory->behaviourLoop->workList.count == 0)
                break;
        }
        loopSeconds += NowSeconds() - start;
        processed += queued;
        state.PauseTiming();
        memory.reset();
        state.ResumeTiming();
    }
    state.counters["relations_per_s"] = loopSeconds > 0.0 ? static_cast<double>(processed) / loopSeconds : 0.0;
    state.counters["longest_step_ms"] = longestStepMs;
    state.counters["budget_ms"] = budgetMs;
    state.counters["steps"] = static_cast<double>(steps);
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_LoopsOnTenThousandRelations)->Unit(benchmark::kMillisecond)->Iterations(3);

// An update step with nothing queued while the agent wants 100 actions that
// no actuator performs: the behaviour loop's end step meets each of them at
// every step (goal: 1 ms per step).
void BM_EmptyStepWithHundredWantedActions(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietSink);
    std::unique_ptr<MEMORY> memory = LoadBaseMemory(state);
    if (!memory) {
        platform::SetDebugOutputSink(nullptr);
        return;
    }
    MEMORY_LOCK lock(memory.get());
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* person = memory->FindConceptByName("person");
    const std::vector<CONCEPT*> links = OrdinaryActions(memory.get(), 100);
    if (!owner || !person || links.size() != 100) {
        state.SkipWithError("no owner, person or Action model in the dump");
        platform::SetDebugOutputSink(nullptr);
        return;
    }
    CONCEPT* thing = memory->CreateConcept(person, "benchThing", 0, 1.0f);
    for (CONCEPT* link : links) {
        RELATION* action = CONCEPT::CreateRelation(owner, link, thing, nullptr, 1.0f, 0);
        if (CONCEPT* face = action ? GetOrCreateRelationConcept(action, nullptr) : nullptr)
            memory->AddOwnerRelation(face, 1.0f);
    }
    while (memory->pipeline.Run(1000000) != 0) {
    }
    memory->pipeline.ClearQueues();
    for (auto _ : state)
        benchmark::DoNotOptimize(memory->pipeline.Run(memory->updateBudgets.updateBudgetMs));
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_EmptyStepWithHundredWantedActions)->Unit(benchmark::kMicrosecond);

} // namespace
