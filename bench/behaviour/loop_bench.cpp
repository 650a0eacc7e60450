// The memory's two processing loops on the built base dump (lexicon read):
// 10,000 ordinary relations created at once (new persons as subjects and
// targets, new kinds of Action as links) go through the post-creation loop
// and the behaviour loop in update steps of the memory's budget (50 ms).
// The counters give the relations per second of loop time (goal: 10,000 or
// more) and the longest update step against its budget: a step may overrun
// its budget by one element at most.
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRelations = 10000;
constexpr int32_t kConceptsPerRound = 400;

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

void BM_LoopsOnTenThousandRelations(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietSink);
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    InstallLexiconHooks();
    if (MemoryLoadFrom(&memory, BREVANTA_BASE_DUMP) != 1) {
        state.SkipWithError("base dump not loaded");
        platform::SetDebugOutputSink(nullptr);
        return;
    }
    memory.options |= kMemoryOptionPipeline;
    CONCEPT* person = memory.FindConceptByName("person");
    const std::vector<CONCEPT*> links = OrdinaryActions(&memory, 24);
    if (!person || links.empty()) {
        state.SkipWithError("no person or no modelled action in the dump");
        platform::SetDebugOutputSink(nullptr);
        return;
    }
    const int32_t budgetMs = memory.updateBudgets.updateBudgetMs;
    double loopSeconds = 0.0;
    double longestStepMs = 0.0;
    int64_t steps = 0;
    int64_t processed = 0;
    int32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CONCEPT*> nodes;
        for (int32_t i = 0; i < kConceptsPerRound; ++i) {
            const std::string name = "bench" + std::to_string(round) + "_" + std::to_string(i);
            nodes.push_back(memory.CreateConcept(person, name.c_str(), 0, 1.0f));
        }
        ++round;
        // The concepts' own is-a relations go through the loops first.
        while (memory.pipeline.Run(1000000) != 0) {
        }
        uint32_t seed = 12345u + static_cast<uint32_t>(round);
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
        const int32_t queued = memory.postCreationLoop->workList.count;
        state.ResumeTiming();
        const double start = NowSeconds();
        for (;;) {
            const double stepStart = NowSeconds();
            const int32_t more = memory.pipeline.Run(budgetMs);
            longestStepMs = std::max(longestStepMs, (NowSeconds() - stepStart) * 1000.0);
            ++steps;
            if (!more && memory.postCreationLoop->workList.count == 0 && memory.behaviourLoop->workList.count == 0)
                break;
        }
        loopSeconds += NowSeconds() - start;
        processed += queued;
    }
    state.counters["relations_per_s"] = loopSeconds > 0.0 ? static_cast<double>(processed) / loopSeconds : 0.0;
    state.counters["longest_step_ms"] = longestStepMs;
    state.counters["budget_ms"] = budgetMs;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["links"] = static_cast<double>(links.size());
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_LoopsOnTenThousandRelations)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
