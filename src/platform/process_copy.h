// Work run in a copy of this process: the copy (fork) starts from the
// caller's memory exactly as it stands, runs one function, hands its result
// back as bytes over a pipe and ends with _exit, so that no destructor, exit
// handler or leak check runs in it; nothing it changes reaches the caller.
// What a piece of work needs to start from a costly state (a loaded memory)
// thus starts from it afresh every time, for the price of the copy.
//
// Only the calling thread lives on in a copy: a lock another thread held at
// the copy would stay held there for ever, so a process that runs other
// threads gets no copy (ProcessCopyPossible says so beforehand). The wait is
// bounded: a copy that outlives its time is killed, with whatever it started.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class COPY_END {
    Returned,   // the work returned; bytes holds its result
    NotStarted, // no copy made: other threads run, or the system refused
    Exited,     // ended without returning (exit, an exception); exitCode holds its status
    Crashed,    // ended by a signal; signalNumber names it
    TimedOut,   // still running at the time limit: killed
};

struct COPY_RESULT {
    COPY_END end = COPY_END::NotStarted;
    std::string bytes;
    int exitCode = -1;
    int signalNumber = 0;
    // Why no copy was made, for NotStarted.
    std::string reason;
};

// True when this process runs no thread but the caller's, so that a copy
// of it can be made; else *reason says why not.
bool ProcessCopyPossible(std::string* reason = nullptr);

// Runs work in a copy of this process and waits at most timeoutMs
// milliseconds for its end. The copy's standard streams are the caller's
// (flushed before the copy, so that nothing buffered is written twice).
COPY_RESULT RunInProcessCopy(const std::function<std::string()>& work, int32_t timeoutMs);

// One line on how a copy ended: "returned", "killed by signal 11 (...)",
// "exited with status 3", "timed out after 120 s", "not started: ...".
std::string DescribeCopyEnd(const COPY_RESULT& result, int32_t timeoutMs);

} // namespace platform
