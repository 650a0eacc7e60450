// Benchmarks of a vote batch: 125 simulations on the 5000-voter, 10-option
// synthetic electorate, under each rule, with the data set as loaded and
// with a regeneration before every simulation; and the same batches on flat
// arrays (flat_vote_batch.h), the reference the workbench is measured
// against, which must elect the same options with the same welfares. Each
// run reports the time of one batch and the process's peak resident memory
// (VmHWM, reset before the run where the system allows it). The CI's short
// pass runs 5 simulations.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/grading_model.h"
#include "voting/random_law.h"
#include "voting/vote_record.h"
#include "voting/vote_rand.h"
#include "voting/vote_simulation.h"
#include "voting/vote_viewer.h"

#include "bench_sizes.h"
#include "flat_vote_batch.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The synthetic data set of the repository.
std::string BatchDatasetPath()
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
        ResetLastGeneratedRecord();
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        memory.CreateConcept(nullptr, "Actor", 0, 1.0f);
        memory.CreateConcept(nullptr, "performAction", 0, 1.0f);
        viewer.reset(new VOTE_VIEWER(&memory, BatchDatasetPath().c_str(), "/nonexistent-brevanta-bench/VotingCache.hjon"));
    }
    ~BENCH_WORKBENCH() { viewer.reset(); }
};

int32_t SimulationsPerBatch()
{
    return BenchSmokeRun() ? 5 : 125;
}

// A workbench set for the benchmark's rule and data set switch; false (and
// the benchmark skipped) when the synthetic electorate did not load.
bool PlanBatch(benchmark::State& state, VOTE_VIEWER& v)
{
    if (v.voterCount != 5000 || v.optionCount != 10) {
        state.SkipWithError("the synthetic 5000-voter data set was not loaded");
        return false;
    }
    v.rule = static_cast<int32_t>(state.range(0));
    v.generationSwitch = static_cast<int32_t>(state.range(1));
    v.numberOfSimulations = SimulationsPerBatch();
    v.PlanGrid();
    return true;
}

void LabelBatch(benchmark::State& state, int64_t simulations)
{
    state.counters["simulations"] =
        benchmark::Counter(static_cast<double>(simulations), benchmark::Counter::kIsRate);
    state.counters["VmHWM_kB"] = PeakResidentKb();
    state.SetLabel(std::string(state.range(0) == kVoteRulePlural ? "PLURAL" : "BORDA") +
                   (state.range(1) ? ", regenerated" : ", as loaded"));
}

void BM_VoteBatch(benchmark::State& state)
{
    ResetPeakResident();
    BENCH_WORKBENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    if (!PlanBatch(state, v))
        return;
    for (auto _ : state) {
        v.RedoVotes();
        benchmark::DoNotOptimize(v.voteRecords.data);
    }
    LabelBatch(state, static_cast<int64_t>(v.numberOfSimulations) * state.iterations());
}

// The flat reference runs the records of a workbench batch (the parameter
// values of each simulation) from the same random states, every iteration
// from the start; agrees_with_workbench is 1 when every simulation elected
// the same option with the same welfare, bit for bit.
void BM_FlatVoteBatch(benchmark::State& state)
{
    ResetPeakResident();
    std::vector<VOTE_RECORD_t> records;
    std::vector<int32_t> elected;
    {
        BENCH_WORKBENCH bench;
        VOTE_VIEWER& v = *bench.viewer;
        if (!PlanBatch(state, v))
            return;
        v.RedoVotes();
        DYN_ARRAY<RELATION*> options;
        ListOptions(v.participantType, options);
        for (const VOTE_RECORD_t& record : v.voteRecords) {
            records.push_back(record);
            int32_t index = -1;
            for (int32_t k = 0; k < options.count; ++k)
                if (options[k]->data.T == record.elected)
                    index = k;
            elected.push_back(index);
        }
    }
    std::string text;
    if (std::FILE* f = std::fopen(BatchDatasetPath().c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    bool agrees = true;
    for (auto _ : state) {
        state.PauseTiming();
        FLAT_ELECTORATE electorate;
        if (!electorate.Load(text)) {
            state.SkipWithError("the reference could not read the data set");
            return;
        }
        g_RandomLawState = kLawRandomSeed;
        VoteSrand(kVoteRandSeed);
        FLAT_VOTE_STATE flat;
        std::vector<VOTE_RECORD_t> run = records;
        state.ResumeTiming();
        for (size_t i = 0; i < run.size(); ++i) {
            const int32_t chosen = FlatSimulateVote(electorate, flat, &run[i]);
            agrees = agrees && chosen == elected[i] &&
                     std::memcmp(&run[i].welfare, &records[i].welfare, sizeof(float)) == 0;
        }
    }
    state.counters["agrees_with_workbench"] = agrees ? 1 : 0;
    LabelBatch(state, static_cast<int64_t>(records.size()) * state.iterations());
    if (!agrees)
        state.SkipWithError("the reference and the workbench elected differently");
}

void BatchArgs(benchmark::internal::Benchmark* bench)
{
    bench->Args({kVoteRulePlural, 0})->Args({kVoteRuleBorda, 0})->Args({kVoteRulePlural, 1})->Args(
        {kVoteRuleBorda, 1});
}

BENCHMARK(BM_VoteBatch)->Apply(BatchArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FlatVoteBatch)->Apply(BatchArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
