// The cost of the post-processing chain on the shadow test scene's frame
// (3D pass alone, no shadows) under Mesa's software driver: at 1280 x 720
// the frame with the chain switched off, with the chain on and every pass
// off (the copies of the frame, the depth copy and the depth statistics)
// and with ambient occlusion alone, and at 640 x 360 the frame with each
// built pass on alone; then the first-frame build of the environment at
// its default sizes.
// The frames alternate in rounds and glFinish closes each, so that a change
// of the machine's load touches them alike; the figures are medians of
// milliseconds per frame. Needs a display (run under xvfb-run).
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "render/scene/scene_hooks.h"
#include "render/scene/viewer_scene.h"

#include "bench_sizes.h"
#include "../../../tests/render/scene/shadow_test_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class CHAIN_VIEWER : public GENERICVIEWER {
public:
    CHAIN_VIEWER(int32_t width, int32_t height)
    {
        styleCode = 0;
        placeWidth = width;
        placeHeight = height;
        settings.passFlags = VIEWER_PASS_3D;
    }
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 4)
            shadow_scene::DrawScene(*this);
    }
    void OnViewerCommand(uintptr_t wparam, int32_t* handled) override
    {
        (*reinterpret_cast<std::function<void()>*>(wparam))();
        *handled = 1;
    }
};

uint32_t RunChainViewer(void* a)
{
    ViewerMain(static_cast<GENERICVIEWER*>(a), "chain benchmark", nullptr, nullptr);
    return 0;
}

// Runs f on the viewer's thread (started and stopped here); false when the
// viewer did not start or f did not end within 120 s.
bool WithViewer(CHAIN_VIEWER& viewer, const std::function<void()>& f)
{
    platform::THREAD* thread = platform::CreateThread(RunChainViewer, &viewer);
    if (!thread || !viewer.initialisedEvent.Wait(20000))
        return false;
    std::atomic<bool> done{false};
    std::function<void()> call = [&] {
        f();
        done.store(true);
    };
    bool ran = viewer.PostMessage(WM_VIEWER_COMMAND, reinterpret_cast<uintptr_t>(&call), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ran && !done.load()) {
        if (std::chrono::steady_clock::now() > end) {
            ran = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    viewer.Close(0, 1);
    // call must outlive a late run: the viewer's end comes first.
    while (!done.load() && !(viewer.stateFlags.load() & VIEWER_STATE_SHUT_DOWN))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::WaitThread(thread, 15000);
    platform::Release(thread);
    return ran && done.load();
}

// Milliseconds per frame over count frames, each closed by glFinish.
double FrameMs(GENERICVIEWER& viewer, int count)
{
    auto finish = reinterpret_cast<void (*)()>(platform::GetProcAddress("glFinish"));
    const int64_t frequency = platform::PerformanceFrequency();
    const int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < count; ++i) {
        viewer.OnRender();
        if (finish)
            finish();
    }
    return double(platform::PerformanceCounter() - start) * 1000.0 / double(frequency) / count;
}

double ChainMedian(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The frame at a size under each set-up, alternating in rounds.
struct SETUP {
    const char* counter;
    std::function<void(VIEWER_SCENE&)> apply;
};

bool MeasureFrames(int32_t width, int32_t height, const std::vector<SETUP>& setups, benchmark::State& state)
{
    const int frames = BenchSmokeRun() ? 2 : 10;
    const int rounds = BenchSmokeRun() ? 1 : 7;
    CHAIN_VIEWER viewer(width, height);
    std::vector<std::vector<double>> ms(setups.size());
    const bool ran = WithViewer(viewer, [&] {
        shadow_scene::PlaceCameraAndLight(viewer);
        VIEWER_SCENE& scene = *SceneOf(&viewer);
        scene.programSet = 1;
        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < setups.size(); ++i) {
                setups[i].apply(scene);
                FrameMs(viewer, 2); // the targets of the set-up are built
                ms[i].push_back(FrameMs(viewer, frames));
            }
    });
    if (!ran)
        return false;
    for (size_t i = 0; i < setups.size(); ++i)
        state.counters[setups[i].counter] = ChainMedian(ms[i]);
    return true;
}

void AllOff(VIEWER_SCENE& s)
{
    s.postprocess.bEnabled = 1;
    s.bloom = s.fog = s.depthOfField = s.volumetricLighting = s.smaa = s.ssao = 0;
    s.postprocess.GENERIC.bEnabled = 0;
}

void BM_PostprocessChain(benchmark::State& state)
{
    InstallSceneHooks();
    for (auto _ : state) {
        const std::vector<SETUP> full = {
            {"ms_1280x720_no_chain", [](VIEWER_SCENE& s) { AllOff(s); s.postprocess.bEnabled = 0; }},
            {"ms_1280x720_chain_all_off", AllOff},
            {"ms_1280x720_ambient_occlusion", [](VIEWER_SCENE& s) { AllOff(s); s.ssao = 1; }},
        };
        const std::vector<SETUP> passes = {
            {"ms_640x360_all_off", AllOff},
            {"ms_640x360_bloom", [](VIEWER_SCENE& s) { AllOff(s); s.bloom = 1; }},
            {"ms_640x360_fog", [](VIEWER_SCENE& s) { AllOff(s); s.fog = 1; }},
            {"ms_640x360_ambient_occlusion", [](VIEWER_SCENE& s) { AllOff(s); s.ssao = 1; }},
            {"ms_640x360_volumetric", [](VIEWER_SCENE& s) { AllOff(s); s.volumetricLighting = 1; }},
            {"ms_640x360_depth_of_field", [](VIEWER_SCENE& s) { AllOff(s); s.depthOfField = 1; }},
            {"ms_640x360_rain", [](VIEWER_SCENE& s) { AllOff(s); s.postprocess.GENERIC.bEnabled = 1; }},
            {"ms_640x360_smaa_temporal", [](VIEWER_SCENE& s) { AllOff(s); s.smaa = 1; s.postprocess.SMAA.bTemporal = 1; }},
            {"ms_640x360_smaa_single", [](VIEWER_SCENE& s) { AllOff(s); s.smaa = 1; s.postprocess.SMAA.bTemporal = 0; }},
            {"ms_640x360_env_background", [](VIEWER_SCENE& s) { AllOff(s); s.envMapBackground = 1; }},
        };
        // The short pass runs each pass once, at the smaller size only (the
        // whole-frame set-ups at 1280x720 are left to a measurement).
        const bool ran = BenchSmokeRun() ? MeasureFrames(640, 360, passes, state)
                                         : MeasureFrames(1280, 720, full, state) && MeasureFrames(640, 360, passes, state);
        if (!ran) {
            state.SkipWithError("the viewer did not run the frames");
            break;
        }
    }
    SetRenderHooks(nullptr);
}
BENCHMARK(BM_PostprocessChain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The environment as a viewer's first frame builds it: the cubes, the BRDF
// table, the sky and the filtered maps, at the record's default sizes.
void BM_EnvironmentFirstBuild(benchmark::State& state)
{
    InstallSceneHooks();
    for (auto _ : state) {
        CHAIN_VIEWER viewer(64, 64);
        // No 3D pass: the viewer's own frames build no environment first.
        viewer.settings.passFlags = VIEWER_PASS_UI;
        double seconds[2] = {};
        const bool ran = WithViewer(viewer, [&] {
            auto finish = reinterpret_cast<void (*)()>(platform::GetProcAddress("glFinish"));
            // The second build finds the process's BRDF table.
            for (double& s : seconds) {
                TAV::POSTPROCESS::ENV_MAP::DATA env;
                const int64_t start = platform::PerformanceCounter();
                env.Init(&viewer.device);
                env.Render();
                if (finish)
                    finish();
                s = double(platform::PerformanceCounter() - start) / double(platform::PerformanceFrequency());
            }
        });
        if (!ran) {
            state.SkipWithError("the viewer did not run");
            break;
        }
        state.counters["s_first_build_defaults"] = seconds[0];
        state.counters["s_later_build_defaults"] = seconds[1];
    }
    SetRenderHooks(nullptr);
}
BENCHMARK(BM_EnvironmentFirstBuild)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
