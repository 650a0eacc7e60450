// ID_TREE: look-ups in a tree of 100k keys, and building trees by insertion.
#include "core/id_tree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint32_t> RandomKeys(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> keys(n);
    for (uint32_t& key : keys)
        key = static_cast<uint32_t>(random());
    return keys;
}

void BM_IdTreeFind(benchmark::State& state)
{
    const size_t n = 100000;
    std::vector<uint32_t> keys = RandomKeys(n, 1);
    ID_TREE tree;
    for (size_t i = 0; i < n; ++i)
        tree.Insert(keys[i], i);
    // Present keys in an order unrelated to insertion.
    std::vector<uint32_t> probes = RandomKeys(4096, 2);
    for (uint32_t& probe : probes)
        probe = keys[probe % n];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.Find(probes[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IdTreeFind);

// Absent keys walk the whole height of the tree.
void BM_IdTreeFindAbsent(benchmark::State& state)
{
    const size_t n = 100000;
    ID_TREE tree;
    for (uint32_t i = 0; i < n; ++i)
        tree.Insert(i * 2, i);
    uint32_t key = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.Find(key));
        key = (key + 2 * 7919) % (2 * n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IdTreeFindAbsent);

// Builds a tree of range(0) keys per iteration on a pool kept by a clear, so
// that node blocks are allocated once; range(1) 1 gives ascending keys.
void BM_IdTreeInsert(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> keys = RandomKeys(n, 3);
    if (state.range(1))
        for (size_t i = 0; i < n; ++i)
            keys[i] = static_cast<uint32_t>(i);
    ID_TREE tree;
    for (auto _ : state) {
        tree.Clear();
        for (size_t i = 0; i < n; ++i)
            tree.Insert(keys[i], i);
        benchmark::DoNotOptimize(tree.root);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_IdTreeInsert)->Args({1000, 0})->Args({100000, 0})->Args({100000, 1});

} // namespace
