// Benchmarks of a vote batch: 125 simulations on the 5000-voter, 10-option
// synthetic electorate, under each rule, with the data set as loaded and
// with a regeneration before every simulation. Each run reports the time of
// one batch and the process's peak resident memory (VmHWM, reset before the
// run where the system allows it).
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/random_law.h"
#include "voting/vote_rand.h"
#include "voting/vote_simulation.h"
#include "voting/vote_viewer.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The synthetic data set of the repository.
std::string DatasetPath()
{
    return std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
}

struct BENCH_WORKBENCH {
    MEMORY memory;
    std::unique_ptr<VOTE_VIEWER> viewer;

    BENCH_WORKBENCH()
    {
        g_RandomLawState = kLawRandomSeed;
        VoteSrand(kVoteRandSeed);
        ResetReferenceLaw();
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        memory.CreateConcept(nullptr, "Actor", 0, 1.0f);
        memory.CreateConcept(nullptr, "performAction", 0, 1.0f);
        viewer.reset(new VOTE_VIEWER(&memory, DatasetPath().c_str(), "/nonexistent-brevanta-bench/VotingCache.hjon"));
    }
    ~BENCH_WORKBENCH() { viewer.reset(); }
};

void BM_VoteBatch(benchmark::State& state)
{
    const int32_t rule = static_cast<int32_t>(state.range(0));
    const int32_t generation = static_cast<int32_t>(state.range(1));
    ResetPeakResident();
    BENCH_WORKBENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    if (v.voterCount != 5000 || v.optionCount != 10) {
        state.SkipWithError("the synthetic 5000-voter data set was not loaded");
        return;
    }
    v.rule = rule;
    v.generationSwitch = generation;
    v.numberOfSimulations = 125;
    v.PlanGrid();
    for (auto _ : state) {
        v.RedoVotes();
        benchmark::DoNotOptimize(v.voteRecords.data);
    }
    state.counters["simulations"] = benchmark::Counter(125.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["VmHWM_kB"] = PeakResidentKb();
    state.SetLabel(std::string(rule == kVoteRulePlural ? "PLURAL" : "BORDA") +
                   (generation ? ", regenerated" : ", as loaded"));
}

BENCHMARK(BM_VoteBatch)
    ->Args({kVoteRulePlural, 0})
    ->Args({kVoteRuleBorda, 0})
    ->Args({kVoteRulePlural, 1})
    ->Args({kVoteRuleBorda, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
