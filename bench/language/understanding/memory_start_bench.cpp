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
#include "platform/debug_output.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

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

} // namespace
