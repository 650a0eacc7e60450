// Understanding one sentence of the everyday table
// (data/language/everyday_readings.hjson) on the base dump, by the road of
// a typed sentence (RegisterDialogEventTAL: utterance, recogniser, meaning
// relations). Two rounds of the whole table: in a fresh memory per
// sentence (the memory is made outside the timing) and in one memory that
// keeps every sentence read before. Each sentence is timed alone, in wall
// and in processor time (the process's: the memory runs no thread of its
// own here); the counters give the median and the worst sentence in
// milliseconds of each, and how many sentences of at most 20 words took
// more than 20 ms.
#include "../../../tests/language/generation/dialog_fixture.h"
#include "bench_sizes.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "language/generation/sentence_registration.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

// The times of one sentence and its length in words.
struct SENTENCE_TIME {
    double wall = 0.0;
    double cpu = 0.0;
    int32_t words = 0;
    const std::string* sentence = nullptr;
};

int32_t WordCount(const std::string& sentence)
{
    int32_t words = 0;
    bool inWord = false;
    for (char c : sentence) {
        const bool letter = c != ' ' && c != '\'' && c != '-' && c != ',' && c != '.' && c != '?' && c != '!';
        words += letter && !inWord ? 1 : 0;
        inWord = letter;
    }
    return words;
}

// Reads one sentence, timed.
template <typename READ>
SENTENCE_TIME TimeSentence(const std::string& sentence, READ read)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    read();
    SENTENCE_TIME t;
    t.cpu = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    t.wall = Milliseconds(std::chrono::steady_clock::now() - start);
    t.words = WordCount(sentence);
    t.sentence = &sentence;
    return t;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void SetFigures(benchmark::State& state, const std::vector<SENTENCE_TIME>& times)
{
    if (times.empty())
        return;
    std::vector<double> wall, cpu;
    double over = 0.0, overCpu = 0.0;
    for (const SENTENCE_TIME& t : times) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        over += t.words <= 20 && t.wall > 20.0 ? 1.0 : 0.0;
        overCpu += t.words <= 20 && t.cpu > 20.0 ? 1.0 : 0.0;
    }
    state.counters["median_ms"] = Median(wall);
    state.counters["worst_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["median_cpu_ms"] = Median(cpu);
    state.counters["worst_cpu_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["over_20ms"] = over;
    state.counters["over_20ms_cpu"] = overCpu;
    state.counters["sentences"] = static_cast<double>(times.size());
    // The sentence of the most processor time, named in the run's label.
    const auto slowest = std::max_element(times.begin(), times.end(),
                                          [](const SENTENCE_TIME& a, const SENTENCE_TIME& b) { return a.cpu < b.cpu; });
    if (const std::string* text = slowest->sentence) {
        std::string utf8(3 * text->size(), '\0');
        utf8.resize(static_cast<size_t>(AnsiToUtf8(text->data(), static_cast<int32_t>(text->size()), utf8.data())));
        state.SetLabel("slowest: " + utf8);
    }
}

// Quiets the program's output and reads the table; false (the run
// stopped with an error) when the table could not be read.
bool BeginQuietly(benchmark::State& state, std::vector<std::string>* sentences)
{
    platform::SetDebugOutputSink(QuietEverydaySink);
    SetLogSink(QuietEverydaySink);
    *sentences = EverydaySentences();
    // The short pass reads a spread of the table: each sentence of the fresh
    // row costs a memory loaded from the base dump.
    BenchSmokeSpread(sentences, 24);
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
    std::vector<SENTENCE_TIME> times;
    for (auto _ : state) {
        for (const std::string& sentence : sentences) {
            state.PauseTiming();
            auto m = std::make_unique<DIALOG_MEMORY>("EverydayFresh");
            state.ResumeTiming();
            times.push_back(TimeSentence(sentence, [&] {
                benchmark::DoNotOptimize(RegisterDialogEventTAL(sentence.c_str(), m->user, m->agent));
            }));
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
    std::vector<SENTENCE_TIME> times;
    for (auto _ : state) {
        for (const std::string& sentence : sentences)
            times.push_back(TimeSentence(sentence, [&] {
                benchmark::DoNotOptimize(RegisterDialogEventTAL(sentence.c_str(), m.user, m.agent));
            }));
    }
    SetLogSink(nullptr);
    SetFigures(state, times);
}
// Two rounds: the second reads every sentence in a memory that holds the
// whole table already.
BENCHMARK(BM_UnderstandEverydaySentenceUsedMemory)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
