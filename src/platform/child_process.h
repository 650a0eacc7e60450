// Child processes run to their end with a bounded wait: a program started
// from an argument list (never through a shell, so no word of it is parsed
// as a command), its standard output and standard error drained together
// into one text while it runs, so that a long output can never fill a pipe
// and stall the child, and killed with everything it started when it outlives
// its time.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class CHILD_END {
    Exited,        // ran to its end; exitCode holds its exit status
    CouldNotStart, // the program is missing or cannot be executed
    TimedOut,      // still running at the time limit: killed
    Crashed,       // ended by a signal
};

struct CHILD_RESULT {
    CHILD_END end = CHILD_END::CouldNotStart;
    int exitCode = -1;
    // Standard output and error in the order they were written; kept up to
    // outputLimit bytes, the rest is read and dropped.
    std::string output;
    bool outputCut = false;
};

// Runs argv[0] (a path; not looked up in PATH) with the arguments argv[1..]
// up to the null entry, in the caller's folder and environment, standard
// input from /dev/null. Waits at most timeoutMs milliseconds. The child leads
// a process group of its own, which is killed as a whole on time-out.
CHILD_RESULT RunChildProcess(const char* const* argv, int32_t timeoutMs, size_t outputLimit);

} // namespace platform
