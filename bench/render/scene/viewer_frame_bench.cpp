// The cost of the offscreen default framebuffer: a viewer of 1280 x 720 with
// the vote window's passes (the UI alone) renders frames with the scene
// renderer's frame (clear of the offscreen buffer and blit) and with the
// shell's minimal frame; the difference per frame is the framebuffer's
// overhead, and the blit alone is timed apart, beside the same blit into a
// second offscreen buffer of the offscreen buffer's formats. On Mesa's
// software driver the two differ by far: between offscreen buffers of one
// format the blit is a copy of memory, while the window's buffer (sRGB-capable
// and stored top down) takes it as a textured draw of every pixel, whatever
// the offscreen colour format. glFinish closes every frame, so the driver's
// work is counted. The two frames alternate in rounds, so that a change of
// the machine's load touches both alike; the figures are
// medians over the rounds, in wall time and in the process's CPU time (the
// driver's threads included). Then the process's CPU share and the paints
// while the window is open and idle. And the frame of the shadow test scene
// with and without its shadow map. Needs a display (run under xvfb-run).
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "render/scene/scene_hooks.h"
#include "render/scene/viewer_scene.h"

#include "bench_sizes.h"
#include "../../../tests/render/scene/shadow_test_scene.h"

#include <benchmark/benchmark.h>

#include "imgui.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A viewer with the vote window's pass mask whose UI draws a few lines of
// text, and which runs posted calls on its own thread.
class FRAME_VIEWER : public GENERICVIEWER {
public:
    std::atomic<int> paints{0};
    void OnRender() override
    {
        GENERICVIEWER::OnRender();
        paints.fetch_add(1);
    }
    FRAME_VIEWER()
    {
        styleCode = 0;
        placeWidth = 1280;
        placeHeight = 720;
        settings.passFlags = VIEWER_PASS_UI;
    }
    void DrawUI() override
    {
        for (int i = 0; i < 20; ++i)
            ImGui::GetBackgroundDrawList()->AddText(ImVec2(10.0f, 10.0f + 18.0f * i), 0xFFFFFFFFu,
                                                    "PLURAL 41.2 %   BORDA 38.9 %   candidates 5   voters 1000");
    }
    void OnViewerCommand(uintptr_t wparam, int32_t* handled) override
    {
        (*reinterpret_cast<std::function<void()>*>(wparam))();
        *handled = 1;
    }
};

uint32_t RunFrameViewer(void* a)
{
    ViewerMain(static_cast<GENERICVIEWER*>(a), "frame benchmark", nullptr, nullptr);
    return 0;
}

// Runs the viewer on a thread of its own; null (the benchmark skipped) when
// it did not start within 20 s.
platform::THREAD* StartViewerThread(GENERICVIEWER& viewer, benchmark::State& state)
{
    platform::THREAD* thread = platform::CreateThread(RunFrameViewer, &viewer);
    if (!thread || !viewer.initialisedEvent.Wait(20000)) {
        state.SkipWithError("the viewer did not start");
        return nullptr;
    }
    return thread;
}

void StopViewerThread(GENERICVIEWER& viewer, platform::THREAD* thread)
{
    viewer.Close(0, 1);
    platform::WaitThread(thread, 15000);
    platform::Release(thread);
}

// Runs f on the viewer's thread; false when it did not run within 60 s.
bool RunOnViewer(GENERICVIEWER& viewer, const std::function<void()>& f)
{
    std::atomic<bool> done{false};
    std::function<void()> call = [&] {
        f();
        done.store(true);
    };
    if (!viewer.PostMessage(WM_VIEWER_COMMAND, reinterpret_cast<uintptr_t>(&call), 0))
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done.load()) {
        if (std::chrono::steady_clock::now() > end) {
            // call must outlive a late run: wait for the end of the viewer.
            viewer.Close(0, 1);
            while (!done.load() && !(viewer.stateFlags.load() & VIEWER_STATE_SHUT_DOWN))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double CpuSeconds()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Milliseconds per frame, of wall time and of the process's CPU time.
struct FRAME_COST {
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

// The cost of one call of step, averaged over count calls, each closed by glFinish.
template <typename STEP>
FRAME_COST CostPerCall(int count, STEP step)
{
    const double c0 = CpuSeconds();
    const int64_t t0 = platform::PerformanceCounter();
    for (int i = 0; i < count; ++i) {
        step();
        glFinish();
    }
    const int64_t t1 = platform::PerformanceCounter();
    FRAME_COST cost;
    cost.wallMs = double(t1 - t0) * 1000.0 / double(platform::PerformanceFrequency()) / count;
    cost.cpuMs = (CpuSeconds() - c0) * 1000.0 / count;
    return cost;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Medians over the rounds of the two frames and of their difference.
struct ROUNDS {
    std::vector<double> with, without, overhead, withCpu, withoutCpu, overheadCpu, blit, blitCpu, offscreenBlit;
};

void BM_VoteWindowFrame(benchmark::State& state)
{
    if (!platform::InitVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    InstallSceneHooks();
    const int frames = BenchSmokeRun() ? 5 : 30;
    const double idleSeconds = BenchSmokeRun() ? 0.5 : 10.0;
    for (auto _ : state) {
        FRAME_VIEWER viewer;
        platform::THREAD* thread = StartViewerThread(viewer, state);
        if (!thread)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the UI's first frames
        ROUNDS rounds;
        int32_t width = 0, height = 0;
        const int roundCount = BenchSmokeRun() ? 1 : 15;
        const bool ran = RunOnViewer(viewer, [&] {
            platform::NativeWindowDrawableSize(viewer.window, &width, &height);
            const VIEWER_SCENE* scene = SceneOf(&viewer);
            GX_DEVICE& device = viewer.device;
            const RENDER_HOOKS* installed = &GetRenderHooks();
            RENDER_HOOKS shellFrame = *installed;
            shellFrame.onRender = nullptr;
            auto frame = [&] { viewer.OnRender(); };
            // The blit alone, from the offscreen buffer onto the back buffer.
            auto blit = [&] {
                device.gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            };
            CostPerCall(5, frame); // warm-up: the framebuffer is built here
            // A second offscreen buffer: colour texture of the default framebuffer's format.
            const GLuint copyFramebuffer = device.NewFramebufferName();
            int32_t copyTexture = device.NewTextureName();
            device.BindTextureIfChanged(0, copyTexture, GL_TEXTURE_2D);
            device.textureUnits.AllocTexture(GL_TEXTURE0, scene->framebuffer.colourFormat, width, height, 1);
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
            device.textureUnits.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                     GLuint(copyTexture), 0);
            device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            for (int round = 0; round < roundCount; ++round) {
                SetRenderHooks(installed);
                CostPerCall(2, frame);
                const FRAME_COST with = CostPerCall(frames, frame);
                device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(scene->framebuffer.framebuffer));
                const FRAME_COST blitted = CostPerCall(frames, blit);
                device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer);
                rounds.offscreenBlit.push_back(CostPerCall(frames, blit).wallMs);
                device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
                SetRenderHooks(&shellFrame);
                CostPerCall(2, frame);
                const FRAME_COST without = CostPerCall(frames, frame);
                rounds.with.push_back(with.wallMs);
                rounds.without.push_back(without.wallMs);
                rounds.overhead.push_back(with.wallMs - without.wallMs);
                rounds.withCpu.push_back(with.cpuMs);
                rounds.withoutCpu.push_back(without.cpuMs);
                rounds.overheadCpu.push_back(with.cpuMs - without.cpuMs);
                rounds.blit.push_back(blitted.wallMs);
                rounds.blitCpu.push_back(blitted.cpuMs);
            }
            SetRenderHooks(installed);
            device.gl.glDeleteFramebuffers(1, &copyFramebuffer);
            device.textureUnits.DeleteTexture(&copyTexture);
        });
        // The open window left alone: paints on demand only.
        const int paintsBefore = viewer.paints.load();
        const double c0 = CpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const double idleCore = (CpuSeconds() - c0) / wall;
        const int idlePaints = viewer.paints.load() - paintsBefore;
        StopViewerThread(viewer, thread);
        if (!ran) {
            state.SkipWithError("the viewer did not run the frames");
            return;
        }
        state.counters["width"] = width;
        state.counters["height"] = height;
        state.counters["frame_ms_default_framebuffer"] = Median(rounds.with);
        state.counters["frame_ms_shell_frame"] = Median(rounds.without);
        state.counters["overhead_ms"] = Median(rounds.overhead);
        state.counters["blit_ms"] = Median(rounds.blit);
        state.counters["offscreen_blit_ms"] = Median(rounds.offscreenBlit);
        state.counters["frame_cpu_ms_default_framebuffer"] = Median(rounds.withCpu);
        state.counters["frame_cpu_ms_shell_frame"] = Median(rounds.withoutCpu);
        state.counters["overhead_cpu_ms"] = Median(rounds.overheadCpu);
        state.counters["blit_cpu_ms"] = Median(rounds.blitCpu);
        state.counters["paints_while_idle"] = idlePaints;
        state.counters["idle_process_core_percent"] = idleCore * 100.0;
    }
    SetRenderHooks(nullptr);
}
BENCHMARK(BM_VoteWindowFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The shadow test scene (ground, one box, light from above at an angle) at
// 640 x 360 with the 3D pass alone: one frame with the shadow map (the
// focus, the light matrix, the cast pass and the shadowed pass) and the same
// frame without shadows, alternating in rounds; milliseconds per frame.
class SHADOW_FRAME_VIEWER : public FRAME_VIEWER {
public:
    SHADOW_FRAME_VIEWER()
    {
        placeWidth = 640;
        placeHeight = 360;
        settings.passFlags = VIEWER_PASS_3D;
    }
    void DrawUI() override {}
    void AddShadowCasters() override { *shadowCasters.Push() = shadow_scene::BoxRecord(); }
    void Draw3DLighted(int32_t kind) override
    {
        if (kind == 3 || kind == 4)
            shadow_scene::DrawScene(*this);
    }
};

void BM_ShadowedFrame(benchmark::State& state)
{
    InstallSceneHooks();
    const int frames = BenchSmokeRun() ? 3 : 20;
    const int roundCount = BenchSmokeRun() ? 1 : 9;
    for (auto _ : state) {
        SHADOW_FRAME_VIEWER viewer;
        platform::THREAD* thread = StartViewerThread(viewer, state);
        if (!thread)
            return;
        std::vector<double> shadowed, plain, shadowedCpu;
        int32_t width = 0, height = 0, mapSize = 0;
        const bool ran = RunOnViewer(viewer, [&] {
            platform::NativeWindowDrawableSize(viewer.window, &width, &height);
            shadow_scene::PlaceCameraAndLight(viewer);
            SceneOf(&viewer)->programSet = 1;
            auto frame = [&] { viewer.OnRender(); };
            for (int round = 0; round < roundCount; ++round) {
                viewer.settings.shadows = 1;
                CostPerCall(2, frame);
                const FRAME_COST with = CostPerCall(frames, frame);
                viewer.settings.shadows = 0;
                CostPerCall(2, frame);
                const FRAME_COST without = CostPerCall(frames, frame);
                shadowed.push_back(with.wallMs);
                shadowedCpu.push_back(with.cpuMs);
                plain.push_back(without.wallMs);
            }
            mapSize = viewer.device.shadowMap.mapWidth;
        });
        StopViewerThread(viewer, thread);
        if (!ran) {
            state.SkipWithError("the viewer did not run the frames");
            return;
        }
        state.counters["width"] = width;
        state.counters["height"] = height;
        state.counters["shadow_map_size"] = mapSize;
        state.counters["frame_ms_shadowed"] = Median(shadowed);
        state.counters["frame_cpu_ms_shadowed"] = Median(shadowedCpu);
        state.counters["frame_ms_without_shadows"] = Median(plain);
    }
    SetRenderHooks(nullptr);
}
BENCHMARK(BM_ShadowedFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
