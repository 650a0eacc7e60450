// A counter the update step reads in place of the performance counter: it
// starts at the real counter (so deadlines stay in the same range as the
// walks that read the real one) and moves only when a test says so, by a
// fixed tick at every read and by explicit advances.
#pragma once

#include "memory/engine/update_step.h"
#include "platform/clock.h"

#include <atomic>
#include <cstdint>

struct UPDATE_TEST_CLOCK {
    static inline std::atomic<int64_t> now{0};
    static inline std::atomic<int64_t> tick{0};
    static inline std::atomic<int64_t> reads{0};

    static int64_t Read()
    {
        reads.fetch_add(1);
        return now.fetch_add(tick.load());
    }

    // Counts per microsecond of the performance counter.
    static int64_t Us(int64_t us) { return us * platform::PerformanceFrequency() / 1000000; }

    explicit UPDATE_TEST_CLOCK(int64_t tickUs = 0)
    {
        now = platform::PerformanceCounter();
        tick = Us(tickUs);
        reads = 0;
        previous_ = SetUpdateCounter(Read);
    }
    ~UPDATE_TEST_CLOCK() { SetUpdateCounter(previous_); }
    UPDATE_TEST_CLOCK(const UPDATE_TEST_CLOCK&) = delete;
    UPDATE_TEST_CLOCK& operator=(const UPDATE_TEST_CLOCK&) = delete;

    void AdvanceUs(int64_t us) { now.fetch_add(Us(us)); }
    void SetTickUs(int64_t us) { tick = Us(us); }

private:
    UPDATE_COUNTER previous_;
};
