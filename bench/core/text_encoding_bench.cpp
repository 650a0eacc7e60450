// Text encoding: UTF-8 to Windows-1252 and back, bytes per second on French text.
#include "core/text_encoding.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A French paragraph in UTF-8, repeated to the requested size.
std::string FrenchUtf8(size_t bytes)
{
    // The literal is split after \xA9 and \xA7 because a hex escape takes every hex digit that
    // follows: the "e" or "a" of the next letters would join it.
    static const char paragraph[] =
        "L'\xC3\xA9t\xC3\xA9 dernier, le gar\xC3\xA7on a go\xC3\xBBt\xC3\xA9 une cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e "
        "\xC3\xA0 c\xC3\xB4t\xC3\xA9 de la for\xC3\xAAt ; \xC2\xAB c'\xC3\xA9tait d\xC3\xA9j\xC3\xA0 No\xC3\xABl \xC2\xBB, "
        "dit-il, pour 5 \xE2\x82\xAC \xE2\x80\x94 une \xC5\x93uvre na\xC3\xAFve et tr\xC3\xA8s fran\xC3\xA7" "aise. ";
    std::string text;
    // Only whole paragraphs are added, so no multi-byte character is cut and the text may exceed
    // the request: 256 gives two paragraphs of 174 bytes, 348 in all.
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

void BM_Utf8ToAnsi(benchmark::State& state)
{
    std::string utf8 = FrenchUtf8(static_cast<size_t>(state.range(0)));
    // Windows-1252 spends one byte per character and UTF-8 at least one, so the converted text
    // fits in the input's size.
    std::vector<char> out(utf8.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8ToAnsi(utf8.data(), static_cast<int32_t>(utf8.size()), out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Arg(256)->Arg(64 * 1024);

void BM_AnsiToUtf8(benchmark::State& state)
{
    std::string utf8 = FrenchUtf8(static_cast<size_t>(state.range(0)));
    std::vector<char> ansi(utf8.size());
    ansi.resize(static_cast<size_t>(Utf8ToAnsi(utf8.data(), static_cast<int32_t>(utf8.size()), ansi.data())));
    // One Windows-1252 byte becomes at most three in UTF-8, as the euro sign does (0x80 to E2 82
    // AC).
    std::vector<char> out(ansi.size() * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiToUtf8(ansi.data(), static_cast<int32_t>(ansi.size()), out.data()));
    // The rate counts Windows-1252 input bytes, whereas BM_Utf8ToAnsi counts UTF-8 ones.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ansi.size()));
}
BENCHMARK(BM_AnsiToUtf8)->Arg(256)->Arg(64 * 1024);

// The detection AssignDetect runs before every conversion.
void BM_IsUtf8Text(benchmark::State& state)
{
    std::string utf8 = FrenchUtf8(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(IsUtf8Text(utf8.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_IsUtf8Text)->Arg(64 * 1024);

} // namespace
