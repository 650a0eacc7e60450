// Copies of the process: the copy starts from the caller's state and hands
// back its result whole (larger than a pipe's buffer too); what it changes
// stays in it; it ends without the caller's exit handlers; every other end
// (a signal, an exit, an exception, a time-out) is told as such, within the
// time limit; no copy is made while another thread runs.
#include "platform/process_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Runs small pieces of work through RunInProcessCopy and checks the COPY_RESULT that comes back:
// how the copy ended, its bytes, its exit code or signal, and the text DescribeCopyEnd makes of
// them. State captured by reference, a pipe and an exit handler show what crosses between the copy
// and the caller. Work that should end by itself gets this limit of two minutes, so a slow machine
// does not turn it into a time-out; only the time-out test sets a short one.
constexpr int32_t kGenerousMs = 120000;

// Global because an atexit handler takes no arguments; -1 makes the handler do nothing.
int gExitMarkFd = -1;

// Once registered, this also runs when the test program itself ends; by then the descriptor is -1
// again and nothing is written.
void WriteExitMark()
{
    if (gExitMarkFd >= 0) {
        const char mark = 'x';
        (void)!write(gExitMarkFd, &mark, 1);
    }
}

TEST(ProcessCopy, StartsFromTheCallersStateAndKeepsItsChangesToItself)
{
    std::string state = "loaded";
    int counter = 41;
    // The work captures by reference, yet its writes land in the copy's memory: there counter goes
    // from 41 to 42 and the returned text ends in 42, while the caller still reads 41 and
    // "loaded".
    const platform::COPY_RESULT result = platform::RunInProcessCopy(
        [&] {
            ++counter;
            state += " and changed";
            return state + " " + std::to_string(counter);
        },
        kGenerousMs);
    ASSERT_EQ(result.end, platform::COPY_END::Returned) << platform::DescribeCopyEnd(result, kGenerousMs);
    EXPECT_EQ(result.bytes, "loaded and changed 42");
    EXPECT_EQ(state, "loaded");
    EXPECT_EQ(counter, 41);
}

TEST(ProcessCopy, ResultsComeBackWhole)
{
    // The second case gives its length, 5, because a plain literal would end at the zero byte. The
    // third is 3 * 1048576 + 3 = 3145731 bytes; a writer blocks once a pipe is full, so such a
    // result arrives only if the caller reads while the copy is still writing.
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"zeros and high bytes", std::string("a\0b\xFF\x80", 5)},
        {"far beyond a pipe's buffer", std::string(3u << 20, '\xE9') + "end"},
    };
    for (const auto& c : cases) {
        const platform::COPY_RESULT result = platform::RunInProcessCopy([&] { return c.bytes; }, kGenerousMs);
        EXPECT_EQ(result.end, platform::COPY_END::Returned) << c.what;
        EXPECT_EQ(result.bytes.size(), c.bytes.size()) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(result.bytes == c.bytes) << c.what;
    }
}

TEST(ProcessCopy, EndsWithoutTheCallersExitHandlersOrLeakCheck)
{
    // A static, so the handler is registered once even if the test is repeated in one process. It
    // must be registered before the copy is made, for the copy to inherit it.
    static const bool registered = (std::atexit(WriteExitMark), true);
    (void)registered;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    gExitMarkFd = ends[1];
    const platform::COPY_RESULT result = platform::RunInProcessCopy(
        [] {
            // Lost on purpose: the copy's end checks no leak.
            int* lost = new int[64];
            lost[0] = 1;
            lost = nullptr;
            return std::string("done");
        },
        kGenerousMs);
    gExitMarkFd = -1;
    // The caller's write end must be closed before the read below: a pipe reports its end (0) only
    // when no write end is open, and otherwise the read would wait. A mark written by the copy
    // would make the read return 1.
    close(ends[1]);
    EXPECT_EQ(result.end, platform::COPY_END::Returned) << platform::DescribeCopyEnd(result, kGenerousMs);
    EXPECT_EQ(result.bytes, "done");
    char mark = 0;
    EXPECT_EQ(read(ends[0], &mark, 1), 0) << "an exit handler ran in the copy";
    close(ends[0]);
}

TEST(ProcessCopy, EveryOtherEndIsToldAsSuch)
{
    struct {
        const char* what;
        std::function<std::string()> work;
        platform::COPY_END end;
        // Stays -1 when a signal ended the copy; signalNumber is 0 when it exited. So exit status
        // 0 without a result is still told apart from a crash.
        int exitCode;
        int signalNumber;
        std::string told;
    } cases[] = {
        {"abort", [] { std::abort(); return std::string(); }, platform::COPY_END::Crashed, -1, SIGABRT,
         "killed by signal 6 (SIGABRT)"},
        {"killed", [] { raise(SIGKILL); return std::string(); }, platform::COPY_END::Crashed, -1, SIGKILL,
         "killed by signal 9 (SIGKILL)"},
        {"exit status", [] { _exit(5); return std::string(); }, platform::COPY_END::Exited, 5, 0,
         "exited with status 5"},
        {"exit 0 without a result", [] { _exit(0); return std::string(); }, platform::COPY_END::Exited, 0, 0,
         "exited without its whole result"},
        {"an exception", []() -> std::string { throw std::runtime_error("no row"); }, platform::COPY_END::Exited, 3,
         0, "exited with status 3"},
    };
    for (const auto& c : cases) {
        const platform::COPY_RESULT result = platform::RunInProcessCopy(c.work, kGenerousMs);
        EXPECT_EQ(result.end, c.end) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.signalNumber, c.signalNumber) << c.what;
        EXPECT_EQ(result.bytes, "") << c.what;
        EXPECT_EQ(platform::DescribeCopyEnd(result, kGenerousMs), c.told) << c.what;
    }
}

TEST(ProcessCopy, ACopyThatOutlivesItsTimeIsKilled)
{
    const auto start = std::chrono::steady_clock::now();
    const platform::COPY_RESULT result = platform::RunInProcessCopy(
        [] {
            // pause returns after a handled signal, so it is called again for ever; only a kill
            // from outside ends this copy.
            for (;;)
                pause();
            return std::string();
        },
        300);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.end, platform::COPY_END::TimedOut);
    // The time in the text comes from the argument, not from the result: 3000 ms gives "3 s"
    // although the copy ran under a limit of 300 ms.
    EXPECT_EQ(platform::DescribeCopyEnd(result, 3000), "timed out after 3 s");
    // Bounded: far below the sleep the copy would have taken.
    EXPECT_LT(took, std::chrono::seconds(60));
}

TEST(ProcessCopy, NoCopyWhileAnotherThreadRuns)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool stop = false;
    std::thread other([&] {
        std::unique_lock<std::mutex> held(lock);
        started = true;
        changed.notify_all();
        changed.wait(held, [&] { return stop; });
    });
    {
        std::unique_lock<std::mutex> held(lock);
        // Makes sure the other thread is really running before the questions below are asked. It
        // then sleeps in its own wait until stop is set.
        changed.wait(held, [&] { return started; });
    }
    // Tells only whether the work ran in this process, since a copy would set its own flag; the
    // NotStarted result covers the rest.
    std::atomic<bool> ran{false};
    std::string reason;
    EXPECT_FALSE(platform::ProcessCopyPossible(&reason));
    EXPECT_EQ(reason, "another thread runs");
    const platform::COPY_RESULT refused = platform::RunInProcessCopy(
        [&] {
            ran = true;
            return std::string("ran");
        },
        kGenerousMs);
    EXPECT_EQ(refused.end, platform::COPY_END::NotStarted);
    EXPECT_EQ(platform::DescribeCopyEnd(refused, kGenerousMs), "not started: another thread runs");
    {
        // Set under the lock, so the change cannot fall between the other thread's check of stop
        // and its going to sleep, where the notification would be lost.
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    changed.notify_all();
    other.join();
    EXPECT_FALSE(ran);
    // The thread gone, copies are made again. A joined thread leaves the
    // process's list of threads a moment after the join returns, later on
    // a busy machine: wait for that, within a generous bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (!platform::ProcessCopyPossible() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(platform::ProcessCopyPossible());
    EXPECT_EQ(platform::RunInProcessCopy([] { return std::string("ran"); }, kGenerousMs).bytes, "ran");
}

} // namespace
