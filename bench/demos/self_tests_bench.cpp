// The self-tests' own costs: the relation-semantics suite on the base memory
// (goal: within 100 ms), 10,000 scoring records written into the test dump
// (goal: within 50 ms), and the relation-speed test's phases on the base
// memory, the walk of every concept among them (goal: within 2 s); the verbs
// test over the shipped reference list, the whole self-test run on a fresh
// base memory (goal: within 60 s), and the zig-zag verification of every
// concept of the base memory with its result and counts.
#include "../../tests/language/understanding/base_memory.h"
#include "bench_sizes.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "demos/relation_speed.h"
#include "demos/relation_suite.h"
#include "demos/self_tests.h"
#include "demos/verb_test.h"
#include "demos/zig_zag.h"
#include "demos/test_scoring.h"
#include "memory/model/concept.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string DumpPath()
{
    return "/tmp/brevanta_self_tests_bench_" + std::to_string(getpid()) + ".json";
}

void Quiet(const char*) {}

MEMORY* BaseMemory()
{
    static MEMORY* memory = [] {
        SetLogSink(Quiet);
        MEMORY* made = MakeBaseMemory().release();
        SetLogSink(nullptr);
        return made;
    }();
    return memory;
}

void BM_RelationSuite(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    MEMORY* memory = BaseMemory();
    MEMORY_LOCK lock(memory);
    for (auto _ : state)
        RELATIONS_V2_1::RunTests(memory);
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_RelationSuite)->Unit(benchmark::kMillisecond);

void BM_TenThousandScoringRecords(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    int values[3];
    void* const expected[] = {&values[0], &values[1], &values[2]};
    for (auto _ : state) {
        JsonFileWriter* dump = OpenTestDump();
        dump->writer.BeginArray("tests");
        for (int i = 0; i < 10000; ++i) {
            ALLOC_ARRAY<void*> found;
            *found.Push() = &values[1];
            *found.Push() = &values[0];
            ScoreExpectedFound(expected, 3, &found, "RELATIONS_V2_1::TestGetNextWord");
        }
        dump->writer.EndArray();
        ReleaseTestDump(dump);
    }
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_TenThousandScoringRecords)->Unit(benchmark::kMillisecond);

// The walk of every concept of the base memory, as the speed test's third phase.
void BM_WalkEveryConcept(benchmark::State& state)
{
    MEMORY* memory = BaseMemory();
    MEMORY_LOCK lock(memory);
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    int64_t relations = 0;
    for (auto _ : state)
        for (void* element : concepts->elements) {
            auto* node = static_cast<CONCEPT*>(element);
            RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            for (COMPLETE_RELATION* e = CONCEPT::NextRelation(node, &it); e && e->relation; e = CONCEPT::NextRelation(node, &it))
                ++relations;
        }
    state.counters["concepts"] = concepts->elements.count;
    state.counters["relations"] = static_cast<double>(relations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkEveryConcept)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole speed test; its own figures go to the log (printed here).
void BM_TestRelationsSpeed(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    MEMORY* memory = BaseMemory();
    MEMORY_LOCK lock(memory);
    for (auto _ : state)
        TestRelationsSpeed(memory);
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_TestRelationsSpeed)->Unit(benchmark::kMillisecond)->Iterations(1);

// The 69 verbs of the shipped list, six tenses, both directions.
void BM_TestVerbs(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    MEMORY* memory = BaseMemory();
    MEMORY_LOCK lock(memory);
    SetLogSink(Quiet);
    for (auto _ : state)
        TestVerbs(memory, BREVANTA_VERBS_TEST_FILE);
    SetLogSink(nullptr);
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_TestVerbs)->Unit(benchmark::kMillisecond);

// Every suite in one run; the run writes into the memory, so each run has a
// base memory of its own, built outside the timing.
void BM_RunSelfTests(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    SetLogSink(Quiet);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MEMORY> memory = MakeBaseMemory();
        state.ResumeTiming();
        RunSelfTests(memory.get());
        state.PauseTiming();
        memory.reset();
        state.ResumeTiming();
    }
    SetLogSink(nullptr);
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_RunSelfTests)->Unit(benchmark::kMillisecond)->Iterations(BenchSmokeRun() ? 1 : 3);

// Both walks of every concept of the base memory; the result and the counts
// are reported with the time.
void BM_ZigZagVerification(benchmark::State& state)
{
    const std::string path = DumpPath();
    SetTestDumpPath(path.c_str());
    MEMORY* memory = BaseMemory();
    MEMORY_LOCK lock(memory);
    ZIGZAG_STATS stats;
    for (auto _ : state)
        TestZigZagVerification(memory, &stats);
    state.counters["result"] = stats.result;
    state.counters["resultsV1"] = stats.resultsV1;
    state.counters["resultsV2"] = stats.resultsV2;
    state.counters["missing"] = stats.missingResultsOnRef;
    state.counters["extraNotOverride"] = stats.additionalResultsNOvr;
    SetTestDumpPath(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(BM_ZigZagVerification)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
