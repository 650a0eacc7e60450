// The bounded waits on a child process that both ways of starting one share
// (a program started, a copy of this process): draining its pipe and
// awaiting its exit, each against a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

using CHILD_CLOCK = std::chrono::steady_clock;

// Milliseconds until the deadline, 0 once it has passed.
int MillisecondsLeft(CHILD_CLOCK::time_point deadline);

// Reads fd until end of file or the deadline (false on the deadline),
// keeping up to limit bytes in *out; the rest is read and dropped, and *cut
// set.
bool DrainPipe(int fd, CHILD_CLOCK::time_point deadline, size_t limit, std::string* out, bool* cut);

// Waits for the child's exit until the deadline; false when it still runs.
bool AwaitChildExit(pid_t pid, CHILD_CLOCK::time_point deadline, int* status);

// Drains the child's pipe (closed after) and awaits its exit, its status in
// *status; at the deadline kills the child's process group and reaps the
// child: false.
bool FinishChild(int fd, pid_t pid, CHILD_CLOCK::time_point deadline, size_t limit, std::string* out, bool* cut,
                 int* status);

} // namespace platform
