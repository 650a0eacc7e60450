// Named critical sections and their scoped guard.
//
// A NAMED_CS is the program's one re-entrant lock: a name for diagnostics
// ("UnnamedCS" when none is given), waits with or without a bound, and an
// owner and depth of its own, so that a release by a thread that does not
// hold it is refused and counted instead of corrupting the lock. Lock order
// of the whole system: the memory lock is the outermost; type-pool locks
// ("%s CS"), "FRAME_ALLOCATOR CS" and locks named "UnnamedCS" may be taken
// while it is held, never the other way round.
//
// It is built on a plain mutex and a condition variable rather than the
// library's timed mutexes: a timed take of those goes through a call that
// thread checkers do not follow, while a condition variable's wait they do,
// and a waiter sleeps until the holder's last Leave instead of polling.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct NAMED_CS {
    const char* name = "UnnamedCS"; // not owned

    NAMED_CS() = default;
    explicit NAMED_CS(const char* lockName) : name(lockName ? lockName : "UnnamedCS") {}
    NAMED_CS(const NAMED_CS&) = delete;
    NAMED_CS& operator=(const NAMED_CS&) = delete;

    // Takes the lock (again, when the caller holds it), waiting as long as
    // another thread holds it.
    void Enter();
    // Releases one take of the caller; false (the lock unchanged, the refusal
    // counted) when the caller does not hold it.
    bool Leave();
    // One try; true when entered.
    bool TryEnter() { return TryEnterFor(0); }
    // Waits at most ms for the lock (0: one try); true when entered. The
    // owner enters at once.
    bool TryEnterFor(uint32_t ms);
    bool HeldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Releases refused because the caller did not hold the lock.
    uint64_t RefusedLeaves() const;

private:
    // True (depth raised) when the caller already holds the lock.
    bool Reenter();

    // True (depth 1) when the lock was free and the caller took it.
    bool TakeIfFree(std::thread::id self);

    mutable std::mutex state_; // guards the waits, waiters' sleep and refused_
    std::condition_variable released_;
    // The holder, or the empty id. Taken by one exchange from the empty id,
    // given back by the holder's last Leave; read without a lock by a thread
    // asking whether it is the holder, which only that thread itself can have
    // made true.
    std::atomic<std::thread::id> owner_{};
    // Threads sleeping for the lock, counted under state_: the last Leave
    // wakes one only when there is one.
    std::atomic<uint32_t> waiters_{0};
    uint32_t depth_ = 0; // changed by the holder only
    uint64_t refused_ = 0;
};

// Enters the lock when made, leaves it when it ends.
class CS_GUARD {
public:
    explicit CS_GUARD(NAMED_CS& lock) : lock_(&lock) { lock_->Enter(); }
    explicit CS_GUARD(NAMED_CS* lock) : lock_(lock)
    {
        if (lock_)
            lock_->Enter();
    }
    ~CS_GUARD()
    {
        if (lock_)
            lock_->Leave();
    }
    CS_GUARD(const CS_GUARD&) = delete;
    CS_GUARD& operator=(const CS_GUARD&) = delete;

private:
    NAMED_CS* lock_;
};
