// The cost of the workbench's window left alone: the built program started
// as a user starts it (see program_run.h), left until its first frame and a
// few seconds more (the start's work and the window layer's short polling
// after it end), then untouched for 30 s (a second in the CI's short pass).
// Over that span each thread's processor time and wake-ups (voluntary context
// switches) are read from /proc/<pid>/task: the figures are the process's
// share of one core, the share of the window layer's service thread, of the
// memory's update thread and of the viewer's thread (the main thread), and
// the wake-ups per second of each. Processor time on a loaded machine is
// noisy at these levels; the wake-ups are not, and say what costs. Needs a
// display (run under xvfb-run).
#include "bench_sizes.h"
#include "program_run.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using program_run::RUNNING_PROGRAM;
using program_run::THREAD_SAMPLE;

constexpr double kIdleStartTimeoutSeconds = 60.0;
// After the first frame: the start's last work (the vote cache's write, the
// toast that fades) and the window layer's busy period must be over.
constexpr double kIdleSettleSeconds = 5.0;

// Which figure a thread counts in. The kernel keeps 15 bytes of a name
// ("<memory> - Memo"), and the threads the window layer's service thread
// starts (the GL driver's) take its name: the service thread is the first.
std::string IdleThreadGroup(const THREAD_SAMPLE& thread, long mainTid, long serviceTid)
{
    if (thread.tid == mainTid)
        return "viewer";
    if (thread.tid == serviceTid)
        return "sdl_service";
    if (thread.name.find(" - Memo") != std::string::npos)
        return "memory_update";
    return "other";
}

long FirstThreadNamed(const std::vector<THREAD_SAMPLE>& threads, const char* name)
{
    long first = 0;
    for (const THREAD_SAMPLE& thread : threads)
        if (thread.name == name && (first == 0 || thread.tid < first))
            first = thread.tid;
    return first;
}

struct IDLE_FIGURES {
    double cpu = 0.0;
    long long wakeUps = 0;
};

void BM_WorkbenchIdleCpu(benchmark::State& state)
{
    const fs::path folder = program_run::ProgramFolderOrSkip(state);
    if (folder.empty())
        return;
    const double seconds = BenchSmokeRun() ? 1.0 : 30.0;
    std::map<std::string, IDLE_FIGURES> groups;
    double wall = 0.0;
    for (auto _ : state) {
        RUNNING_PROGRAM program(folder);
        // The first frame may be the loading notice: the workbench's line too.
        if (!program.Started() || !program.ReadUntil(": first frame shown", kIdleStartTimeoutSeconds) ||
            !program.ReadUntil("Vote workbench: ", kIdleStartTimeoutSeconds)) {
            state.SkipWithError("no first frame or no workbench within the time-out");
            break;
        }
        program.Drain(kIdleSettleSeconds);
        const auto before = program_run::SampleThreads(program.Pid());
        const double start = program.Elapsed();
        program.Drain(seconds);
        const auto after = program_run::SampleThreads(program.Pid());
        const double span = program.Elapsed() - start;
        if (after.empty() || span < seconds * 0.9) {
            state.SkipWithError("the program ended while idle");
            break;
        }
        wall += span;
        const long serviceTid = FirstThreadNamed(after, "SDL Service");
        state.SetIterationTime(span);
        // Threads are matched by id: one born in the span counts from zero.
        for (const THREAD_SAMPLE& now : after) {
            IDLE_FIGURES used{now.cpuSeconds, now.wakeUps};
            for (const THREAD_SAMPLE& then : before)
                if (then.tid == now.tid) {
                    used.cpu -= then.cpuSeconds;
                    used.wakeUps -= then.wakeUps;
                }
            IDLE_FIGURES& group = groups[IdleThreadGroup(now, program.Pid(), serviceTid)];
            group.cpu += used.cpu;
            group.wakeUps += used.wakeUps;
        }
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (wall <= 0.0)
        return;
    double total = 0.0;
    for (const auto& [name, figures] : groups) {
        total += figures.cpu;
        state.counters[name + "_core_percent"] = figures.cpu / wall * 100.0;
        state.counters[name + "_wakeups_per_s"] = static_cast<double>(figures.wakeUps) / wall;
    }
    state.counters["process_core_percent"] = total / wall * 100.0;
    double load[1] = {0.0};
    getloadavg(load, 1);
    state.counters["load_avg"] = load[0];
}
BENCHMARK(BM_WorkbenchIdleCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
