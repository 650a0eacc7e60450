// Benchmark of the timed pipeline step: one step over a work list of n
// queued concepts handed on to the next element (the list compacted once per
// step), and steps of a spent budget that each handle one concept of a long
// list (the cost of stopping early and compacting what is left).
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory/model/static_types.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct COUNTING_ELEM : PIPELINE_ELEM {
    int64_t processed = 0;
    COUNTING_ELEM() : PIPELINE_ELEM("bench") {}
    void Process(INTERFACEABLE* queued) override
    {
        (void)queued;
        ++processed;
    }
};

struct STEP_SETUP {
    std::unique_ptr<MEMORY> memory = std::make_unique<MEMORY>();
    PIPELINE pipeline;
    COUNTING_ELEM first, second;
    std::vector<CONCEPT*> concepts;

    explicit STEP_SETUP(int32_t n)
    {
        pipeline.memory = memory.get();
        pipeline.Append(&first, nullptr);
        pipeline.Append(&second, &first);
        for (int32_t i = 0; i < n; ++i)
            concepts.push_back(memory->ConstructConcept());
    }

    void Queue()
    {
        second.workList.count = 0;
        for (CONCEPT* c : concepts) {
            c->flags |= kElementStageMask; // on no element
            first.Enqueue(c, 0);
        }
    }
};

void BM_PipelineStepWholeList(benchmark::State& state)
{
    STEP_SETUP setup(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        setup.Queue();
        state.ResumeTiming();
        benchmark::DoNotOptimize(setup.first.Step(1000000));
    }
    state.SetItemsProcessed(setup.first.processed);
}
BENCHMARK(BM_PipelineStepWholeList)->Arg(1000)->Arg(10000);

void BM_PipelineStepSpentBudget(benchmark::State& state)
{
    STEP_SETUP setup(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        setup.Queue();
        state.ResumeTiming();
        // A budget of 0 ms stops after the first concept of each step.
        for (int32_t i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(setup.first.Step(0));
    }
    state.SetItemsProcessed(setup.first.processed);
}
BENCHMARK(BM_PipelineStepSpentBudget)->Arg(10000);

} // namespace
