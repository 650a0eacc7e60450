// The cost of the offscreen default framebuffer: a viewer of 1280 x 720 with
// the vote window's passes (the UI alone) renders frames with the scene
// renderer's frame (clear of the offscreen buffer and blit) and with the
// shell's minimal frame; the difference per frame is the framebuffer's
// overhead, and the blit alone is timed apart. glFinish closes every frame,
// so the driver's work is counted. Then the process's CPU share and the
// paints while the window is open and idle. Needs a
// display (run under xvfb-run).
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "render/scene/scene_hooks.h"
#include "render/scene/viewer_scene.h"

#include "bench_sizes.h"

#include <benchmark/benchmark.h>

#include "imgui.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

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

uint32_t RunViewer(void* a)
{
    ViewerMain(static_cast<GENERICVIEWER*>(a), "frame benchmark", nullptr, nullptr);
    return 0;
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

// Milliseconds per frame over frames frames, each closed by glFinish.
double MillisecondsPerFrame(GENERICVIEWER& viewer, int frames)
{
    const int64_t t0 = platform::PerformanceCounter();
    for (int i = 0; i < frames; ++i) {
        viewer.OnRender();
        glFinish();
    }
    const int64_t t1 = platform::PerformanceCounter();
    return double(t1 - t0) * 1000.0 / double(platform::PerformanceFrequency()) / frames;
}

void BM_VoteWindowFrame(benchmark::State& state)
{
    if (!platform::InitVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    InstallSceneHooks();
    const int frames = BenchSmokeRun() ? 5 : 200;
    const double idleSeconds = BenchSmokeRun() ? 0.5 : 10.0;
    for (auto _ : state) {
        FRAME_VIEWER viewer;
        platform::THREAD* thread = platform::CreateThread(RunViewer, &viewer);
        if (!thread || !viewer.initialisedEvent.Wait(20000)) {
            state.SkipWithError("the viewer did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the UI's first frames
        double withFramebuffer = 0.0, withoutFramebuffer = 0.0, blitOnly = 0.0;
        int32_t width = 0, height = 0;
        const bool ran = RunOnViewer(viewer, [&] {
            platform::NativeWindowDrawableSize(viewer.window, &width, &height);
            MillisecondsPerFrame(viewer, 5); // warm-up: the framebuffer is built here
            withFramebuffer = MillisecondsPerFrame(viewer, frames);
            // The blit alone, from the offscreen buffer onto the back buffer.
            const VIEWER_SCENE* scene = SceneOf(&viewer);
            GX_DEVICE& device = viewer.device;
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(scene->framebuffer.framebuffer));
            const int64_t t0 = platform::PerformanceCounter();
            for (int i = 0; i < frames; ++i) {
                device.gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                glFinish();
            }
            blitOnly = double(platform::PerformanceCounter() - t0) * 1000.0 / double(platform::PerformanceFrequency()) /
                       frames;
            device.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            const RENDER_HOOKS* installed = &GetRenderHooks();
            RENDER_HOOKS shellFrame = *installed;
            shellFrame.onRender = nullptr;
            SetRenderHooks(&shellFrame);
            MillisecondsPerFrame(viewer, 5);
            withoutFramebuffer = MillisecondsPerFrame(viewer, frames);
            SetRenderHooks(installed);
        });
        // The open window left alone: paints on demand only.
        const int paintsBefore = viewer.paints.load();
        const double c0 = CpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const double idleCore = (CpuSeconds() - c0) / wall;
        const int idlePaints = viewer.paints.load() - paintsBefore;
        viewer.Close(0, 1);
        platform::WaitThread(thread, 15000);
        platform::Release(thread);
        if (!ran) {
            state.SkipWithError("the viewer did not run the frames");
            return;
        }
        state.counters["width"] = width;
        state.counters["height"] = height;
        state.counters["frame_ms_default_framebuffer"] = withFramebuffer;
        state.counters["frame_ms_shell_frame"] = withoutFramebuffer;
        state.counters["overhead_ms"] = withFramebuffer - withoutFramebuffer;
        state.counters["blit_ms"] = blitOnly;
        state.counters["paints_while_idle"] = idlePaints;
        state.counters["idle_process_core_percent"] = idleCore * 100.0;
    }
    SetRenderHooks(nullptr);
}
BENCHMARK(BM_VoteWindowFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
