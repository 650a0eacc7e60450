// Spin lock: one 32-bit word (0 free, 1 held) for very short sections, and
// its scoped guard. Not re-entrant. A waiting thread yields its time slice
// between tries instead of burning it.
#pragma once

#include <cstdint>

// Takes the lock; returns 1 when it was free at the first try, 0 when the
// caller had to wait for another holder to release it.
int SpinLockAcquire(int32_t* lockWord);

void SpinLockRelease(int32_t* lockWord);

// Holds the lock from construction to the end of its scope.
class SPIN_GUARD {
public:
    explicit SPIN_GUARD(int32_t* lockWord) : lockWord_(lockWord) { SpinLockAcquire(lockWord_); }
    ~SPIN_GUARD() { SpinLockRelease(lockWord_); }
    SPIN_GUARD(const SPIN_GUARD&) = delete;
    SPIN_GUARD& operator=(const SPIN_GUARD&) = delete;

private:
    int32_t* lockWord_;
};
