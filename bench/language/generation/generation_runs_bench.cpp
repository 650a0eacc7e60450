// The generator's two fixed runs on a fresh dialog memory of the base dump:
// the 26-row generation bench (with the vocabulary its test adds), and the
// regression run that says every test of the shipped tests file again and
// writes the test dump. Each round times one whole run; the memory is made
// outside the timing. The counters give what one run leaves in the memory
// (concepts, relations) and the growth of the resident memory over the
// rounds, in kB per round.
#include "../../../tests/language/generation/bench_vocabulary.h"
#include "../../../tests/language/generation/dialog_fixture.h"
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

struct RUN_GROWTH {
    double concepts = 0.0;
    double relations = 0.0;
    double residentKb = 0.0;
    int64_t rounds = 0;
};

void ReportGrowth(benchmark::State& state, const RUN_GROWTH& growth)
{
    const double rounds = growth.rounds > 0 ? static_cast<double>(growth.rounds) : 1.0;
    state.counters["concepts"] = growth.concepts / rounds;
    state.counters["relations"] = growth.relations / rounds;
    state.counters["residentKbPerRun"] = growth.residentKb / rounds;
}

void BM_GenerationTestBench(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietRunsSink);
    SetLogSink(QuietRunsSink);
    RUN_GROWTH growth;
    bool ran = true;
    const double residentBefore = CurrentResidentKb();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<DIALOG_MEMORY>("GenerationBench");
        MEMORY_LOCK lock(m->memory);
        ran = ran && AddGenerationBenchVocabulary(m->memory).empty();
        const int32_t concepts = m->memory->tables[MT_CONCEPT]->elements.count;
        const int32_t relations = m->memory->tables[MT_RELATION]->elements.count;
        state.ResumeTiming();
        ran = ran && HLG2::TestGeneration(m->memory) == 0;
        state.PauseTiming();
        growth.concepts += m->memory->tables[MT_CONCEPT]->elements.count - concepts;
        growth.relations += m->memory->tables[MT_RELATION]->elements.count - relations;
        ++growth.rounds;
        state.ResumeTiming();
    }
    growth.residentKb = CurrentResidentKb() - residentBefore;
    SetLogSink(nullptr);
    if (!ran)
        state.SkipWithError("the bench did not run its 26 rows");
    ReportGrowth(state, growth);
}
BENCHMARK(BM_GenerationTestBench)->Iterations(kRunRounds)->Unit(benchmark::kMillisecond);

void BM_NlgTestJobs(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietRunsSink);
    SetLogSink(QuietRunsSink);
    const std::string dump = "/tmp/brevanta_nlg_bench_" + std::to_string(getpid()) + ".json";
    SetTestDumpPath(dump.c_str());
    TAL::SetTestsFilePath(BREVANTA_SOURCE_DIR "/data/Res/NLU_tests.json");
    RUN_GROWTH growth;
    bool written = true;
    const double residentBefore = CurrentResidentKb();
    for (auto _ : state) {
        state.PauseTiming();
        TAL::ForgetLoadedTests();
        auto m = std::make_unique<DIALOG_MEMORY>("NlgBench");
        MEMORY_LOCK lock(m->memory);
        const int32_t concepts = m->memory->tables[MT_CONCEPT]->elements.count;
        const int32_t relations = m->memory->tables[MT_RELATION]->elements.count;
        state.ResumeTiming();
        written = written && NLG::TestJobs(m->memory, 1) == 1;
        state.PauseTiming();
        growth.concepts += m->memory->tables[MT_CONCEPT]->elements.count - concepts;
        growth.relations += m->memory->tables[MT_RELATION]->elements.count - relations;
        ++growth.rounds;
        state.ResumeTiming();
    }
    growth.residentKb = CurrentResidentKb() - residentBefore;
    SetLogSink(nullptr);
    TAL::SetTestsFilePath(nullptr);
    SetTestDumpPath(nullptr);
    std::remove(dump.c_str());
    if (!written)
        state.SkipWithError("the run did not write its dump");
    ReportGrowth(state, growth);
}
BENCHMARK(BM_NlgTestJobs)->Iterations(kRunRounds)->Unit(benchmark::kMillisecond);

} // namespace
