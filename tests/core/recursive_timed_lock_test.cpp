// Tests of the re-entrant lock with a bounded wait: re-entry counts, a wait
// that runs out while another thread holds the lock, a waiter that gets it
// once it is released, and releases by a thread that does not hold it, which
// are refused and leave the holder's lock as it was.
#include "core/recursive_timed_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using std::chrono::milliseconds;

// A wait meant to run out (another thread holds the lock) and a bound for a
// take that must succeed: the first is short, the second long enough for a
// loaded machine.
constexpr milliseconds kTimedLockRunsOut{30};
constexpr milliseconds kTimedLockSucceeds{10000};

// Whether another thread can take the lock within the short wait (released
// again at once when it could).
bool TimedLockFreeForAnotherThread(RECURSIVE_TIMED_LOCK& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryLockFor(kTimedLockRunsOut);
        if (taken)
            lock.Unlock();
    });
    other.join();
    return taken;
}

// Another thread that takes the lock and keeps it until told to let go.
struct TIMED_LOCK_HOLDER {
    RECURSIVE_TIMED_LOCK& lock;
    std::atomic<int> state{0}; // 1 holding, -1 could not take it, 2 released
    std::atomic<bool> release{false};
    std::atomic<bool> releasedOk{false};
    std::thread thread;

    explicit TIMED_LOCK_HOLDER(RECURSIVE_TIMED_LOCK& held) : lock(held)
    {
        thread = std::thread([this] {
            if (!lock.TryLockFor(kTimedLockSucceeds)) {
                state.store(-1);
                return;
            }
            state.store(1);
            const auto end = std::chrono::steady_clock::now() + kTimedLockSucceeds;
            while (!release.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(milliseconds(1));
            releasedOk.store(lock.Unlock());
            state.store(2);
        });
        const auto end = std::chrono::steady_clock::now() + kTimedLockSucceeds;
        while (state.load() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(milliseconds(1));
    }
    void Release()
    {
        release.store(true);
        if (thread.joinable())
            thread.join();
    }
    ~TIMED_LOCK_HOLDER() { Release(); }
};

} // namespace

TEST(RecursiveTimedLock, EachTakeOfTheHolderIsReleasedOnce)
{
    RECURSIVE_TIMED_LOCK lock;
    EXPECT_FALSE(lock.HeldByCurrentThread());
    ASSERT_TRUE(lock.TryLockFor(kTimedLockRunsOut));
    ASSERT_TRUE(lock.TryLockFor(milliseconds(0))) << "the holder takes it again without waiting";
    EXPECT_TRUE(lock.HeldByCurrentThread());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.HeldByCurrentThread()) << "one take is left";
    EXPECT_FALSE(TimedLockFreeForAnotherThread(lock));
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.HeldByCurrentThread());
    EXPECT_TRUE(TimedLockFreeForAnotherThread(lock));
    EXPECT_EQ(lock.RefusedUnlocks(), 0u);
}

TEST(RecursiveTimedLock, AWaiterTakesTheLockOnceItsHolderLetsGo)
{
    RECURSIVE_TIMED_LOCK lock;
    TIMED_LOCK_HOLDER holder(lock);
    ASSERT_EQ(holder.state.load(), 1);
    EXPECT_FALSE(lock.TryLockFor(kTimedLockRunsOut)) << "the wait runs out while the other thread holds it";
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        taken.store(lock.TryLockFor(kTimedLockSucceeds));
        if (taken.load())
            lock.Unlock();
    });
    std::this_thread::sleep_for(milliseconds(5));
    holder.Release();
    waiter.join();
    EXPECT_TRUE(holder.releasedOk.load());
    EXPECT_TRUE(taken.load());
}

TEST(RecursiveTimedLock, AReleaseByAThreadThatDoesNotHoldTheLockIsRefused)
{
    struct {
        const char* name;
        bool heldByAnother;
    } cases[] = {
        {"free lock", false},
        {"lock held by another thread", true},
    };
    for (const auto& c : cases) {
        RECURSIVE_TIMED_LOCK lock;
        std::unique_ptr<TIMED_LOCK_HOLDER> holder(c.heldByAnother ? new TIMED_LOCK_HOLDER(lock) : nullptr);
        if (holder) {
            ASSERT_EQ(holder->state.load(), 1) << c.name;
        }
        EXPECT_FALSE(lock.Unlock()) << c.name;
        EXPECT_EQ(lock.RefusedUnlocks(), 1u) << c.name;
        if (holder) {
            EXPECT_FALSE(lock.TryLockFor(kTimedLockRunsOut)) << c.name << ": the holder keeps it";
            holder->Release();
            EXPECT_TRUE(holder->releasedOk.load()) << c.name << ": the holder's own release still counts";
        }
        EXPECT_TRUE(lock.TryLockFor(kTimedLockRunsOut)) << c.name;
        EXPECT_TRUE(lock.Unlock()) << c.name;
    }
}
