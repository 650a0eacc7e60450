// Named critical sections and their scoped guard.
//
// A NAMED_CS is a re-entrant lock with a name for diagnostics ("UnnamedCS"
// when none is given). Lock order of the whole system: the memory lock is the
// outermost; type-pool locks ("%s CS"), "FRAME_ALLOCATOR CS" and locks named
// "UnnamedCS" may be taken while it is held, never the other way round.
#pragma once

#include <mutex>

struct NAMED_CS {
    std::recursive_mutex cs;
    const char* name = "UnnamedCS"; // not owned

    NAMED_CS() = default;
    explicit NAMED_CS(const char* lockName) : name(lockName ? lockName : "UnnamedCS") {}
    NAMED_CS(const NAMED_CS&) = delete;
    NAMED_CS& operator=(const NAMED_CS&) = delete;

    void Enter() { cs.lock(); }
    void Leave() { cs.unlock(); }
    bool TryEnter() { return cs.try_lock(); }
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
