// Child processes with posix_spawn: the pipe's ends are close-on-exec so that
// no other child started meanwhile keeps them open; the child's copies are
// made by the spawn's dup2 actions, which clear that flag. The read end is
// polled against one deadline for the whole run, and the exit is awaited with
// the deadline that remains.
#include "platform/child_process.h"

#include "platform/child_wait.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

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

    const auto deadline = CHILD_CLOCK::now() + std::chrono::milliseconds(timeoutMs);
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
    if (!FinishChild(ends[0], pid, deadline, outputLimit, &result.output, &result.outputCut, &status)) {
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
