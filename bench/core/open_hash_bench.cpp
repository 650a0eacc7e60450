// OPEN_HASH: inserting and finding 100k address-like keys.
#include "core/open_hash.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr uint32_t kKeys = 100000;

uintptr_t AddressKey(uint32_t i)
{
    return (uintptr_t{0x7F12} << 32) + uintptr_t{i} * 16;
}

// Growth included: every table starts empty, as the reactivation monitor's does.
void BM_OpenHashInsert(benchmark::State& state)
{
    for (auto _ : state) {
        OPEN_HASH map;
        for (uint32_t i = 1; i <= kKeys; ++i)
            *map.Insert(AddressKey(i)) = i;
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeys);
}
BENCHMARK(BM_OpenHashInsert)->Unit(benchmark::kMillisecond);

void BM_OpenHashFind(benchmark::State& state)
{
    OPEN_HASH map;
    for (uint32_t i = 1; i <= kKeys; ++i)
        *map.Insert(AddressKey(i)) = i;
    // Half the look-ups miss: odd indices beyond the inserted range.
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint32_t i = 1; i <= kKeys; ++i)
            sum += map.Find(AddressKey(i % 2 ? i : kKeys + i))->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeys);
}
BENCHMARK(BM_OpenHashFind)->Unit(benchmark::kMillisecond);

} // namespace
