// CPU time of an idle viewer: a viewer with nothing to do must stay close to
// zero (paint on demand, a 20 ms idle wait). Measures the process's user and
// system time (getrusage) over 10 s of a settled viewer, once with the
// viewer and once with the window layer alone, and reports both as a share
// of one core (the CI's short pass measures half a second of each). Needs a
// display (run under xvfb-run).
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "shell/viewer/generic_viewer.h"

#include "bench_sizes.h"
#include "core_share.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class IDLE_VIEWER : public GENERICVIEWER {
public:
    std::atomic<int> paints{0};
    void OnRender() override
    {
        GENERICVIEWER::OnRender();
        paints.fetch_add(1);
    }
};

uint32_t RunViewer(void* a)
{
    ViewerMain(static_cast<GENERICVIEWER*>(a), "idle viewer", nullptr, nullptr);
    return 0;
}

void BM_IdleViewerCpu(benchmark::State& state)
{
    if (!platform::InitVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const double seconds = BenchSmokeRun() ? 0.5 : 10.0;
    for (auto _ : state) {
        // The window layer alone (its service thread pumps the display).
        const double layer = MeasureCoreShare(seconds);

        IDLE_VIEWER viewer;
        platform::THREAD* thread = platform::CreateThread(RunViewer, &viewer);
        if (!thread || !viewer.initialisedEvent.Wait(20000)) {
            state.SkipWithError("the viewer did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 10.0)); // the UI settles
        const int paintsBefore = viewer.paints.load();
        const double withViewer = MeasureCoreShare(seconds);
        const int paints = viewer.paints.load() - paintsBefore;
        viewer.Close(0, 1);
        platform::WaitThread(thread, 15000);
        platform::Release(thread);

        state.counters["process_core_percent"] = withViewer * 100.0;
        state.counters["window_layer_core_percent"] = layer * 100.0;
        state.counters["viewer_core_percent"] = (withViewer - layer) * 100.0;
        state.counters["paints_while_idle"] = paints;
    }
}
BENCHMARK(BM_IdleViewerCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
