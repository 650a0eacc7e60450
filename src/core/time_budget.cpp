// Time budgets on the performance counter.
#include "core/time_budget.h"

#include "core/clock.h"
#include "platform/clock.h"

double TIME_BUDGET::GetRemainingMs()
{
    // Overflow-free: a budget queried hours after its start still reads as spent.
    const int64_t elapsedUs = CounterToUnits(platform::PerformanceCounter() - start, 1000000);
    remaining = budget - elapsedUs;
    return static_cast<double>(remaining) / 1000.0;
}
