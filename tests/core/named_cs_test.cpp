// Named critical sections: names, re-entrancy, bounded waits, releases by a
// thread that does not hold the lock (refused and counted, the holder's lock
// left as it was), the guard and mutual exclusion between threads.
#include "core/named_cs.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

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

// Takes of every kind at once: free locks taken in one step, threads that
// find it held sleeping until a last Leave wakes them, bounded waits that run
// out or succeed. A wake-up lost between a Leave and a sleeper would leave a
// thread asleep past the run's bound.
TEST(CsGuard, ExcludesThreadsThatMixWaitsAndTries)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    NAMED_CS cs("mixed CS");
    std::atomic<long> refusedTries{0};
    std::atomic<int> round{0};
    test_threads::EXCLUSION_RUN run = test_threads::RunExclusion(kThreads, kRounds, [&](const auto& section) {
        const int kind = round.fetch_add(1) % 3;
        if (kind == 0) {
            CS_GUARD guard(cs);
            section();
        } else if (cs.TryEnterFor(kind == 1 ? 0 : 5)) {
            section();
            EXPECT_TRUE(cs.Leave());
        } else {
            refusedTries.fetch_add(1);
            CS_GUARD guard(cs); // the round still counts once
            section();
        }
    });
    ASSERT_TRUE(run.joined) << "a thread slept through the lock's release";
    EXPECT_EQ(run.overlaps, 0);
    EXPECT_EQ(run.counter, long{kThreads} * kRounds);
    EXPECT_TRUE(FreeForOthers(cs));
}

// A wait meant to run out (another thread holds the lock) and a bound for a
// take that must succeed: the first is short, the second long enough for a
// loaded machine.
constexpr uint32_t kNamedCsRunsOutMs = 30;
constexpr uint32_t kNamedCsSucceedsMs = 10000;

// Another thread that takes the lock and keeps it until told to let go.
struct NAMED_CS_HOLDER {
    NAMED_CS& lock;
    std::atomic<int> state{0}; // 1 holding, -1 could not take it, 2 released
    std::atomic<bool> release{false};
    std::atomic<bool> releasedOk{false};
    TEST_THREAD thread;

    explicit NAMED_CS_HOLDER(NAMED_CS& held)
        : lock(held), thread([this] {
              if (!lock.TryEnterFor(kNamedCsSucceedsMs)) {
                  state.store(-1);
                  return;
              }
              state.store(1);
              for (uint32_t waited = 0; !release.load() && waited < kNamedCsSucceedsMs; ++waited)
                  platform::SleepMs(1);
              releasedOk.store(lock.Leave());
              state.store(2);
          })
    {
        for (uint32_t waited = 0; state.load() == 0 && waited < kNamedCsSucceedsMs; ++waited)
            platform::SleepMs(1);
    }
    void Release()
    {
        release.store(true);
        EXPECT_TRUE(thread.Join());
    }
    // A case that failed before its Release still lets the thread go.
    ~NAMED_CS_HOLDER() { release.store(true); }
};

TEST(NamedCs, EachTakeOfTheHolderIsReleasedOnceAndTheHolderKnowsIt)
{
    NAMED_CS cs("depth");
    EXPECT_FALSE(cs.HeldByCurrentThread());
    ASSERT_TRUE(cs.TryEnterFor(kNamedCsRunsOutMs));
    cs.Enter();
    ASSERT_TRUE(cs.TryEnter()) << "the holder takes it again without waiting";
    EXPECT_TRUE(cs.HeldByCurrentThread());
    bool heldElsewhere = true;
    TEST_THREAD asker([&] { heldElsewhere = cs.HeldByCurrentThread(); });
    ASSERT_TRUE(asker.Join());
    EXPECT_FALSE(heldElsewhere) << "only the holder is told it holds the lock";
    EXPECT_TRUE(cs.Leave());
    EXPECT_TRUE(cs.Leave());
    EXPECT_TRUE(cs.HeldByCurrentThread()) << "one take is left";
    EXPECT_FALSE(FreeForOthers(cs));
    EXPECT_TRUE(cs.Leave());
    EXPECT_FALSE(cs.HeldByCurrentThread());
    EXPECT_TRUE(FreeForOthers(cs));
    EXPECT_EQ(cs.RefusedLeaves(), 0u);
}

// Each way of waiting ends with the lock once the holder lets go: the
// unbounded Enter and the bounded wait alike.
TEST(NamedCs, AWaiterTakesTheLockOnceItsHolderLetsGo)
{
    struct {
        const char* name;
        bool bounded;
    } cases[] = {{"bounded wait", true}, {"unbounded wait", false}};
    for (const auto& c : cases) {
        NAMED_CS cs("waiter");
        NAMED_CS_HOLDER holder(cs);
        ASSERT_EQ(holder.state.load(), 1) << c.name;
        EXPECT_FALSE(cs.TryEnterFor(kNamedCsRunsOutMs)) << c.name << ": the wait runs out while another holds it";
        std::atomic<bool> taken{false};
        TEST_THREAD waiter([&] {
            if (c.bounded) {
                taken.store(cs.TryEnterFor(kNamedCsSucceedsMs));
            } else {
                cs.Enter();
                taken.store(true);
            }
            if (taken.load())
                cs.Leave();
        });
        ASSERT_TRUE(waiter.Started()) << c.name;
        platform::SleepMs(5);
        holder.Release();
        ASSERT_TRUE(waiter.Join()) << c.name;
        EXPECT_TRUE(holder.releasedOk.load()) << c.name;
        EXPECT_TRUE(taken.load()) << c.name;
    }
}

TEST(NamedCs, AReleaseByAThreadThatDoesNotHoldTheLockIsRefused)
{
    struct {
        const char* name;
        bool heldByAnother;
    } cases[] = {
        {"free lock", false},
        {"lock held by another thread", true},
    };
    for (const auto& c : cases) {
        NAMED_CS cs("refusing");
        std::unique_ptr<NAMED_CS_HOLDER> holder(c.heldByAnother ? new NAMED_CS_HOLDER(cs) : nullptr);
        if (holder) {
            ASSERT_EQ(holder->state.load(), 1) << c.name;
        }
        EXPECT_FALSE(cs.Leave()) << c.name;
        EXPECT_FALSE(cs.Leave()) << c.name;
        EXPECT_EQ(cs.RefusedLeaves(), 2u) << c.name;
        if (holder) {
            EXPECT_FALSE(cs.TryEnterFor(kNamedCsRunsOutMs)) << c.name << ": the holder keeps it";
            holder->Release();
            EXPECT_TRUE(holder->releasedOk.load()) << c.name << ": the holder's own release still counts";
        }
        EXPECT_TRUE(cs.TryEnterFor(kNamedCsRunsOutMs)) << c.name;
        EXPECT_TRUE(cs.Leave()) << c.name;
        EXPECT_TRUE(FreeForOthers(cs)) << c.name;
    }
}

} // namespace
