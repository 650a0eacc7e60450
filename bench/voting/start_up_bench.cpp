// The program's start as a user sees it: from the exec of the built program
// to its first painted frame, with the embedded data set and no vote cache
// (as after an install); BREVANTA_BENCH_PROGRAM names another build of the
// program to time. The program runs from a temporary copy of its folder; each run is timed from the fork to the log line the viewer writes
// once its first rendered frame is swapped ("...: first frame shown"), and
// to the line that says the workbench's electorate is made ("Vote
// workbench: ..."), the end of the memory load and data set creation. Then
// the program is killed. The figures are the mean, the lowest and the
// highest over the runs, beside the machine's load average (the machine is
// shared: a loaded machine starts slower) and the processor time the
// program's main thread and all its threads had used by the later of the
// two lines, which a loaded machine stretches far less. The first frame
// comes before the electorate's line when the window is up while the memory
// still loads (it then shows the loading notice). Needs a display (run under
// xvfb-run).
#include "bench_sizes.h"
#include "program_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using program_run::RUNNING_PROGRAM;
using program_run::StatCpuSeconds;

constexpr double kStartTimeoutSeconds = 60.0;

struct START_TIMES {
    double electorate = -1.0; // seconds to the electorate's line
    double firstFrame = -1.0; // seconds to the first frame's line
    double mainCpu = 0.0;     // processor seconds of the main thread by then
    double allCpu = 0.0;      // of all the program's threads
};

// Starts the program in folder and reads its output until the first frame's
// line (or the time-out, or its end); the program is killed then.
START_TIMES RunOnce(const fs::path& folder)
{
    START_TIMES times;
    RUNNING_PROGRAM program(folder);
    if (!program.Started())
        return times;
    // The first frame (the loading notice while the memory loads) and the
    // electorate's line come in either order.
    constexpr const char* kElectorateLine = "Vote workbench: ";
    constexpr const char* kFirstFrameLine = ": first frame shown";
    program.Watch(kElectorateLine);
    program.Watch(kFirstFrameLine);
    program.ReadUntil(kElectorateLine, kStartTimeoutSeconds);
    if (!program.ReadUntil(kFirstFrameLine, kStartTimeoutSeconds))
        return times;
    times.electorate = program.SeenAt(kElectorateLine);
    times.firstFrame = program.SeenAt(kFirstFrameLine);
    const std::string pid = std::to_string(program.Pid());
    times.allCpu = StatCpuSeconds("/proc/" + pid + "/stat");
    times.mainCpu = StatCpuSeconds("/proc/" + pid + "/task/" + pid + "/stat");
    return times;
}

void BM_ExecToFirstFrame(benchmark::State& state)
{
    const fs::path folder = program_run::ProgramFolderOrSkip(state);
    if (folder.empty())
        return;
    double lowest = 1e9, highest = 0.0, electorate = 0.0, mainCpu = 0.0, allCpu = 0.0;
    for (auto _ : state) {
        const START_TIMES times = RunOnce(folder);
        if (times.firstFrame < 0) {
            state.SkipWithError("no first frame within the time-out");
            break;
        }
        state.SetIterationTime(times.firstFrame);
        lowest = std::min(lowest, times.firstFrame);
        highest = std::max(highest, times.firstFrame);
        electorate += times.electorate;
        mainCpu += times.mainCpu;
        allCpu += times.allCpu;
    }
    std::error_code error;
    fs::remove_all(folder, error);
    double load[1] = {0.0};
    getloadavg(load, 1);
    state.counters["first_frame_min_s"] = lowest;
    state.counters["first_frame_max_s"] = highest;
    const double runs = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["electorate_mean_s"] = electorate / runs;
    state.counters["main_thread_cpu_s"] = mainCpu / runs;
    state.counters["all_threads_cpu_s"] = allCpu / runs;
    state.counters["load_avg"] = load[0];
}
BENCHMARK(BM_ExecToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmokeRun() ? 1 : 7);

} // namespace
