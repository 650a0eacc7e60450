// Named critical sections and their scoped guard.
//
// A NAMED_CS is a re-entrant lock with a name for diagnostics ("UnnamedCS"
// when none is given). Lock order of the whole system: the memory lock is the
// outermost; type-pool locks ("%s CS"), "FRAME_ALLOCATOR CS" and locks named
// "UnnamedCS" may be taken while it is held, never the other way round.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

struct NAMED_CS {
    // Timed, so that a bounded wait (TryEnterFor) sleeps until the holder's
    // last Leave instead of trying again and again.
    std::recursive_timed_mutex cs;
    const char* name = "UnnamedCS"; // not owned

    NAMED_CS() = default;
    explicit NAMED_CS(const char* lockName) : name(lockName ? lockName : "UnnamedCS") {}
    NAMED_CS(const NAMED_CS&) = delete;
    NAMED_CS& operator=(const NAMED_CS&) = delete;

    void Enter() { cs.lock(); }
    void Leave() { cs.unlock(); }
    bool TryEnter() { return cs.try_lock(); }
    // Waits at most ms for the lock (0: one try); true when entered. The
    // owner enters at once.
    bool TryEnterFor(uint32_t ms)
    {
        if (ms == 0)
            return cs.try_lock();
#if defined(__SANITIZE_THREAD__)
        // The thread checker follows the wall-clock wait only (the steady one
        // it does not intercept would hide the lock from it).
        return cs.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(ms));
#else
        return cs.try_lock_for(std::chrono::milliseconds(ms));
#endif
    }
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
