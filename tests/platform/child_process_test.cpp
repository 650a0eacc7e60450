// Child processes: arguments reach the child word for word, both output
// streams are drained into one text, a long output never stalls the child,
// and a child that outlives its time is killed with what it started.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Runs real programs and checks how they ended, their exit code, their collected output and
// whether it was cut. The helper appends the null that ends an argument list, so {"/bin/cat"} is
// passed as {"/bin/cat", nullptr}; it takes the vector by value, which leaves the callers' case
// tables unchanged. Its defaults are 20 seconds and 4 MiB, and a test passes its own values when
// the limit is what it checks. Lists without a program bypass the helper and go straight to
// RunChildProcess.
platform::CHILD_RESULT RunChild(std::vector<const char*> argv, int32_t timeoutMs = 20000, size_t limit = 4u << 20)
{
    argv.push_back(nullptr);
    return platform::RunChildProcess(argv.data(), timeoutMs, limit);
}

TEST(ChildProcess, EndsOutputsAndExitCodes)
{
    struct {
        const char* what;
        std::vector<const char*> argv;
        platform::CHILD_END end;
        // The exit code has a meaning only for a child that ended by itself. For one that could
        // not start or was killed by a signal, -1 is expected.
        int exitCode;
        std::string output;
    } cases[] = {
        {"exit 0", {"/bin/sh", "-c", "exit 0"}, platform::CHILD_END::Exited, 0, ""},
        {"exit 3", {"/bin/sh", "-c", "exit 3"}, platform::CHILD_END::Exited, 3, ""},
        {"both streams in order", {"/bin/sh", "-c", "echo a; echo b >&2; echo c; exit 1"},
         platform::CHILD_END::Exited, 1, "a\nb\nc\n"},
        {"a word is never parsed by a shell", {"/usr/bin/printf", "%s", "x; exit 7 $(false) `id` > out"},
         platform::CHILD_END::Exited, 0, "x; exit 7 $(false) `id` > out"},
        {"input is empty", {"/bin/cat"}, platform::CHILD_END::Exited, 0, ""},
        {"missing program", {"/nonexistent/shadergen", "a"}, platform::CHILD_END::CouldNotStart, -1, ""},
        {"no search of PATH", {"sh", "-c", "exit 0"}, platform::CHILD_END::CouldNotStart, -1, ""},
        {"not executable", {"/etc/hostname"}, platform::CHILD_END::CouldNotStart, -1, ""},
        {"killed by a signal", {"/bin/sh", "-c", "kill -9 $$"}, platform::CHILD_END::Crashed, -1, ""},
    };
    for (const auto& c : cases) {
        const platform::CHILD_RESULT result = RunChild(c.argv);
        EXPECT_EQ(result.end, c.end) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.output, c.output) << c.what;
        EXPECT_FALSE(result.outputCut) << c.what;
    }
    // A list holding just its terminator and a null list both name no program, and both must be
    // reported as a failed start.
    const char* empty[] = {nullptr};
    EXPECT_EQ(platform::RunChildProcess(empty, 1000, 10).end, platform::CHILD_END::CouldNotStart);
    EXPECT_EQ(platform::RunChildProcess(nullptr, 1000, 10).end, platform::CHILD_END::CouldNotStart);
}

TEST(ChildProcess, LongOutputIsDrainedAndCutAtTheLimit)
{
    // Both streams at once, each far beyond a pipe's buffer.
    const char* script = "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; exit 1";
    // Two streams of 1048576 bytes give 2097152, which is 2u << 20 and half of the default limit,
    // so nothing may be cut here.
    const platform::CHILD_RESULT whole = RunChild({"/bin/sh", "-c", script});
    EXPECT_EQ(whole.end, platform::CHILD_END::Exited);
    EXPECT_EQ(whole.exitCode, 1);
    EXPECT_EQ(whole.output.size(), 2u << 20);
    EXPECT_FALSE(whole.outputCut);

    const platform::CHILD_RESULT cut = RunChild({"/bin/sh", "-c", script}, 20000, 100);
    EXPECT_EQ(cut.end, platform::CHILD_END::Exited) << "the rest is read and dropped: the child still ends";
    EXPECT_EQ(cut.exitCode, 1);
    // Both streams carry only zero bytes, so the first 100 are the same whichever stream is read
    // first. The length is given explicitly because a C string would end at the first zero.
    EXPECT_EQ(cut.output, std::string(100, '\0'));
    EXPECT_TRUE(cut.outputCut);
}

TEST(ChildProcess, OverdueChildIsKilledWithWhatItStarted)
{
    struct {
        const char* what;
        // Each script defeats a different way of noticing the end. With exec the sleeper is the
        // child itself; with the output redirected, the end of the output says nothing about the
        // child; with a background sleep, a second process holds the output open after the shell
        // is gone.
        const char* script;
    } cases[] = {
        {"silent child", "echo started; exec sleep 60"},
        {"output closed, child runs on", "exec >/dev/null 2>&1; sleep 60"},
        {"grandchild keeps the output open", "sleep 60 & wait"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const platform::CHILD_RESULT result = RunChild({"/bin/sh", "-c", c.script}, 300);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.end, platform::CHILD_END::TimedOut) << c.what;
        // The bound is half of the 60 second sleep, so passing proves that the call did not wait
        // for the sleeper, while a slow machine has ample room beyond the 300 ms limit.
        EXPECT_LT(took, std::chrono::seconds(30)) << c.what << ": the wait is bounded";
    }
    EXPECT_EQ(RunChild({"/bin/sh", "-c", "echo started; exec sleep 60"}, 300).output, "started\n")
        << "what came before the time-out is kept";
}

} // namespace
