// Sizes of the benchmarks and their short pass: the CI runs every benchmark
// once with BREVANTA_BENCH_SMOKE set, to show that it still works, and then
// each runs at its smallest size only; a measurement runs them all.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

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
