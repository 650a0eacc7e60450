// The memory's update deadline as every long walk reads it: the counter it
// is measured with (one replaceable function, so tests drive the budget with
// a clock they control), the value that means "no deadline", the test
// whether it has passed, and a scope that suspends it for work that must
// finish.
#pragma once

#include <cstdint>

struct MEMORY;

// The deadline value that means "no deadline" (both 32-bit words all ones).
constexpr int64_t kNoUpdateDeadline = -1;

// The counter deadlines are measured with (same units as the performance
// counter); null restores the performance counter. Answers the previous one
// (never null).
using UPDATE_COUNTER = int64_t (*)();
UPDATE_COUNTER SetUpdateCounter(UPDATE_COUNTER counter);
int64_t UpdateCounterNow();

// True once the memory's update deadline lies in the past (never without a
// memory or without a deadline).
bool DeadlinePassed(const MEMORY* memory);

// Suspends the memory's update deadline for its lifetime.
class NO_DEADLINE {
public:
    explicit NO_DEADLINE(MEMORY* memory);
    ~NO_DEADLINE();
    NO_DEADLINE(const NO_DEADLINE&) = delete;
    NO_DEADLINE& operator=(const NO_DEADLINE&) = delete;

private:
    MEMORY* memory_;
    int64_t saved_ = kNoUpdateDeadline;
};
