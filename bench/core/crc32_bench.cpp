// Name identifiers: hashing throughput in bytes per second.
#include "core/crc32.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The sized benchmarks build their text before the timed loop, so only hashing is measured, and
// pass each result to DoNotOptimize so the call is not dropped.
void BM_Crc32(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), 'x');
    // Letters cycle from a to z, so index 26 is 'a' again.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(text.data(), static_cast<int32_t>(text.size())));
    // Total bytes are iterations times size: 1000 iterations at 256 give 256000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(16)->Arg(256)->Arg(64 * 1024);

void BM_Crc32NoCase(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32NoCase(text.data(), static_cast<int32_t>(text.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32NoCase)->Arg(16)->Arg(64 * 1024);

// Names are usually hashed up to their NUL: the length is measured first.
void BM_Crc32Name(benchmark::State& state)
{
    // No byte count is set here, so the result is time per call for these 22 characters.
    const char* name = "INTERFACEABLE::CLUSTER";
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(name, -1, 0));
}
BENCHMARK(BM_Crc32Name);

} // namespace
