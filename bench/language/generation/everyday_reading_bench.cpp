// Understanding one sentence of the everyday table
// (data/language/everyday_readings.hjson) on the base dump, by the road of
// a typed sentence (RegisterDialogEventTAL: utterance, recogniser, meaning
// relations). Two rounds of the whole table: in a fresh memory per
// sentence (the memory is made outside the timing) and in one memory that
// keeps every sentence read before. Each sentence is timed alone; the
// counters give the median and the worst sentence in milliseconds.
#include "../../../tests/language/generation/dialog_fixture.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "language/generation/sentence_registration.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

void QuietEverydaySink(const char*) {}

// The table's sentences in Windows-1252, in table order.
std::vector<std::string> EverydaySentences()
{
    std::vector<std::string> sentences;
    JSON_DOC doc(JSON_DOC::kUtf8, BREVANTA_SOURCE_DIR "/data/language/everyday_readings.hjson");
    if (doc.result != 1)
        return sentences;
    JSON_CHILDREN kinds = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, Crc32("kinds")));
    for (int32_t k = 0; k < kinds.count; ++k) {
        JSON_CHILDREN rows = JSON_NODE::GetChildren(JSON_NODE::FindChild(kinds.first + k, Crc32("rows")));
        for (int32_t i = 0; i < rows.count; ++i) {
            const JSON_NODE* s = JSON_NODE::FindChild(rows.first + i, Crc32("s"));
            if (s && (s->flags & kJsonText))
                sentences.push_back(Utf8ToAnsiScratch(std::string(s->value.text.chars, s->value.text.length).c_str()));
        }
    }
    return sentences;
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void SetFigures(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["sentences"] = static_cast<double>(times.size());
}

// Quiets the program's output and reads the table; false (the run
// stopped with an error) when the table could not be read.
bool BeginQuietly(benchmark::State& state, std::vector<std::string>* sentences)
{
    platform::SetDebugOutputSink(QuietEverydaySink);
    SetLogSink(QuietEverydaySink);
    *sentences = EverydaySentences();
    if (sentences->empty()) {
        state.SkipWithError("the table was not read");
        return false;
    }
    return true;
}

void BM_UnderstandEverydaySentenceFreshMemory(benchmark::State& state)
{
    std::vector<std::string> sentences;
    if (!BeginQuietly(state, &sentences))
        return;
    std::vector<double> times;
    for (auto _ : state) {
        for (const std::string& sentence : sentences) {
            state.PauseTiming();
            auto m = std::make_unique<DIALOG_MEMORY>("EverydayFresh");
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(RegisterDialogEventTAL(sentence.c_str(), m->user, m->agent));
            times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
            state.PauseTiming();
            m.reset();
            state.ResumeTiming();
        }
    }
    SetLogSink(nullptr);
    SetFigures(state, times);
}
BENCHMARK(BM_UnderstandEverydaySentenceFreshMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UnderstandEverydaySentenceUsedMemory(benchmark::State& state)
{
    std::vector<std::string> sentences;
    if (!BeginQuietly(state, &sentences))
        return;
    DIALOG_MEMORY m("EverydayUsed");
    std::vector<double> times;
    for (auto _ : state) {
        for (const std::string& sentence : sentences) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(RegisterDialogEventTAL(sentence.c_str(), m.user, m.agent));
            times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        }
    }
    SetLogSink(nullptr);
    SetFigures(state, times);
}
// Two rounds: the second reads every sentence in a memory that holds the
// whole table already.
BENCHMARK(BM_UnderstandEverydaySentenceUsedMemory)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
