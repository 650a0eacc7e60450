// Named critical sections: names, re-entrancy, the guard and mutual exclusion
// between threads.
#include "core/named_cs.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

using test_threads::TEST_THREAD;

// Whether another thread could take the lock right now.
bool FreeForOthers(NAMED_CS& cs)
{
    bool taken = false;
    TEST_THREAD t([&] {
        taken = cs.TryEnter();
        if (taken)
            cs.Leave();
    });
    EXPECT_TRUE(t.Join());
    return taken;
}

TEST(NamedCs, NamesDefaultToUnnamedCs)
{
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {nullptr, "UnnamedCS"},
        {"MEMORY.CS", "MEMORY.CS"},
        {"FRAME_ALLOCATOR CS", "FRAME_ALLOCATOR CS"},
    };
    for (const Case& c : cases) {
        NAMED_CS cs(c.given);
        EXPECT_STREQ(cs.name, c.expected) << (c.given ? c.given : "null");
    }
    NAMED_CS plain;
    EXPECT_STREQ(plain.name, "UnnamedCS");
}

TEST(NamedCs, OwnerMayReenterAndOthersWaitForTheLastLeave)
{
    NAMED_CS cs("reentry");
    cs.Enter();
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter()); // the owner again
    EXPECT_FALSE(FreeForOthers(cs));
    cs.Leave();
    cs.Leave();
    EXPECT_FALSE(FreeForOthers(cs)) << "free while still entered once";
    cs.Leave();
    EXPECT_TRUE(FreeForOthers(cs));
}

// A bounded wait gives up after its bound while another thread holds the
// lock, and takes the lock once the holder's last Leave comes within it; the
// owner enters at once, and a bound of 0 is a single try.
TEST(NamedCs, BoundedWaitEndsAtTheReleaseOrAtItsBound)
{
    NAMED_CS cs("bounded");
    EXPECT_TRUE(cs.TryEnterFor(0)) << "free: one try takes it";
    EXPECT_TRUE(cs.TryEnterFor(5000)) << "the owner enters at once";
    cs.Leave();
    cs.Leave();

    std::atomic<int> stage{0}; // 1: the helper holds the lock; 2: release it
    TEST_THREAD holder([&] {
        cs.Enter();
        cs.Enter();
        stage.store(1);
        while (stage.load() != 2)
            platform::SleepMs(1);
        cs.Leave();
        cs.Leave();
    });
    ASSERT_TRUE(holder.Started());
    while (stage.load() != 1)
        platform::SleepMs(1);
    EXPECT_FALSE(cs.TryEnterFor(0)) << "held elsewhere: one try fails";
    EXPECT_FALSE(cs.TryEnterFor(30)) << "held elsewhere for longer than the bound";
    bool taken = false;
    TEST_THREAD waiter([&] { taken = cs.TryEnterFor(20000); if (taken) cs.Leave(); });
    ASSERT_TRUE(waiter.Started());
    platform::SleepMs(50);
    stage.store(2);
    ASSERT_TRUE(waiter.Join());
    EXPECT_TRUE(taken) << "the release within the bound ends the wait with the lock";
    ASSERT_TRUE(holder.Join());
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(CsGuard, LeavesWhenItEnds)
{
    NAMED_CS cs;
    {
        CS_GUARD byReference(cs);
        {
            CS_GUARD byPointer(&cs); // nested on the same thread
            EXPECT_FALSE(FreeForOthers(cs));
        }
        EXPECT_FALSE(FreeForOthers(cs));
    }
    EXPECT_TRUE(FreeForOthers(cs));
    {
        CS_GUARD none(static_cast<NAMED_CS*>(nullptr)); // guards nothing, breaks nothing
    }
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(CsGuard, ExcludesOtherThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    NAMED_CS cs("counter CS");
    test_threads::EXCLUSION_RUN run = test_threads::RunExclusion(kThreads, kRounds, [&](const auto& section) {
        CS_GUARD outer(cs);
        CS_GUARD inner(cs);
        section();
    });
    ASSERT_TRUE(run.joined);
    EXPECT_EQ(run.overlaps, 0);
    EXPECT_EQ(run.counter, long{kThreads} * kRounds);
    EXPECT_TRUE(FreeForOthers(cs));
}

} // namespace
