// A fresh memory's cost: building and ending a bare MEMORY, and reading a
// small dump into one, as the dump reader's fuzzer does for every input (it
// must run at least 500 inputs a second in the fuzz build, where sanitizers
// slow everything down several times).
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The shape of the fuzzer's seeds: a few named concepts and a relation.
const std::string kSmallDump = "{Cfg:[],\nMemU:[],\nSni:[],\nCon:[{I:0},\n{I:1,F:96,D:1},\n{I:2},\n],\n"
                               "Rel:[],\nClu:[{N:\"person\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n"
                               "{N:\"inheriteAction\",I:1,D:[{T:\"Vq=9>\",I:1}]},\n"
                               "{N:\"voter\",I:2,D:[{T:\"Vq=9>\",I:2}]},\n],\n}";

void BM_FreshMemory(benchmark::State& state)
{
    for (auto _ : state) {
        MEMORY memory;
        benchmark::DoNotOptimize(&memory);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreshMemory)->Unit(benchmark::kMicrosecond);

void BM_SmallDumpIntoFreshMemory(benchmark::State& state)
{
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        if (ParseDumpText(&memory, kSmallDump.data(), kSmallDump.size(), GetProcessDumpConfig()) && sink)
            WriteDumpToFile(&memory, sink, GetProcessDumpConfig());
    }
    if (sink)
        std::fclose(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallDumpIntoFreshMemory)->Unit(benchmark::kMicrosecond);

} // namespace
