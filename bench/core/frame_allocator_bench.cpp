// Frame allocators against the C heap: an allocation and free of one small
// block, and a FRAME_MARK scope of N allocations against N mallocs and frees.
#include "core/frame_allocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kScopeSizes[4] = {24, 40, 200, 72};

// One small block taken and given back on the thread's allocator: a bump and a
// pop (a block kept live below stops the free from resetting the allocator).
void BM_FrameAllocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    FRAME_SCOPE scope;
    FRAME_ALLOCATOR* a = scope.allocator;
    void* keeper = a->Alloc(8);
    for (auto _ : state) {
        void* p = a->Alloc(size);
        benchmark::DoNotOptimize(p);
        a->Free(p);
    }
    a->Free(keeper);
}
BENCHMARK(BM_FrameAllocFree)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

void BM_MallocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

// N blocks inside a mark, freed in allocation order (so only the last pops)
// and reclaimed together by the mark's release.
void BM_FrameMarkScope(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<void*> blocks(static_cast<size_t>(n));
    FRAME_SCOPE scope;
    FRAME_ALLOCATOR* a = scope.allocator;
    void* keeper = a->Alloc(8);
    for (auto _ : state) {
        FRAME_MARK mark(a);
        for (int i = 0; i < n; ++i) {
            blocks[static_cast<size_t>(i)] = a->Alloc(kScopeSizes[i & 3]);
            benchmark::DoNotOptimize(blocks[static_cast<size_t>(i)]);
        }
        for (int i = 0; i < n; ++i)
            a->Free(blocks[static_cast<size_t>(i)]);
    }
    a->Free(keeper);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_FrameMarkScope)->Arg(8)->Arg(64)->Arg(512);

void BM_MallocScope(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<void*> blocks(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            blocks[static_cast<size_t>(i)] = std::malloc(kScopeSizes[i & 3]);
            benchmark::DoNotOptimize(blocks[static_cast<size_t>(i)]);
        }
        for (int i = 0; i < n; ++i)
            std::free(blocks[static_cast<size_t>(i)]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_MallocScope)->Arg(8)->Arg(64)->Arg(512);

} // namespace
