// The workbench's own peak memory at start: the built program started as a
// user starts it (see program_run.h), its private dirty pages read every
// 10 ms from the exec until its first frame and its workbench and 3 s more (half a second in
// the CI's short pass), the peak kept. The share of the window system and the
// OpenGL driver is measured the same way on gl_baseline_window, a program of
// ours that only opens a window of the same size with the same context
// request through the platform layer and presents cleared frames: SDL, the X
// connection, Mesa and LLVM loaded and initialised, the context and its frame
// buffers. What the driver does for our own drawing (the compiled shaders and
// their LLVM code, textures, vertex buffers, the frames' rasterisation) is
// not in the baseline: it counts as ours. own_MB is the workbench's peak less
// the baseline's peak.
//
// A cross-check, read once at the end of the hold: the private dirty pages of
// each process by mapping (/proc/<pid>/smaps), the driver's libraries'
// mappings apart. Those are only the libraries' written data pages: LLVM's
// and Mesa's allocations sit in the heap and anonymous mappings with ours,
// which is why the baseline program, not this sum, gives the driver's share.
// VmHWM (the resident peak, shared pages included) is reported beside. The
// copied folder is written to the disk before the start: the page cache of a
// freshly copied executable is dirty, and would count as the program's.
// Needs a display (run under xvfb-run).
#include "bench_sizes.h"
#include "process_memory.h"
#include "program_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using process_memory::MAPPING_SHARES;
using process_memory::MEMORY_SAMPLE;
using program_run::RUNNING_PROGRAM;

constexpr double kMemoryStartTimeoutSeconds = 60.0;
constexpr double kMemorySampleSeconds = 0.010;
constexpr double kKbPerMb = 1024.0;
// The size of the workbench's window as it opens on the benchmarks' display
// (xvfb-run's 1280x1024 screen): the baseline's window has it, so that its
// frame buffers weigh the same.
constexpr const char* kBaselineWidth = "1280";
constexpr const char* kBaselineHeight = "720";

struct MEMORY_RUN {
    bool complete = false;
    long long privateDirtyPeakKb = 0;
    long long highWaterKb = 0;
    MAPPING_SHARES shares; // at the end of the hold
};

// Samples a started program until its first frame's line and, when given,
// its ready line (the workbench's: either may come first, the window showing
// a loading notice while the memory loads) and holdSeconds more; incomplete
// when it shows no frame or is not ready in time, or ends.
MEMORY_RUN SampleProgramMemory(RUNNING_PROGRAM& program, double holdSeconds, const char* readyLine = nullptr)
{
    MEMORY_RUN run;
    if (!program.Started())
        return run;
    auto sample = [&run, &program] {
        const MEMORY_SAMPLE now = process_memory::SampleMemory(program.Pid());
        run.privateDirtyPeakKb = std::max(run.privateDirtyPeakKb, now.privateDirtyKb);
        run.highWaterKb = std::max(run.highWaterKb, now.highWaterKb);
        return now.highWaterKb > 0;
    };
    bool shown = false;
    while (!shown && program.Elapsed() < kMemoryStartTimeoutSeconds) {
        if (!sample())
            return run;
        // Each call reads for at most one sample period while its line is
        // still to come (a line already seen answers at once).
        shown = program.ReadUntil("first frame shown", kMemorySampleSeconds) &&
                (!readyLine || program.ReadUntil(readyLine, kMemorySampleSeconds));
    }
    if (!shown)
        return run;
    const double holdEnd = program.Elapsed() + holdSeconds;
    while (program.Elapsed() < holdEnd) {
        if (!sample())
            return run;
        program.Drain(kMemorySampleSeconds);
    }
    run.shares = process_memory::ReadMappingShares(program.Pid());
    run.complete = sample();
    return run;
}

void ReportMemoryRun(benchmark::State& state, const std::string& prefix, const MEMORY_RUN& run)
{
    state.counters[prefix + "_private_dirty_peak_MB"] = static_cast<double>(run.privateDirtyPeakKb) / kKbPerMb;
    state.counters[prefix + "_vmhwm_MB"] = static_cast<double>(run.highWaterKb) / kKbPerMb;
    state.counters[prefix + "_heap_MB"] = static_cast<double>(run.shares.heapKb) / kKbPerMb;
    state.counters[prefix + "_anonymous_MB"] = static_cast<double>(run.shares.anonymousKb) / kKbPerMb;
    state.counters[prefix + "_driver_libraries_MB"] = static_cast<double>(run.shares.driverFilesKb) / kKbPerMb;
    state.counters[prefix + "_other_files_MB"] = static_cast<double>(run.shares.otherFilesKb) / kKbPerMb;
}

void BM_WorkbenchOwnMemory(benchmark::State& state)
{
    const fs::path folder = program_run::ProgramFolderOrSkip(state);
    if (folder.empty())
        return;
    program_run::FlushCopiedFolder(folder);
    const double hold = BenchSmokeRun() ? 0.5 : 3.0;
    MEMORY_RUN workbench, baseline;
    for (auto _ : state) {
        {
            RUNNING_PROGRAM program(folder);
            workbench = SampleProgramMemory(program, hold, "Vote workbench: ");
        }
        if (!workbench.complete) {
            state.SkipWithError("the workbench showed no frame within the time-out, or ended");
            break;
        }
        {
            RUNNING_PROGRAM program(folder, BREVANTA_GL_BASELINE_PROGRAM,
                                    {kBaselineWidth, kBaselineHeight, std::to_string(hold + 30.0)});
            baseline = SampleProgramMemory(program, hold);
        }
        if (!baseline.complete) {
            state.SkipWithError("the GL baseline program showed no frame within the time-out, or ended");
            break;
        }
        state.SetIterationTime(hold);
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (!workbench.complete || !baseline.complete)
        return;
    ReportMemoryRun(state, "workbench", workbench);
    ReportMemoryRun(state, "gl_baseline", baseline);
    state.counters["own_MB"] =
        static_cast<double>(workbench.privateDirtyPeakKb - baseline.privateDirtyPeakKb) / kKbPerMb;
}
BENCHMARK(BM_WorkbenchOwnMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
