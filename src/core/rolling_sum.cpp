// Rolling sums: the conversion of an average count to seconds.
#include "core/rolling_sum.h"

#include "platform/clock.h"

float CountsAverageToSeconds(int64_t sum, int32_t count)
{
    if (count <= 0)
        return 0.0f;
    int64_t average = sum / count;
    return static_cast<float>(static_cast<double>(average) / static_cast<double>(platform::PerformanceFrequency()));
}
