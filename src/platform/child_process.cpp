// Child processes with posix_spawn: the pipe's ends are close-on-exec so that
// no other child started meanwhile keeps them open; the child's copies are
// made by the spawn's dup2 actions, which clear that flag. The read end is
// polled against one deadline for the whole run, and the exit is awaited with
// the deadline that remains.
#include "platform/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using CLOCK = std::chrono::steady_clock;

int MillisecondsLeft(CLOCK::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CLOCK::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Reads until end of file or the deadline; false on the deadline.
bool Drain(int fd, CLOCK::time_point deadline, size_t limit, CHILD_RESULT* result)
{
    char buffer[4096];
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return true;
        const size_t room = limit > result->output.size() ? limit - result->output.size() : 0;
        const size_t kept = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        result->output.append(buffer, kept);
        if (kept < static_cast<size_t>(n))
            result->outputCut = true;
    }
}

// Waits for the child's exit until the deadline; false when it is still running.
bool AwaitExit(pid_t pid, CLOCK::time_point deadline, int* status)
{
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true; // already reaped: nothing left to wait for
        if (MillisecondsLeft(deadline) == 0)
            return false;
        // The output is closed, so the exit is due; a child that closed its
        // output early and runs on is polled until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

CHILD_RESULT RunChildProcess(const char* const* argv, int32_t timeoutMs, size_t outputLimit)
{
    CHILD_RESULT result;
    if (!argv || !argv[0] || timeoutMs < 0)
        return result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    const auto deadline = CLOCK::now() + std::chrono::milliseconds(timeoutMs);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return result;
    }

    int status = 0;
    const bool finished = Drain(ends[0], deadline, outputLimit, &result) && AwaitExit(pid, deadline, &status);
    close(ends[0]);
    if (!finished) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.end = CHILD_END::TimedOut;
        return result;
    }
    if (WIFEXITED(status)) {
        result.end = CHILD_END::Exited;
        result.exitCode = WEXITSTATUS(status);
    } else {
        result.end = CHILD_END::Crashed;
    }
    return result;
}

} // namespace platform
