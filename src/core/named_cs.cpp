// The re-entrant lock with a bounded wait: a free lock is taken and given
// back by one atomic step each; a thread that finds it held sleeps on a plain
// mutex's condition variable. The invariant: depth_ is 0 exactly when owner_
// is the empty id, and only the owner changes depth_ while it is not 0, so
// the owner's re-entry and inner releases touch no shared state.
//
// No wake-up is lost: a waiter counts itself in waiters_ and then tries the
// lock, both under state_, before it sleeps; the last Leave empties owner_
// and then reads waiters_ (all sequentially consistent). Either the Leave
// reads the waiter's count and wakes it under state_, which the waiter holds
// until it sleeps, or the waiter's try comes after the Leave and finds the
// lock free.
#include "core/named_cs.h"

#include <chrono>

bool NAMED_CS::Reenter()
{
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return false;
    ++depth_;
    return true;
}

bool NAMED_CS::TakeIfFree(std::thread::id self)
{
    std::thread::id none;
    if (!owner_.compare_exchange_strong(none, self))
        return false;
    depth_ = 1;
    return true;
}

void NAMED_CS::Enter()
{
    if (Reenter())
        return;
    const std::thread::id self = std::this_thread::get_id();
    if (TakeIfFree(self))
        return;
    std::unique_lock<std::mutex> guard(state_);
    waiters_.fetch_add(1);
    released_.wait(guard, [&] { return TakeIfFree(self); });
    waiters_.fetch_sub(1);
}

bool NAMED_CS::TryEnterFor(uint32_t ms)
{
    if (Reenter())
        return true;
    const std::thread::id self = std::this_thread::get_id();
    if (TakeIfFree(self))
        return true;
    if (ms == 0)
        return false;
    std::unique_lock<std::mutex> guard(state_);
    waiters_.fetch_add(1);
    // The steady clock: a change of the wall clock neither ends nor prolongs the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool taken = released_.wait_until(guard, end, [&] { return TakeIfFree(self); });
    waiters_.fetch_sub(1);
    return taken;
}

bool NAMED_CS::Leave()
{
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        std::lock_guard<std::mutex> guard(state_);
        ++refused_;
        return false;
    }
    if (--depth_ > 0)
        return true;
    owner_.store(std::thread::id());
    if (waiters_.load() != 0) {
        std::lock_guard<std::mutex> guard(state_);
        released_.notify_one();
    }
    return true;
}

uint64_t NAMED_CS::RefusedLeaves() const
{
    std::lock_guard<std::mutex> guard(state_);
    return refused_;
}
