// Re-entrant lock with a bounded wait: owner, depth and waiters under one
// plain mutex. The invariant: depth_ is 0 exactly when owner_ is the empty
// id, and only owner_ changes depth_ while it is not 0.
#include "core/recursive_timed_lock.h"

bool RECURSIVE_TIMED_LOCK::TryLockFor(std::chrono::milliseconds wait)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(state_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    // The steady clock: a change of the wall clock neither ends nor prolongs the wait.
    const auto end = std::chrono::steady_clock::now() + wait;
    if (!released_.wait_until(guard, end, [this] { return depth_ == 0; }))
        return false;
    owner_ = self;
    depth_ = 1;
    return true;
}

bool RECURSIVE_TIMED_LOCK::Unlock()
{
    std::lock_guard<std::mutex> guard(state_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) {
        ++refused_;
        return false;
    }
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        released_.notify_one();
    }
    return true;
}

bool RECURSIVE_TIMED_LOCK::HeldByCurrentThread() const
{
    std::lock_guard<std::mutex> guard(state_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

uint64_t RECURSIVE_TIMED_LOCK::RefusedUnlocks() const
{
    std::lock_guard<std::mutex> guard(state_);
    return refused_;
}
