// The generator's two fixed runs on a fresh dialog memory of the base dump:
// the 26-row generation bench (with the vocabulary its test adds), and the
// regression run that says every test of the shipped tests file again and
// writes the test dump. Each round times one whole run; the memory is made
// outside the timing. The counters give what one run leaves in the memory
// (concepts, relations) and the growth of the resident memory over the
// rounds, in kB per round (a memory is made and freed every round).
#include "../../../tests/language/generation/bench_vocabulary.h"
#include "../../../tests/language/generation/dialog_fixture.h"
#include "bench_sizes.h"
#include "peak_memory.h"

#include "core/log.h"
#include "core/test_dump.h"
#include "language/generation/generation_test_bench.h"
#include "language/generation/nlg_regression.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int64_t kRunRounds = 5;

void QuietRunsSink(const char*) {}

// Times run(memory) once a round on a fresh dialog memory that prepare
// readies first; making, preparing and freeing the memory stay outside the
// timing. False when a round failed.
template <typename PREPARE, typename RUN>
bool TimeRounds(benchmark::State& state, const char* name, PREPARE prepare, RUN run)
{
    platform::SetDebugOutputSink(QuietRunsSink);
    SetLogSink(QuietRunsSink);
    bool succeeded = true;
    double concepts = 0.0;
    double relations = 0.0;
    int64_t rounds = 0;
    const double residentBefore = CurrentResidentKb();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<DIALOG_MEMORY>(name);
        {
            MEMORY_LOCK lock(m->memory);
            succeeded = prepare(m->memory) && succeeded;
            const int32_t conceptsBefore = m->memory->tables[MT_CONCEPT]->elements.count;
            const int32_t relationsBefore = m->memory->tables[MT_RELATION]->elements.count;
            state.ResumeTiming();
            succeeded = run(m->memory) && succeeded;
            state.PauseTiming();
            concepts += m->memory->tables[MT_CONCEPT]->elements.count - conceptsBefore;
            relations += m->memory->tables[MT_RELATION]->elements.count - relationsBefore;
        }
        m.reset();
        ++rounds;
        state.ResumeTiming();
    }
    SetLogSink(nullptr);
    const double n = rounds > 0 ? static_cast<double>(rounds) : 1.0;
    state.counters["concepts"] = concepts / n;
    state.counters["relations"] = relations / n;
    state.counters["residentKbPerRun"] = (CurrentResidentKb() - residentBefore) / n;
    return succeeded;
}

void BM_GenerationTestBench(benchmark::State& state)
{
    const bool ran = TimeRounds(
        state, "GenerationBench", [](MEMORY* memory) { return AddGenerationBenchVocabulary(memory).empty(); },
        [](MEMORY* memory) { return HLG2::TestGeneration(memory) == 0; });
    if (!ran)
        state.SkipWithError("the bench did not run its 26 rows");
}
BENCHMARK(BM_GenerationTestBench)->Iterations(kRunRounds)->Apply(BenchSmokeOnce)->Unit(benchmark::kMillisecond);

void BM_NlgTestJobs(benchmark::State& state)
{
    const std::string dump = "/tmp/brevanta_nlg_bench_" + std::to_string(getpid()) + ".json";
    SetTestDumpPath(dump.c_str());
    TAL::SetTestsFilePath(BREVANTA_SOURCE_DIR "/data/Res/NLU_tests.json");
    const bool written = TimeRounds(
        state, "NlgBench",
        [](MEMORY*) {
            TAL::ForgetLoadedTests();
            return true;
        },
        [](MEMORY* memory) { return NLG::TestJobs(memory, 1) == 1; });
    TAL::SetTestsFilePath(nullptr);
    SetTestDumpPath(nullptr);
    std::remove(dump.c_str());
    if (!written)
        state.SkipWithError("the run did not write its dump");
}
BENCHMARK(BM_NlgTestJobs)->Iterations(kRunRounds)->Apply(BenchSmokeOnce)->Unit(benchmark::kMillisecond);

} // namespace
