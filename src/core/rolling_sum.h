// Rolling sums of the last N timings (performance-counter counts): the
// viewer keeps a 5-sample and a 30-sample window of its frame times and shows
// their averages in seconds.
#pragma once

#include <cstdint>

// Counts per second of the performance counter the samples are measured in,
// over sum / count (64-bit integer division): the average in seconds, 0 when
// count is 0.
float CountsAverageToSeconds(int64_t sum, int32_t count);

template <int32_t N>
struct ROLLING_SUM {
    static_assert(N > 0);

    int64_t sum = 0;
    int32_t count = 0;     // samples held, at most N
    int64_t samples[N] = {};
    int32_t oldest = 0;    // slot of the oldest sample once N are held

    // Adds a sample; once N are held it replaces the oldest one.
    void Push(int64_t v)
    {
        if (count < N) {
            samples[count] = v;
            ++count;
            sum += v;
            return;
        }
        sum -= samples[oldest];
        samples[oldest] = v;
        oldest = (oldest + 1) % N;
        sum += v;
    }

    float AverageSeconds() const { return CountsAverageToSeconds(sum, count); }
};

using ROLLING_SUM5 = ROLLING_SUM<5>;
using ROLLING_SUM30 = ROLLING_SUM<30>;
