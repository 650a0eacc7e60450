// Sentences generated per second from the everyday sentences table
// (data/language/everyday_sentences.txt), each row said by the agent to its
// user: in a fresh memory of the base dump per row (the memory's loading and
// the row's relation are not timed), and in one memory used by every row in
// turn, which keeps what each generation writes.
#include "../../../tests/language/generation/everyday_table.h"
#include "bench_sizes.h"

#include "memory/model/memory_lock.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void QuietTableSink(const char*) {}

const std::vector<EVERYDAY_ROW>& TableRows()
{
    static const std::vector<EVERYDAY_ROW> rows = [] {
        std::string error;
        return ReadEverydayTable(&error);
    }();
    return rows;
}

// The log quiet and the table read; a benchmark without rows says why.
bool HaveRows(benchmark::State& state, const std::vector<EVERYDAY_ROW>& rows)
{
    platform::SetDebugOutputSink(QuietTableSink);
    if (rows.empty())
        state.SkipWithError("no everyday table");
    return !rows.empty();
}

// The timed rounds in one memory: each the next row's relation, made
// untimed, then said.
void SayRowsInTurn(benchmark::State& state, DIALOG_MEMORY& m, const std::vector<EVERYDAY_ROW>& rows, size_t next)
{
    int64_t said = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const EVERYDAY_ROW& row = rows[next++ % rows.size()];
        RELATION* relation = BuildEverydayRelation(m, row, nullptr);
        state.ResumeTiming();
        GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
        said += s && s->szText[0];
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["said"] = static_cast<double>(said);
}

// One row a round, in table order: a fresh memory for each, made and
// filled outside the timing.
void BM_EverydaySentencesFreshMemory(benchmark::State& state)
{
    const std::vector<EVERYDAY_ROW>& rows = TableRows();
    if (!HaveRows(state, rows))
        return;
    size_t next = 0;
    int64_t said = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const EVERYDAY_ROW& row = rows[next++ % rows.size()];
        auto m = std::make_unique<DIALOG_MEMORY>("EverydayBench");
        {
            MEMORY_LOCK lock(m->memory);
            RELATION* relation = BuildEverydayRelation(*m, row, nullptr);
            state.ResumeTiming();
            GENERATED_SENTENCE* s = SayEverydayRow(*m, row, relation);
            state.PauseTiming();
            said += s && s->szText[0];
        }
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["said"] = static_cast<double>(said);
}
BENCHMARK(BM_EverydaySentencesFreshMemory)->Iterations(342)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

// Every row in turn in one memory: its relations and sentences accumulate,
// as in a dialog that goes on.
void BM_EverydaySentencesUsedMemory(benchmark::State& state)
{
    const std::vector<EVERYDAY_ROW>& rows = TableRows();
    if (!HaveRows(state, rows))
        return;
    DIALOG_MEMORY m("EverydayBenchUsed");
    MEMORY_LOCK lock(m.memory);
    SayRowsInTurn(state, m, rows, 0);
}
BENCHMARK(BM_EverydaySentencesUsedMemory)->Iterations(1710)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

// One round of the table in a memory where a dialog of the given number of
// sentences (the table's rows in turn, untimed) was said before: the rate
// must not fall as the dialog grows.
void BM_EverydaySentencesAfterDialog(benchmark::State& state)
{
    const std::vector<EVERYDAY_ROW>& rows = TableRows();
    if (!HaveRows(state, rows))
        return;
    DIALOG_MEMORY m("EverydayBenchDialog");
    MEMORY_LOCK lock(m.memory);
    size_t next = 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        const EVERYDAY_ROW& row = rows[next++ % rows.size()];
        SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr));
    }
    SayRowsInTurn(state, m, rows, next);
}
BENCHMARK(BM_EverydaySentencesAfterDialog)
    ->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {0, 1000, 3000, 6000}); })
    ->Iterations(342)
    ->Apply(BenchSmokeOnce)
    ->Unit(benchmark::kMicrosecond);

} // namespace
