// Time budgets: cooperative work measures itself against a budget of
// microseconds and yields once it is spent.
#pragma once

#include <cstdint>

struct TIME_BUDGET {
    int64_t start;     // performance-counter value when the budget began
    int64_t remaining; // microseconds left, as of the last query
    int64_t budget;    // microseconds

    // Milliseconds left (negative once the budget is spent); also stores the
    // microseconds left in remaining.
    double GetRemainingMs();
};
