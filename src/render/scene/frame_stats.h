// Frame statistics of one viewer: the render-time ring (5 samples) and the
// frame-interval ring (30 samples) of performance-counter ticks, and the
// frame rate and render time shown in the title.
//
// The previous counter reading belongs to the viewer: viewers rendering at
// once on their own threads each measure their own frame intervals.
#pragma once

#include "core/rolling_sum.h"

#include <cstdint>

struct FRAME_STATS {
    ROLLING_SUM5 renderTimes;
    ROLLING_SUM30 intervals;
    float framesPerSecond = 0.05f; // never below 0.05
    float renderTime = 0.0f;       // seconds
    int64_t previousReading = 0;
    int32_t hasPreviousReading = 0;

    // Pushes the last frame's render time; renderTime = ring mean in seconds.
    void PushRenderTime(int64_t ticks, int64_t frequency);
    // Pushes now - previous (the first call measures 0); frames per second =
    // 1 / mean interval + 0.05. A zero mean (the first frames, or a counter
    // that did not move) keeps the previous rate instead of dividing by zero.
    void PushFrameReading(int64_t now, int64_t frequency);
};
