// The built program run as a user runs it, for the benchmarks that time its
// start and its idle cost: a temporary copy of its folder (no vote cache, no
// data set file: the embedded one is read), a child process whose output the
// benchmark reads line by line, and the processor time and wake-ups of each
// of its threads read from /proc. BREVANTA_BENCH_PROGRAM names another build
// of the program to measure.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace program_run {

namespace fs = std::filesystem;
using RunClock = std::chrono::steady_clock;

inline fs::path ProgramPath()
{
    const char* other = std::getenv("BREVANTA_BENCH_PROGRAM");
    return fs::path(other && *other ? other : BREVANTA_PROGRAM);
}

// A copy of the program's folder without the files a user's earlier runs
// leave (the vote cache) and without the data set file. Empty on failure.
inline fs::path CopyProgramFolder()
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

// Writes the copied files to the disk. Until the system writes them back by
// itself (half a minute later) their page-cache pages are dirty, and a
// program that maps its own freshly copied executable is charged them as
// private dirty memory.
inline void FlushCopiedFolder(const fs::path& folder)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
}

// The folder a benchmark runs the program from; empty, with the benchmark
// skipped and told why, without a display or a copy.
inline fs::path ProgramFolderOrSkip(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return {};
    }
    const fs::path folder = CopyProgramFolder();
    if (folder.empty())
        state.SkipWithError("cannot copy the program's folder");
    return folder;
}

// The first line of a small /proc file; empty when it cannot be read.
inline std::string ReadProcLine(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return {};
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read ? std::string(line) : std::string();
}

// User and system time of a /proc stat file (fields 14 and 15), in seconds;
// 0 when it cannot be read.
inline double StatCpuSeconds(const std::string& path)
{
    const std::string line = ReadProcLine(path);
    // The command name (field 2) may hold blanks: fields are counted after
    // its closing parenthesis.
    const size_t close = line.rfind(')');
    unsigned long long utime = 0, stime = 0;
    if (close == std::string::npos || close + 2 >= line.size() ||
        std::sscanf(line.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return 0.0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One thread of the program at one moment.
struct THREAD_SAMPLE {
    long tid = 0;
    std::string name;       // as the kernel keeps it (15 bytes at most)
    double cpuSeconds = 0.0;
    long long wakeUps = 0;  // voluntary context switches: each sleep ended once
};

inline std::vector<THREAD_SAMPLE> SampleThreads(pid_t pid)
{
    std::vector<THREAD_SAMPLE> samples;
    std::error_code error;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    for (const fs::directory_entry& entry : fs::directory_iterator(tasks, error)) {
        THREAD_SAMPLE sample;
        sample.tid = std::strtol(entry.path().filename().c_str(), nullptr, 10);
        std::string comm = ReadProcLine((entry.path() / "comm").string());
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r'))
            comm.pop_back();
        sample.name = comm;
        // schedstat counts nanoseconds on a processor; stat only clock ticks
        // (10 ms), too coarse for a thread that runs a fraction of a percent.
        unsigned long long runNs = 0;
        const std::string schedstat = ReadProcLine((entry.path() / "schedstat").string());
        if (std::sscanf(schedstat.c_str(), "%llu", &runNs) == 1)
            sample.cpuSeconds = static_cast<double>(runNs) * 1e-9;
        else
            sample.cpuSeconds = StatCpuSeconds((entry.path() / "stat").string());
        if (std::FILE* status = std::fopen((entry.path() / "status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &sample.wakeUps) == 1)
                    break;
            std::fclose(status);
        }
        samples.push_back(sample);
    }
    return samples;
}

// The program started in a folder, its output read through a pipe. The
// destructor kills it.
class RUNNING_PROGRAM {
public:
    explicit RUNNING_PROGRAM(const fs::path& folder)
        : RUNNING_PROGRAM(folder, folder / ProgramPath().filename(), {})
    {
    }
    // Another program, run from folder with arguments.
    RUNNING_PROGRAM(const fs::path& folder, const fs::path& program, const std::vector<std::string>& arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        // Made before the fork: the child only calls what is safe there.
        std::vector<std::string> words{program.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        start_ = RunClock::now();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            if (chdir(folder.c_str()) == 0)
                execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return;
        }
        out_ = out[0];
    }
    ~RUNNING_PROGRAM()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    RUNNING_PROGRAM(const RUNNING_PROGRAM&) = delete;
    RUNNING_PROGRAM& operator=(const RUNNING_PROGRAM&) = delete;

    bool Started() const { return out_ >= 0; }
    pid_t Pid() const { return pid_; }
    const std::string& Output() const { return seen_; }

    // Seconds since the fork.
    double Elapsed() const { return std::chrono::duration<double>(RunClock::now() - start_).count(); }

    // Reads the program's output until text shows in it (true) or until
    // timeoutSeconds from now or the output's end (false). The output is read
    // all along, so that the program never blocks on a full pipe.
    bool ReadUntil(const char* text, double timeoutSeconds)
    {
        const auto limit = RunClock::now() + std::chrono::duration<double>(timeoutSeconds);
        for (;;) {
            if (text && seen_.find(text) != std::string::npos)
                return true;
            const double leftMs = std::chrono::duration<double, std::milli>(limit - RunClock::now()).count();
            if (leftMs <= 0.0 || out_ < 0)
                return false;
            pollfd p = {out_, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(leftMs) + 1);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) {
                close(out_);
                out_ = -1;
                return false;
            }
            seen_.append(buffer, static_cast<size_t>(n));
            MarkWatched();
        }
    }

    // Keeps the moment text first shows in the output, whichever ReadUntil
    // reads it: two lines that may come in either order are each timed.
    void Watch(const char* text)
    {
        watched_.push_back({text, -1.0});
        MarkWatched();
    }
    // Seconds from the fork to the read that brought a watched text; -1 when
    // it has not shown (or is not watched).
    double SeenAt(const char* text) const
    {
        for (const auto& [watched, at] : watched_)
            if (watched == text)
                return at;
        return -1.0;
    }

    // Lets seconds pass while reading the output (the program must not block
    // on a full pipe).
    void Drain(double seconds) { ReadUntil(nullptr, seconds); }

private:
    void MarkWatched()
    {
        for (auto& [watched, at] : watched_)
            if (at < 0.0 && seen_.find(watched) != std::string::npos)
                at = Elapsed();
    }

    pid_t pid_ = -1;
    int out_ = -1;
    RunClock::time_point start_;
    std::string seen_;
    std::vector<std::pair<std::string, double>> watched_;
};

} // namespace program_run
