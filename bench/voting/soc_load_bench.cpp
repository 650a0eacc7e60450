// Benchmarks of the data set load: the embedded preference data set (5000
// voters, 10 options: 55,020 new elements) parsed into a fresh memory, and
// electorates of 5,000 to 100,000 voters (the reader's maximum) made by the
// data set generator, whose time per voter must not grow with the
// electorate: at 100,000 within 2.5 times the time per voter at 10,000. Each
// iteration builds its memory outside the timing and loads into it; the run
// reports the time of one load, the time of the first (cold_ms, on memory
// fresh from the system) and the process's peak resident memory (VmHWM,
// reset before the run where the system allows it).
#include "core/resource_blob.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"

#include "bench_sizes.h"
#include "peak_memory.h"
#include "soc_dataset/soc_generator.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The embedded copy when the program holds it, else the repository's file
// (read from the source tree).
std::string DatasetText()
{
    size_t size = 0;
    if (const uint8_t* blob = FindResourceBlob(kSocResourceType, kSocResourceId, &size))
        return std::string(reinterpret_cast<const char*>(blob), size);
    const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The types as the workbench makes them: "Participant" and "VoteOption" kinds
// of "Actor", the grade link a kind of "performAction", every voter a child
// of "Participant".
struct LOAD_TARGET {
    MEMORY memory;
    CONCEPT* participant;
    CONCEPT* optionType;
    CONCEPT* gradeLink;

    LOAD_TARGET()
    {
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        CONCEPT* actor = memory.CreateConcept(nullptr, "Actor", 0, 1.0f);
        CONCEPT* perform = memory.CreateConcept(nullptr, "performAction", 0, 1.0f);
        VOTE_CREATION_SCOPE scope(&memory);
        participant = memory.CreateConcept(actor, "Participant", kVoteOptionFlags, 1.0f);
        optionType = memory.CreateConcept(actor, "VoteOption", kVoteOptionFlags, 1.0f);
        gradeLink = memory.CreateConcept(perform, "Finds best", kVoteOptionFlags, 1.0f);
    }
};

// Loads the text into a fresh memory per iteration; the element count of the
// last load. The first load, before the measurement, takes its memory from
// the system (cold_ms: what a program's start pays); the measured ones find
// the memory that the loads before them gave back.
void LoadEachIteration(benchmark::State& state, const std::string& text)
{
    ResetPeakResident();
    int64_t elements = 0;
    auto load = [&]() -> bool {
        std::unique_ptr<LOAD_TARGET> target(new LOAD_TARGET);
        const auto start = std::chrono::steady_clock::now();
        const int32_t loaded = ParseSocDataset(text.data(), text.size(), &target->memory, target->participant,
                                               target->optionType, target->gradeLink);
        state.counters["cold_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return loaded != 0;
    };
    if (!load()) {
        state.SkipWithError("the data set was rejected");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<LOAD_TARGET> target(new LOAD_TARGET);
        state.ResumeTiming();
        const int32_t loaded = ParseSocDataset(text.data(), text.size(), &target->memory, target->participant,
                                               target->optionType, target->gradeLink);
        state.PauseTiming();
        if (!loaded) {
            state.SkipWithError("the data set was rejected");
            break;
        }
        const int64_t voters = CountInstances(target->participant, 0);
        const int64_t options = CountInstances(target->optionType, 0);
        elements = voters + voters * options + 2 * options;
        target.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["VmHWM_kB"] = PeakResidentKb();
}

void BM_LoadEmbeddedDataset(benchmark::State& state)
{
    const std::string text = DatasetText();
    if (text.empty()) {
        state.SkipWithError("no data set");
        return;
    }
    LoadEachIteration(state, text);
}
BENCHMARK(BM_LoadEmbeddedDataset)->Unit(benchmark::kMillisecond);

void BM_LoadGeneratedDataset(benchmark::State& state)
{
    const int32_t voters = static_cast<int32_t>(state.range(0));
    LoadEachIteration(state, soc_generator::MakeSocText(voters));
    state.counters["per_voter"] = benchmark::Counter(static_cast<double>(voters),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadGeneratedDataset)
    ->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {5000, 10000, 20000, 50000, 100000}); })
    ->Unit(benchmark::kMillisecond);

} // namespace
