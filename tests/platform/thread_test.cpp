// Platform threads and events: creation, waits with bounds, names, handles.
#include "platform/event.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Exercises threads and events together: a thread gets one pointer-sized argument, often the
// address of a struct or event on the test's stack, and answers through that or through its exit
// code. Events hold a thread at a known point while the test looks at it, and bounded waits make a
// lost wake-up fail instead of hang. Because those locals must outlive the thread, tests wait for
// the thread's end before they return. Each handle obtained is given back with Release.
uint32_t ReturnArgument(void* argument)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
}

TEST(PlatformThread, RunsFunctionAndReportsExitCode)
{
    // The number travels inside the pointer itself, so no object has to outlive the call;
    // ReturnArgument turns it back into 42 for the exit code.
    platform::THREAD* t = platform::CreateThread(ReturnArgument, reinterpret_cast<void*>(uintptr_t{42}));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(platform::WaitThread(t, 5000));
    EXPECT_EQ(platform::ThreadExitCode(t), 42u);
    EXPECT_NE(platform::ThreadId(t), 0u);
    EXPECT_NE(platform::ThreadId(t), platform::CurrentThreadId());
    platform::Release(t);
}

TEST(PlatformThread, WaitIsBoundedWhileThreadRuns)
{
    platform::EVENT release(true);
    auto body = [](void* arg) -> uint32_t {
        static_cast<platform::EVENT*>(arg)->Wait(5000);
        return 0;
    };
    platform::THREAD* t = platform::CreateThread(body, &release);
    ASSERT_NE(t, nullptr);
    // The body is still waiting on the event, for up to five seconds, so a 20 ms wait can only run
    // out. The same call succeeds once Set lets the body return.
    EXPECT_FALSE(platform::WaitThread(t, 20));
    release.Set();
    EXPECT_TRUE(platform::WaitThread(t, 5000));
    platform::Release(t);
}

TEST(PlatformThread, CurrentThreadHandleIsStable)
{
    platform::THREAD* a = platform::CurrentThread();
    platform::THREAD* b = platform::CurrentThread();
    EXPECT_EQ(a, b);
    EXPECT_EQ(platform::ThreadId(a), platform::CurrentThreadId());
    EXPECT_FALSE(platform::WaitThread(a, 0)); // the calling thread has not ended
    // Both calls returned the same pointer, yet each is paired with a Release of its own.
    platform::Release(a);
    platform::Release(b);
}

TEST(PlatformThread, NamesAreCutToFifteenBytes)
{
    auto body = [](void* out) -> uint32_t {
        // The name is 24 bytes long and Linux keeps 15 plus the terminator, so the cut falls four
        // letters into the second word. The 32-byte buffer could hold the whole name, so the
        // reading side is not what shortens it.
        platform::SetCurrentThreadName("Brevanta - Memory Update");
        platform::GetCurrentThreadName(static_cast<char*>(out), 32);
        return 0;
    };
    char name[32] = {};
    platform::THREAD* t = platform::CreateThread(body, name);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(platform::WaitThread(t, 5000));
    EXPECT_STREQ(name, "Brevanta - Memo");
    EXPECT_EQ(std::strlen(name), 15u);
    platform::Release(t);
}

// A thread's name as process listings read it.
std::string TaskName(uint32_t taskId)
{
    // The kernel ends comm with a newline, which getline drops. For a task that has ended the file
    // cannot be opened and the name stays empty.
    std::ifstream file("/proc/self/task/" + std::to_string(taskId) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// The main thread's name is the program's, which ps -C and pgrep look for:
// naming it leaves it; the other threads take the names they are given.
TEST(PlatformThread, TheMainThreadKeepsTheProgramsName)
{
    // On Linux the main thread's id equals the process id. On another thread the naming below
    // would take effect and the test would check the wrong case.
    ASSERT_EQ(platform::CurrentThreadId(), static_cast<uint32_t>(getpid())) << "the tests run on the main thread";
    // The program's file name may be longer than the 15 bytes comm can show, so it is cut the same
    // way before comparing.
    const std::string program = std::string(program_invocation_short_name).substr(0, 15);
    ASSERT_EQ(TaskName(platform::CurrentThreadId()), program);
    platform::SetCurrentThreadName("Viewer Thread");
    EXPECT_EQ(TaskName(platform::CurrentThreadId()), program);

    // A two-way handshake: id is written before named is set, so the test may read it after that
    // wait; done then keeps the thread alive, since its /proc entry goes away when it ends.
    struct SEEN {
        uint32_t id = 0;
        std::string name;
        platform::EVENT named{true};
        platform::EVENT done{true};
    } seen;
    auto body = [](void* argument) -> uint32_t {
        auto* s = static_cast<SEEN*>(argument);
        platform::SetCurrentThreadName("Viewer Thread");
        s->id = platform::CurrentThreadId();
        s->named.Set();
        s->done.Wait(10000); // alive while its task is read
        return 0;
    };
    platform::THREAD* t = platform::CreateThread(body, &seen);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(seen.named.Wait(10000));
    EXPECT_EQ(TaskName(seen.id), "Viewer Thread");
    seen.done.Set();
    ASSERT_TRUE(platform::WaitThread(t, 10000));
    platform::Release(t);
}

TEST(PlatformEvent, ManualAndAutoReset)
{
    struct Case {
        bool manual;
        // A manual event stays set after a wait, so the second wait succeeds too; an automatic one
        // is used up by the first wait, so the second fails.
        bool secondWait;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        platform::EVENT e(c.manual);
        EXPECT_FALSE(e.Wait(0)) << "manual=" << c.manual;
        e.Set();
        EXPECT_TRUE(e.Wait(0)) << "manual=" << c.manual;
        EXPECT_EQ(e.Wait(0), c.secondWait) << "manual=" << c.manual;
    }
}

TEST(PlatformEvent, WakesWaiterOnAnotherThread)
{
    platform::EVENT e(false);
    std::atomic<int> woke{0};
    struct Ctx {
        platform::EVENT* e;
        std::atomic<int>* woke;
    } ctx{&e, &woke};
    auto body = [](void* arg) -> uint32_t {
        Ctx* c = static_cast<Ctx*>(arg);
        if (c->e->Wait(5000))
            c->woke->store(1);
        return 0;
    };
    platform::THREAD* t = platform::CreateThread(body, &ctx);
    ASSERT_NE(t, nullptr);
    // Gives the waiter time to block, so that Set has a sleeping thread to wake. If the thread is
    // slower than this, the event stays set until its wait takes it, and the test still passes.
    platform::SleepMs(10);
    e.Set();
    ASSERT_TRUE(platform::WaitThread(t, 5000));
    EXPECT_EQ(woke.load(), 1);
    platform::Release(t);
}

} // namespace
