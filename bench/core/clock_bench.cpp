// Clocks and precise waits: the cost of a counter read, and how far past its
// deadline a precise wait returns (overshoot counters in microseconds).
#include "core/clock.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void BM_PerformanceCounter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PerformanceCounter());
}
BENCHMARK(BM_PerformanceCounter);

void BM_TimeStampCounter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::TimeStampCounter());
}
BENCHMARK(BM_TimeStampCounter);

// Argument: the wait in microseconds (200 busy-waits, 2000 sleeps on a slot).
// The median shows the usual accuracy; the mean and the worst case show what
// a loaded machine's scheduling adds.
void BM_PreciseWait(benchmark::State& state)
{
    const float ms = static_cast<float>(state.range(0)) / 1000.0f;
    const double wantedUs = static_cast<double>(state.range(0));
    std::vector<double> overshootUs;
    overshootUs.reserve(1000);
    for (auto _ : state) {
        const int64_t start = platform::PerformanceCounter();
        PreciseWait(ms);
        const int64_t elapsedNs = CounterToUnits(platform::PerformanceCounter() - start, 1000000000);
        overshootUs.push_back(static_cast<double>(elapsedNs) / 1000.0 - wantedUs);
    }
    if (overshootUs.empty())
        return;
    std::sort(overshootUs.begin(), overshootUs.end());
    double total = 0;
    for (double o : overshootUs)
        total += o;
    state.counters["median_overshoot_us"] = overshootUs[overshootUs.size() / 2];
    state.counters["mean_overshoot_us"] = total / static_cast<double>(overshootUs.size());
    state.counters["worst_overshoot_us"] = overshootUs.back();
}
BENCHMARK(BM_PreciseWait)->Arg(200)->Arg(2000)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace
