// Element pools and locks: a take/give pair on a warm pool, chunk growth (with
// and without a live list), and
// the same pair through a named record pool's lock.
#include "core/element_pool.h"
#include "core/named_record_pool.h"
#include "core/spin_lock.h"

#include <benchmark/benchmark.h>

namespace {

// Steady state: the free list serves every take, no heap call.
void TakeGive(benchmark::State& state, POOL_LIVE_LIST list)
{
    ELEMENT_POOL pool;
    pool.Init(32, list);
    pool.Give(pool.Take());
    for (auto _ : state) {
        uint8_t* cell = pool.Take();
        benchmark::DoNotOptimize(cell);
        pool.Give(cell);
    }
    pool.FreeChunks();
}

// Filling a fresh pool: one heap call per 100 cells.
void Fill(benchmark::State& state, POOL_LIVE_LIST list)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ELEMENT_POOL pool;
        pool.Init(96, list);
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(pool.Take());
        pool.FreeChunks();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// A pool that keeps a live list (the walked types), and one that does not
// (every other type).
void BM_ElementPoolTakeGive(benchmark::State& state)
{
    TakeGive(state, POOL_LIVE_LIST_KEPT);
}
BENCHMARK(BM_ElementPoolTakeGive);

void BM_ElementPoolTakeGiveWalkLess(benchmark::State& state)
{
    TakeGive(state, POOL_LIVE_LIST_NONE);
}
BENCHMARK(BM_ElementPoolTakeGiveWalkLess);

void BM_ElementPoolFill(benchmark::State& state)
{
    Fill(state, POOL_LIVE_LIST_KEPT);
}
BENCHMARK(BM_ElementPoolFill)->Arg(100)->Arg(10000);

void BM_ElementPoolFillWalkLess(benchmark::State& state)
{
    Fill(state, POOL_LIVE_LIST_NONE);
}
BENCHMARK(BM_ElementPoolFillWalkLess)->Arg(100)->Arg(10000);

void BM_NamedRecordPoolTakeGive(benchmark::State& state)
{
    TYPE_DESC_BASE* type = RegisterNamedRecordPool(nullptr, "BENCH_POOL", 32);
    for (auto _ : state) {
        void* record = type->Take();
        benchmark::DoNotOptimize(record);
        type->Give(record);
    }
}
BENCHMARK(BM_NamedRecordPoolTakeGive);

void BM_SpinLockUncontended(benchmark::State& state)
{
    int32_t word = 0;
    for (auto _ : state) {
        SPIN_GUARD guard(&word);
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_SpinLockUncontended);

} // namespace
