// The float maximum, four lanes at a time then one by one.
#include "core/sorting.h"

#include <bit>

// Keeps four running maxima, folds them into one, then scans the tail: of 10 values, the lanes
// take 0 to 7 and the last loop 8 and 9. Comparisons with NaN are false, which skips it.
float MaxOfFloats(const float* values, int32_t count)
{
    const float start = std::bit_cast<float>(kMaxOfFloatsStartBits);
    if (!values || count <= 0)
        return start;
    float lane[4] = {start, start, start, start};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k)
            if (values[i + k] > lane[k])
                lane[k] = values[i + k];
    }
    float best = lane[0];
    for (int k = 1; k < 4; ++k)
        if (lane[k] > best)
            best = lane[k];
    for (; i < count; ++i)
        if (values[i] > best)
            best = values[i];
    return best;
}
