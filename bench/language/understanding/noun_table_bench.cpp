// Reading a table of nouns of the largest size the program reads: the first
// look-up reads the table under the process' lock, so every word analysis
// waits for it. Two shapes of kNounTableMaxBytes each:
//   OneLongText  half the file records, half one text that every record
//                names (a damaged or hostile file): refused;
//   LongestTexts records only, each naming texts of the longest length
//                allowed, all equal, so that every order check compares
//                whole texts: read.
// The target is under a second each.
#include "core/crc32.h"
#include "language/understanding/noun_table.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void PutNounBenchWord(std::string* out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A table of n records all naming the text at offset 0 of the pool, whose
// bytes are textBytes letters and a NUL.
std::string SameTextTable(uint32_t n, size_t textBytes)
{
    std::string body;
    body.reserve(static_cast<size_t>(n) * kNounTableRecordBytes + textBytes + 1);
    for (uint32_t i = 0; i < n; ++i) {
        PutNounBenchWord(&body, 0);
        PutNounBenchWord(&body, 0);
        PutNounBenchWord(&body, kNounReadingNoun);
    }
    body.append(textBytes, 'a');
    body.push_back('\0');
    std::string bytes(kNounTableMagic, sizeof kNounTableMagic);
    PutNounBenchWord(&bytes, kNounTableVersion);
    PutNounBenchWord(&bytes, n);
    PutNounBenchWord(&bytes, static_cast<uint32_t>(textBytes + 1));
    PutNounBenchWord(&bytes, Crc32(body.data(), static_cast<int32_t>(body.size()), 0));
    return bytes + body;
}

void ReadNounTable(benchmark::State& state, const std::string& bytes, bool sound)
{
    for (auto _ : state) {
        NOUN_TABLE table;
        const char* reason = table.Read(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(reason);
        if ((*reason == 0) != sound) {
            state.SkipWithError(sound ? "the sound table was refused" : "the hostile table was read");
            break;
        }
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

void BM_NounTableReadOneLongText(benchmark::State& state)
{
    const size_t half = (kNounTableMaxBytes - kNounTableHeaderBytes) / 2;
    const auto n = static_cast<uint32_t>(half / kNounTableRecordBytes);
    const size_t text = kNounTableMaxBytes - kNounTableHeaderBytes - n * kNounTableRecordBytes - 1;
    static const std::string bytes = SameTextTable(n, text);
    ReadNounTable(state, bytes, false);
}
BENCHMARK(BM_NounTableReadOneLongText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NounTableReadLongestTexts(benchmark::State& state)
{
    const size_t pool = kNounTableMaxTextBytes + 1;
    const auto n = static_cast<uint32_t>((kNounTableMaxBytes - kNounTableHeaderBytes - pool) / kNounTableRecordBytes);
    static const std::string bytes = SameTextTable(n, kNounTableMaxTextBytes);
    ReadNounTable(state, bytes, true);
}
BENCHMARK(BM_NounTableReadLongestTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
