// Frame statistics rings.
#include "render/scene/frame_stats.h"

// Turns counter ticks into the shown render time and frame rate: each push enters a ring, whose
// sum over its count gives the mean that is divided by the counter's frequency.
void FRAME_STATS::PushRenderTime(int64_t ticks, int64_t frequency)
{
    renderTimes.Push(ticks);
    int64_t mean = renderTimes.count ? renderTimes.sum / renderTimes.count : 0;
    renderTime = frequency > 0 ? static_cast<float>(static_cast<double>(mean) / static_cast<double>(frequency)) : 0.0f;
}

void FRAME_STATS::PushFrameReading(int64_t now, int64_t frequency)
{
    if (!hasPreviousReading) {
        previousReading = now;
        hasPreviousReading = 1;
    }
    intervals.Push(now - previousReading);
    previousReading = now;
    int64_t mean = intervals.count ? intervals.sum / intervals.count : 0;
    if (mean <= 0 || frequency <= 0)
        return;
    // A mean of 20000 ticks at 1000000 ticks a second gives 50.05.
    framesPerSecond =
        static_cast<float>(1.0 / (static_cast<double>(mean) / static_cast<double>(frequency)) + 0.05);
}
