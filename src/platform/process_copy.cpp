// Copies of the process with fork: the copy leads a process group of its
// own (set on both sides of the fork, so that a time-out never finds it
// unset) and writes its result behind its length (platform/length_prefixed.h); the
// caller drains the pipe against one deadline for the whole run (a result
// larger than the pipe's buffer never stalls the copy) and awaits the exit
// with the deadline that remains. A result counts only when it came whole
// and the copy exited with status 0.
#include "platform/process_copy.h"

#include "platform/child_wait.h"
#include "platform/length_prefixed.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The copy's status when its work threw.
constexpr int kWorkThrew = 3;

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the copy: runs the work, writes its result, ends without running
// anything of the caller's ending.
[[noreturn]] void RunCopy(const std::function<std::string()>& work, int fd)
{
    std::string result;
    try {
        result = work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "process copy: the work threw: %s\n", e.what());
        std::fflush(stderr);
        _exit(kWorkThrew);
    } catch (...) {
        std::fprintf(stderr, "process copy: the work threw\n");
        std::fflush(stderr);
        _exit(kWorkThrew);
    }
    std::string framed;
    AppendLengthPrefixed(&framed, result);
    _exit(WriteAll(fd, framed.data(), framed.size()) ? 0 : 1);
}

} // namespace

bool ProcessCopyPossible(std::string* reason)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        if (reason)
            *reason = "the threads of the process cannot be counted";
        return false;
    }
    int threads = 0;
    while (const dirent* entry = readdir(tasks))
        threads += entry->d_name[0] != '.';
    closedir(tasks);
    if (threads != 1 && reason)
        *reason = threads == 2 ? "another thread runs" : std::to_string(threads - 1) + " other threads run";
    return threads == 1;
}

COPY_RESULT RunInProcessCopy(const std::function<std::string()>& work, int32_t timeoutMs)
{
    COPY_RESULT result;
    if (!work || timeoutMs < 0) {
        result.reason = "no work";
        return result;
    }
    if (!ProcessCopyPossible(&result.reason))
        return result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        result.reason = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    std::fflush(nullptr);
    const auto deadline = CHILD_CLOCK::now() + std::chrono::milliseconds(timeoutMs);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        setpgid(0, 0);
        RunCopy(work, ends[1]);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        result.reason = std::string("no copy: ") + std::strerror(errno);
        return result;
    }
    setpgid(pid, pid);

    std::string received;
    int status = 0;
    if (!FinishChild(ends[0], pid, deadline, SIZE_MAX, &received, nullptr, &status)) {
        result.end = COPY_END::TimedOut;
        return result;
    }
    if (WIFSIGNALED(status)) {
        result.end = COPY_END::Crashed;
        result.signalNumber = WTERMSIG(status);
        return result;
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t at = 0;
    if (result.exitCode != 0 || !ReadLengthPrefixed(received, &at, &result.bytes) || at != received.size()) {
        result.bytes.clear();
        result.end = COPY_END::Exited;
        return result;
    }
    result.end = COPY_END::Returned;
    return result;
}

std::string DescribeCopyEnd(const COPY_RESULT& result, int32_t timeoutMs)
{
    switch (result.end) {
    case COPY_END::Returned:
        return "returned";
    case COPY_END::NotStarted:
        return "not started: " + result.reason;
    case COPY_END::Exited:
        return result.exitCode == 0 ? "exited without its whole result"
                                    : "exited with status " + std::to_string(result.exitCode);
    case COPY_END::Crashed: {
        const char* name = sigabbrev_np(result.signalNumber);
        return "killed by signal " + std::to_string(result.signalNumber) +
               (name ? std::string(" (SIG") + name + ")" : "");
    }
    case COPY_END::TimedOut:
        return "timed out after " + std::to_string(timeoutMs / 1000) + " s";
    }
    return "";
}

} // namespace platform
