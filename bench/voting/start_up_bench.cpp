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
// program's main thread and all its threads had used by the first frame,
// which a loaded machine stretches far less. Needs a display (run under
// xvfb-run).
#include "bench_sizes.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using StartClock = std::chrono::steady_clock;

constexpr int kStartTimeoutMs = 60000;

// A copy of the program's folder without the files a user's earlier runs
// leave (the vote cache) and without the data set file (the embedded one is
// read). Empty on failure.
fs::path ProgramPath()
{
    const char* other = std::getenv("BREVANTA_BENCH_PROGRAM");
    return fs::path(other && *other ? other : BREVANTA_PROGRAM);
}

fs::path CopyProgramFolder()
{
    const fs::path program = ProgramPath();
    char pattern[] = "/tmp/brevanta-start-XXXXXX";
    if (!mkdtemp(pattern))
        return {};
    const fs::path folder(pattern);
    std::error_code error;
    fs::copy_file(program, folder / program.filename(), error);
    if (!error)
        fs::copy(program.parent_path() / "Res", folder / "Res", fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(folder, error);
        return {};
    }
    fs::remove(folder / "Res" / "VotingCache.hjon", error);
    fs::remove(folder / "Res" / "ED-00014-00000001.soc", error);
    return folder;
}

struct START_TIMES {
    double electorate = -1.0; // seconds to the electorate's line
    double firstFrame = -1.0; // seconds to the first frame's line
    double mainCpu = 0.0;     // processor seconds of the main thread by then
    double allCpu = 0.0;      // of all the program's threads
};

// User and system time of a /proc stat file (fields 14 and 15), in seconds;
// 0 when it cannot be read.
double StatCpuSeconds(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0.0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The command name (field 2) may hold blanks: fields are counted after
    // its closing parenthesis.
    const char* after = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long utime = 0, stime = 0;
    if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0.0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts the program in folder and reads its output until the first frame's
// line (or the time-out, or its end); the program is killed then.
START_TIMES RunOnce(const fs::path& folder)
{
    START_TIMES times;
    int out[2];
    if (pipe(out) != 0)
        return times;
    const std::string program = (folder / ProgramPath().filename()).string();
    const auto start = StartClock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) == 0)
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return times;
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const double elapsed = std::chrono::duration<double>(StartClock::now() - start).count();
        const int left = kStartTimeoutMs - static_cast<int>(elapsed * 1000.0);
        pollfd p = {out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        const double now = std::chrono::duration<double>(StartClock::now() - start).count();
        seen.append(buffer, static_cast<size_t>(n));
        if (times.electorate < 0 && seen.find("Vote workbench: ") != std::string::npos)
            times.electorate = now;
        if (seen.find(": first frame shown") != std::string::npos) {
            times.firstFrame = now;
            const std::string stat = "/proc/" + std::to_string(child) + "/stat";
            times.allCpu = StatCpuSeconds(stat);
            times.mainCpu = StatCpuSeconds("/proc/" + std::to_string(child) + "/task/" + std::to_string(child) + "/stat");
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(out[0]);
    return times;
}

void BM_ExecToFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const fs::path folder = CopyProgramFolder();
    if (folder.empty()) {
        state.SkipWithError("cannot copy the program's folder");
        return;
    }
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
