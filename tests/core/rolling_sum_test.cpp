// Rolling sums: filling, replacing the oldest sample, the running sum against
// a recount, and the average in seconds of the performance counter.
#include "core/rolling_sum.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RollingSum, FiveSampleWindowAfterSevenSamples)
{
    ROLLING_SUM5 window;
    for (int64_t v = 1; v <= 7; ++v)
        window.Push(v);
    EXPECT_EQ(window.sum, 25);
    EXPECT_EQ(window.count, 5);
    // 6 and 7 replaced 1 and 2 in their slots; the oldest is now 3, in slot 2.
    int64_t expected[5] = {6, 7, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.samples[i], expected[i]) << "slot " << i;
    EXPECT_EQ(window.oldest, 2);
}

TEST(RollingSum, FillingThenSliding)
{
    struct Case {
        int pushes;
        int64_t sum;
        int32_t count;
        int32_t oldest;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {4, 10, 4, 0}, {5, 15, 5, 0}, {6, 20, 5, 1}, {10, 40, 5, 0}, {11, 45, 5, 1}};
    for (const Case& c : cases) {
        ROLLING_SUM5 window;
        for (int v = 1; v <= c.pushes; ++v)
            window.Push(v);
        EXPECT_EQ(window.sum, c.sum) << c.pushes << " pushes";
        EXPECT_EQ(window.count, c.count) << c.pushes << " pushes";
        EXPECT_EQ(window.oldest, c.oldest) << c.pushes << " pushes";
    }
}

TEST(RollingSum, SumIsAlwaysTheLastSamples)
{
    ROLLING_SUM30 window;
    std::vector<int64_t> pushed;
    uint64_t state = 12345;
    for (int i = 0; i < 200; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        int64_t v = static_cast<int64_t>(state >> 20) - (int64_t{1} << 43); // large, of both signs
        window.Push(v);
        pushed.push_back(v);
        int64_t recount = 0;
        size_t first = pushed.size() > 30 ? pushed.size() - 30 : 0;
        for (size_t k = first; k < pushed.size(); ++k)
            recount += pushed[k];
        ASSERT_EQ(window.sum, recount) << "after push " << i + 1;
        ASSERT_EQ(window.count, static_cast<int32_t>(pushed.size() - first));
    }
}

TEST(RollingSum, AverageSeconds)
{
    const int64_t frequency = platform::PerformanceFrequency();
    ROLLING_SUM5 empty;
    EXPECT_EQ(empty.AverageSeconds(), 0.0f);

    struct Case {
        const char* what;
        std::vector<int64_t> samples;
        float expected;
    } cases[] = {
        {"two and three seconds", {2 * frequency, 3 * frequency}, 2.5f},
        {"one sample of a tenth", {frequency / 10}, static_cast<float>(static_cast<double>(frequency / 10) / frequency)},
        // sum / count is an integer division before the division by the frequency.
        {"1 and 2 counts average 1 count", {1, 2}, static_cast<float>(1.0 / static_cast<double>(frequency))},
        {"only the last five count", {100 * frequency, frequency, frequency, frequency, frequency, frequency}, 1.0f},
    };
    for (const Case& c : cases) {
        ROLLING_SUM5 window;
        for (int64_t v : c.samples)
            window.Push(v);
        EXPECT_FLOAT_EQ(window.AverageSeconds(), c.expected) << c.what;
    }
}

} // namespace
