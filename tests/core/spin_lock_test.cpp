// Spin lock: first-try and waited acquisitions, release, the guard and mutual
// exclusion between threads.
#include "core/spin_lock.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using test_threads::TEST_THREAD;

// An uncontended acquire returns 1, and the lock state lives wholly in the caller's word: 1 while
// held, 0 when free.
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
    // -1 is a value the acquire is not expected to return: 1 means taken at the first try, 0 taken
    // after waiting. While it stands, the waiter has not got the lock.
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
    // The flag is set just before the acquire, so this pause gives the waiter time to reach the
    // held word.
    platform::SleepMs(50);
    EXPECT_EQ(result.load(), -1) << "acquired a held lock";
    SpinLockRelease(&word);
    // The waiter stores its result before it releases, so the word is read only after the join.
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
    test_threads::EXCLUSION_RUN run = test_threads::RunExclusion(kThreads, kRounds, [&](const auto& section) {
        SPIN_GUARD guard(&word);
        section();
    });
    ASSERT_TRUE(run.joined);
    EXPECT_EQ(run.overlaps, 0);
    // 4 threads times 20000 rounds make 80000 passes.
    EXPECT_EQ(run.counter, long{kThreads} * kRounds);
    EXPECT_EQ(word, 0);
}

} // namespace
