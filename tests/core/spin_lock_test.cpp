// Spin lock: first-try and waited acquisitions, release, the guard and mutual
// exclusion between threads.
#include "core/spin_lock.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using test_threads::TEST_THREAD;

TEST(SpinLock, FreeWordIsTakenAtTheFirstTry)
{
    int32_t word = 0;
    EXPECT_EQ(SpinLockAcquire(&word), 1);
    EXPECT_EQ(word, 1);
    SpinLockRelease(&word);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(SpinLockAcquire(&word), 1); // released words are free again
    SpinLockRelease(&word);
}

TEST(SpinLock, HeldWordIsTakenOnlyAfterTheHolderReleases)
{
    int32_t word = 0;
    ASSERT_EQ(SpinLockAcquire(&word), 1);
    std::atomic<int> result{-1};
    std::atomic<bool> trying{false};
    TEST_THREAD waiter([&] {
        trying.store(true);
        result.store(SpinLockAcquire(&word));
        SpinLockRelease(&word);
    });
    ASSERT_TRUE(waiter.Started());
    for (int i = 0; i < 10000 && !trying.load(); ++i)
        platform::SleepMs(1);
    platform::SleepMs(50);
    EXPECT_EQ(result.load(), -1) << "acquired a held lock";
    SpinLockRelease(&word);
    ASSERT_TRUE(waiter.Join());
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(word, 0);
}

TEST(SpinLock, GuardHoldsForItsScope)
{
    int32_t word = 0;
    {
        SPIN_GUARD guard(&word);
        EXPECT_EQ(word, 1);
    }
    EXPECT_EQ(word, 0);
}

TEST(SpinLock, ExcludesOtherThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    int32_t word = 0;
    long counter = 0; // plain on purpose: only the lock keeps the count right
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::unique_ptr<TEST_THREAD>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<TEST_THREAD>([&] {
            for (int r = 0; r < kRounds; ++r) {
                SPIN_GUARD guard(&word);
                if (inside.fetch_add(1) != 0)
                    overlaps.fetch_add(1);
                ++counter;
                inside.fetch_sub(1);
            }
        }));
    }
    for (auto& t : threads)
        ASSERT_TRUE(t->Join(60000));
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, long{kThreads} * kRounds);
    EXPECT_EQ(word, 0);
}

} // namespace
