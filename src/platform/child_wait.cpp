// Bounded waits on a child: the pipe is polled against the deadline, the
// exit polled with short sleeps once the pipe is closed.
#include "platform/child_wait.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

int MillisecondsLeft(CHILD_CLOCK::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CHILD_CLOCK::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool DrainPipe(int fd, CHILD_CLOCK::time_point deadline, size_t limit, std::string* out, bool* cut)
{
    char buffer[65536];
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
        const size_t room = limit > out->size() ? limit - out->size() : 0;
        const size_t kept = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        out->append(buffer, kept);
        if (kept < static_cast<size_t>(n) && cut)
            *cut = true;
    }
}

bool AwaitChildExit(pid_t pid, CHILD_CLOCK::time_point deadline, int* status)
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

bool FinishChild(int fd, pid_t pid, CHILD_CLOCK::time_point deadline, size_t limit, std::string* out, bool* cut,
                 int* status)
{
    const bool finished = DrainPipe(fd, deadline, limit, out, cut) && AwaitChildExit(pid, deadline, status);
    close(fd);
    if (finished)
        return true;
    kill(-pid, SIGKILL);
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

} // namespace platform
