// The re-entrant lock with a bounded wait: owner and waiters under one plain
// mutex. The invariant: depth_ is 0 exactly when owner_ is the empty id, and
// only the owner changes depth_ while it is not 0, so the owner's re-entry and
// inner releases touch no shared state.
#include "core/named_cs.h"

#include <chrono>

bool NAMED_CS::Reenter()
{
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return false;
    ++depth_;
    return true;
}

void NAMED_CS::Enter()
{
    if (Reenter())
        return;
    std::unique_lock<std::mutex> guard(state_);
    released_.wait(guard, [this] { return owner_.load(std::memory_order_relaxed) == std::thread::id(); });
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    depth_ = 1;
}

bool NAMED_CS::TryEnterFor(uint32_t ms)
{
    if (Reenter())
        return true;
    const auto isFree = [this] { return owner_.load(std::memory_order_relaxed) == std::thread::id(); };
    std::unique_lock<std::mutex> guard(state_);
    if (!isFree()) {
        if (ms == 0)
            return false;
        // The steady clock: a change of the wall clock neither ends nor prolongs the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (!released_.wait_until(guard, end, isFree))
            return false;
    }
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    depth_ = 1;
    return true;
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
    std::lock_guard<std::mutex> guard(state_);
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    released_.notify_one();
    return true;
}

uint64_t NAMED_CS::RefusedLeaves() const
{
    std::lock_guard<std::mutex> guard(state_);
    return refused_;
}
