// The time of one hot reload: the generator run on a shader project (its
// composition, the stage files and the validator's checks) and the stage
// files read back into the descriptors, without GL (nothing is built, so the
// releases are free). Argument 0: the UI's project; 1: the library's and the
// UI's, the whole reload. The short pass of the CI runs the UI's only.
#include "../../bench_sizes.h"

#include "render/shaders/shader_library.h"
#include "render/shaders/shader_library_hooks.h"
#include "shell/viewer/shader_reload.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ShaderReload(benchmark::State& state)
{
    InstallShaderLibraryHooks();
    const SHADER_RELOAD_PATHS defaults = LoadShaderReloadPaths("/nonexistent/ShaderReload.json");
    SHADER_RELOAD_PATHS paths = defaults;
    if (state.range(0) == 0)
        paths.libraryProject = "/nonexistent/none.shader_project"; // reported unavailable, nothing run
    const SHADER_DESC_t saved = g_shaderDescriptors[112];
    for (auto _ : state)
        ReloadShaderProjects(nullptr, paths);
    if (g_shaderDescriptors[112].fragment == saved.fragment && state.range(0) == 1)
        state.SkipWithError("the library's project was not re-read");
}
BENCHMARK(BM_ShaderReload)->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {0, 1}); })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
