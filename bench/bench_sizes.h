// Sizes of the benchmarks and their short pass: the CI runs every benchmark
// once with BREVANTA_BENCH_SMOKE set, to show that it still works, and then
// each runs at its smallest size only; a measurement runs them all.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

// True in the CI's short pass.
inline bool BenchSmokeRun()
{
    const char* value = std::getenv("BREVANTA_BENCH_SMOKE");
    return value && *value && *value != '0';
}

// Registers the sizes, or only the first (the smallest) in the short pass.
inline void BenchSizes(benchmark::internal::Benchmark* bench, std::initializer_list<int64_t> sizes)
{
    for (int64_t size : sizes) {
        bench->Arg(size);
        if (BenchSmokeRun())
            break;
    }
}

// One iteration in the short pass: a benchmark whose set-up is long (a data
// set loaded, a batch run) pays it once there, instead of once per round of
// the library's search for an iteration count.
inline void BenchSmokeOnce(benchmark::internal::Benchmark* bench)
{
    if (BenchSmokeRun())
        bench->Iterations(1);
}

// A minimum time for a measurement; the short pass keeps the command line's.
inline void BenchMinTime(benchmark::internal::Benchmark* bench, double seconds)
{
    if (!BenchSmokeRun())
        bench->MinTime(seconds);
}

// In the short pass, a spread of a benchmark's cases instead of all of them:
// every step-th, the first included. A case that costs a fresh memory each
// would otherwise keep the pass busy for minutes.
template <class ROWS>
void BenchSmokeSpread(ROWS* rows, size_t step)
{
    if (!BenchSmokeRun() || step < 2)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < rows->size(); i += step)
        (*rows)[kept++] = std::move((*rows)[i]);
    rows->resize(kept);
}
