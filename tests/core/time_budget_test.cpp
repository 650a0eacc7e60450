// Time budgets: the milliseconds left, stored and returned, for budgets
// started some time ago (the start is set back instead of sleeping).
#include "core/time_budget.h"

#include "core/clock.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

// Performance-counter counts in ms milliseconds.
int64_t Counts(int64_t ms)
{
    return static_cast<int64_t>(static_cast<__int128>(TimerFrequency()) * ms / 1000);
}

TEST(TimeBudget, RemainingMilliseconds)
{
    constexpr int64_t kSixHoursMs = int64_t{6} * 3600 * 1000;
    struct {
        int64_t startedMsAgo;
        int64_t budgetUs;
        double expectedMs;
        const char* what;
    } cases[] = {
        {0, 50000, 50.0, "fresh"},
        {20, 50000, 30.0, "20 ms of 50 ms"},
        {50, 50000, 0.0, "just spent"},
        {60, 50000, -10.0, "overrun by 10 ms"},
        {0, 0, 0.0, "empty budget"},
        {kSixHoursMs, 50000, 50.0 - static_cast<double>(kSixHoursMs), "started six hours ago"},
        {-20, 50000, 70.0, "start in the future"},
    };
    // Time passes between setting the start and the query: the result may be
    // lower than expected by that much, never higher.
    constexpr double kSlackMs = 1000.0;
    for (const auto& c : cases) {
        TIME_BUDGET b{platform::PerformanceCounter() - Counts(c.startedMsAgo), 12345, c.budgetUs};
        const double left = b.GetRemainingMs();
        EXPECT_LE(left, c.expectedMs + 0.001) << c.what;
        EXPECT_GT(left, c.expectedMs - kSlackMs) << c.what;
        EXPECT_DOUBLE_EQ(static_cast<double>(b.remaining), left * 1000.0) << c.what << ": remaining not stored";
        EXPECT_EQ(b.budget, c.budgetUs) << c.what;
    }
}

TEST(TimeBudget, LaterQueriesLeaveLess)
{
    TIME_BUDGET b{platform::PerformanceCounter(), 0, 50000};
    const double first = b.GetRemainingMs();
    const int64_t storedFirst = b.remaining;
    const int64_t until = platform::PerformanceCounter() + Counts(2);
    while (platform::PerformanceCounter() < until) {
    }
    const double second = b.GetRemainingMs();
    EXPECT_LE(second, first - 2.0);
    EXPECT_LT(b.remaining, storedFirst);
}

} // namespace
