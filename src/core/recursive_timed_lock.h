// Re-entrant lock with a bounded wait, built on a plain mutex and a condition
// variable: its owner and depth are its own, so an unlock by a thread that
// does not hold it is refused (and reported) instead of corrupting the lock,
// and thread checkers see every take and release (a timed take of the
// library's timed mutexes goes through a call some of them do not follow).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class RECURSIVE_TIMED_LOCK {
public:
    RECURSIVE_TIMED_LOCK() = default;
    RECURSIVE_TIMED_LOCK(const RECURSIVE_TIMED_LOCK&) = delete;
    RECURSIVE_TIMED_LOCK& operator=(const RECURSIVE_TIMED_LOCK&) = delete;

    // Takes the lock (again, when the caller holds it), waiting at most wait
    // for another holder to release it; false when the wait ran out.
    bool TryLockFor(std::chrono::milliseconds wait);
    // Releases one take of the caller; false (the lock unchanged) when the
    // caller does not hold it.
    bool Unlock();
    bool HeldByCurrentThread() const;
    // Releases refused because the caller did not hold the lock.
    uint64_t RefusedUnlocks() const;

private:
    mutable std::mutex state_;
    std::condition_variable released_;
    std::thread::id owner_;
    uint32_t depth_ = 0;
    uint64_t refused_ = 0;
};
