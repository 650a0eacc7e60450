// The debugger tests' target: this same test program re-executed as a child
// in its target mode (same file, so the same build identifier and layouts,
// and readable by its parent). The child builds a small memory, says ready on
// a pipe with the addresses the tests check, obeys commands read on its
// standard input and ends when that pipe closes. Every wait is bounded.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include <map>
#include <vector>

// What the child reports when ready, and after each command: addresses by
// name ("typeList", "memories", "memory", "table", "chaise", "avoir",
// "relation", "core", "array", "longArray", "shortArray", "node" for the
// last concept a command made, and "conceptTable" for the memory's concept
// table's array of elements, with its count and capacity now, "concepts"
// and "conceptRoom").
using TARGET_REPORT = std::map<std::string, uintptr_t>;

class TARGET_PROCESS {
public:
    TARGET_PROCESS();
    ~TARGET_PROCESS();
    TARGET_PROCESS(const TARGET_PROCESS&) = delete;
    TARGET_PROCESS& operator=(const TARGET_PROCESS&) = delete;

    bool Started() const { return pid_ > 0 && ready_; }
    pid_t Pid() const { return pid_; }
    const TARGET_REPORT& Report() const { return report_; }
    uintptr_t At(const char* name) const
    {
        auto found = report_.find(name);
        return found == report_.end() ? 0 : found->second;
    }

    // Sends one command line ("concept <name>", "relation <subject> <link>
    // <target>" between named concepts, "forget <name>" that deletes a
    // concept and its relations, "busy <ms>", "tick <ms>", "churn <ms>",
    // "unreadable table", "readable table", "quit"); the child answers with a line, which is
    // returned ("" when none came in time). "busy" alone answers at once and
    // keeps the child's thread burning processor time until the next
    // command. "tick" starts a thread that takes and leaves the memory's
    // lock every <ms> (changing nothing); "churn" starts a thread that makes
    // a concept ("churn1", "churn2", ...) every <ms>; "unreadable table" points the
    // memory's relation table at an unmapped page, "readable table" back
    // at the table.
    std::string Command(const std::string& line);
    // Kills the child and reaps it.
    void Kill();

private:
    std::string ReadLine(int timeoutMs);

    pid_t pid_ = -1;
    int commands_ = -1; // the child's standard input
    int replies_ = -1;  // the child's report pipe
    bool ready_ = false;
    TARGET_REPORT report_;
    std::string pending_;
};

// Replaces this process (a child just forked) by a fresh run of this test
// program that runs only the named disabled test ("Suite.DISABLED_Name"), so
// that a normal test run lists it as not run; exits with 127 if that fails.
[[noreturn]] void ExecOwnDisabledTest(const char* name);

// The texts of the message boxes shown since the last call (every box of the
// debugger tests is answered at once).
std::vector<std::string> TakeShownBoxes();

// The name of the environment variable that puts the test program in its
// target mode (its value: the report pipe's descriptor).
extern const char kTargetModeVariable[];
// A record type the target registers with 16-byte records.
extern const char kTargetSizedTypeName[];
