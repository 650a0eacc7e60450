// Thread priority levels: the nice value of each level, and a level set on a
// thread of its own (the kernel keeps nice values per thread).
#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Checks the mapping from level to nice value as a plain calculation first, then on real threads.
// ThreadPriorityNice takes the process's nice value as an argument, so the table can cover niced
// processes without renicing anything. The second test sets each level on a short-lived thread of
// its own, reads the nice value back and uses the same mapping for its expectation, so it builds
// on the table. Refusals count too: an invalid level must leave the output alone, and a refused
// one must leave the thread as it was.
TEST(ThreadPriority, NiceOfEachLevel)
{
    // With the process at 18, LOWEST adds 4 to give 22, which is held at 19; with the process at
    // -19, HIGHEST gives -23, held at -20.
    struct { int32_t level; int32_t processNice; bool valid; int32_t nice; } cases[] = {
        {platform::THREAD_PRIORITY_NORMAL, 0, true, 0},
        {platform::THREAD_PRIORITY_BELOW_NORMAL, 0, true, 2},
        {platform::THREAD_PRIORITY_LOWEST, 0, true, 4},
        {platform::THREAD_PRIORITY_ABOVE_NORMAL, 0, true, -2},
        {platform::THREAD_PRIORITY_HIGHEST, 0, true, -4},
        {platform::THREAD_PRIORITY_IDLE, 0, true, 19},
        {platform::THREAD_PRIORITY_TIME_CRITICAL, 0, true, -20},
        // Around a process that already runs niced, clamped to the kernel's range.
        {platform::THREAD_PRIORITY_BELOW_NORMAL, 10, true, 12},
        {platform::THREAD_PRIORITY_LOWEST, 18, true, 19},
        {platform::THREAD_PRIORITY_HIGHEST, -19, true, -20},
        // Not levels.
        {3, 0, false, 0},
        {-3, 0, false, 0},
        {-14, 0, false, 0},
    };
    for (const auto& c : cases) {
        // A value no nice can have (the range is -20 to 19), so a write made for an invalid level
        // shows up.
        int32_t nice = 1234;
        EXPECT_EQ(platform::ThreadPriorityNice(c.level, c.processNice, &nice), c.valid)
            << "level " << c.level << " around " << c.processNice;
        if (c.valid) {
            EXPECT_EQ(nice, c.nice) << "level " << c.level << " around " << c.processNice;
        } else {
            EXPECT_EQ(nice, 1234) << "level " << c.level << ": an invalid level wrote a value";
        }
    }
}

TEST(ThreadPriority, SetOnTheCallingThreadOnly)
{
    const int32_t processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    const int32_t mainBefore = platform::CurrentThreadNice();
    struct { int32_t level; bool mustSucceed; } cases[] = {
        {platform::THREAD_PRIORITY_BELOW_NORMAL, true}, // lowering needs no privilege
        {platform::THREAD_PRIORITY_LOWEST, true},
        {platform::THREAD_PRIORITY_HIGHEST, false},     // raising may be refused
        {7, false},
    };
    for (const auto& c : cases) {
        bool ok = false;
        // Plain variables are enough: join() orders the thread's writes before the reads below.
        int32_t before = 0, after = 0;
        std::thread t([&] {
            before = platform::CurrentThreadNice();
            ok = platform::SetCurrentThreadPriority(c.level);
            after = platform::CurrentThreadNice();
        });
        t.join();
        int32_t expected = 0;
        const bool level = platform::ThreadPriorityNice(c.level, processNice, &expected);
        // A raise may go either way, depending on privilege, so only lowering has to succeed.
        // Whichever way it goes, the result must be whole: the exact expected nice value, or the
        // one the thread started with.
        if (c.mustSucceed) {
            EXPECT_TRUE(ok) << "level " << c.level;
        }
        if (ok) {
            EXPECT_TRUE(level) << "level " << c.level;
            EXPECT_EQ(after, expected) << "level " << c.level;
        } else {
            EXPECT_EQ(after, before) << "level " << c.level << ": a refused level changed the thread";
        }
    }
    EXPECT_EQ(platform::CurrentThreadNice(), mainBefore) << "another thread's level moved this one";
}

} // namespace
