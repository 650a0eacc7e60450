// The shadow focus of one view: ComputeShadowFocus with 100 caster boxes
// spread over the visible ground, an oblique light, the view of a camera 10
// units up looking down the +z axis. Target: 50 microseconds per call. No
// display needed.
#include "render/scene/shadow_focus.h"

#include <benchmark/benchmark.h>

namespace {

SHADOW_CASTER_BOX_t Box(double x, double z, double size, double height)
{
    SHADOW_CASTER_BOX_t box{};
    const double xs[4] = {x, x + size, x + size, x};
    const double zs[4] = {z, z, z + size, z + size};
    for (int i = 0; i < 4; ++i) {
        box.corners[i] = {xs[i], 0.0, zs[i]};
        box.corners[i + 4] = {xs[i], height, zs[i]};
    }
    return box;
}

void BM_ComputeShadowFocus(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    DYN_ARRAY<SHADOW_CASTER_BOX_t> casters;
    for (int32_t i = 0; i < count; ++i)
        *casters.Push() = Box(-20.0 + 4.0 * (i % 10), 5.0 + 6.0 * (i / 10), 1.5, 1.0 + 0.1 * (i % 7));
    const VEC3D eye{0, 10, -10}, target{0, 0, 10}, light{0.3, -1.0, 0.2};
    GX_SHADOW_FOCUS_t focus{};
    int32_t made = 0;
    for (auto _ : state) {
        made += ComputeShadowFocus(nullptr, &focus, eye, target, 0.0, 0.6, 0.34, 1.0, 200.0, light, casters, 0, 1.0);
        benchmark::DoNotOptimize(focus);
    }
    if (made != int32_t(state.iterations()))
        state.SkipWithError("the focus was not made");
    casters.Free();
}
BENCHMARK(BM_ComputeShadowFocus)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
