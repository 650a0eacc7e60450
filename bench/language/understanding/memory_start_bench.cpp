// A memory's start from the generated base dump, as every program start runs
// it: the dump read, the conjugation tables built, the start-up repair passes
// (MemoryFix::RunAll without the full flag); with the lexicon's hooks
// installed, and without them (the lexicon's records read past). Each run
// builds and ends a fresh memory; the counters give the process's peak
// resident memory and its rise over the runs.
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "platform/debug_output.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The trace lines are not what is measured.
void QuietStartSink(const char*) {}

void StartMemory(benchmark::State& state, bool withLexicon)
{
    platform::SetDebugOutputSink(QuietStartSink);
    if (withLexicon)
        InstallLexiconHooks();
    else
        RemoveLexiconHooks();
    ResetPeakResident();
    const double before = PeakResidentKb();
    for (auto _ : state) {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        if (MemoryLoadFrom(&memory, BREVANTA_BASE_DUMP) != 1) {
            state.SkipWithError("base dump not loaded");
            break;
        }
        if (withLexicon)
            LEXICON::InitConjugation(&memory);
        MemoryFix::RunAll(&memory, 0);
        benchmark::DoNotOptimize(memory.tables.count);
    }
    const double peak = PeakResidentKb();
    state.counters["peak_kB"] = peak;
    state.counters["peak_rise_kB"] = peak - before;
    InstallLexiconHooks();
    platform::SetDebugOutputSink(nullptr);
}

void BM_MemoryStartWithLexicon(benchmark::State& state)
{
    StartMemory(state, true);
}
BENCHMARK(BM_MemoryStartWithLexicon)->Unit(benchmark::kMillisecond);

void BM_MemoryStartWithoutLexicon(benchmark::State& state)
{
    StartMemory(state, false);
}
BENCHMARK(BM_MemoryStartWithoutLexicon)->Unit(benchmark::kMillisecond);

// A fresh memory from the base dump, as the dialog tests and the language
// tester make one per case: the whole construction (load, conjugation
// tables, repair passes, sentence models) without update thread, and its
// end. The base dump is read from its file each time.
void LoadStartDump(MEMORY* memory)
{
    MemoryLoadFrom(memory, BREVANTA_BASE_DUMP);
}

void BM_FreshMemoryFromBaseDump(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietStartSink);
    InstallLexiconHooks();
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    GetMemoryServices().load = LoadStartDump;
    MEMORY_OPTIONS_t options;
    // As the tests' base memory: no update thread, no concept passes, not
    // blocked, offline, no queueing, no audio, no viewer link.
    MakeMemoryOptions(&options, 0x7B);
    for (auto _ : state) {
        auto memory = std::make_unique<MEMORY>("FreshBench", options);
        benchmark::DoNotOptimize(memory->tables.count);
    }
    GetMemoryServices().load = saved;
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_FreshMemoryFromBaseDump)->Unit(benchmark::kMillisecond);

} // namespace
