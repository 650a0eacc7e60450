// RandomRange: the linear congruential step and the range reduction.
#include "core/random_range.h"

int32_t RandomRange(int32_t a, int32_t b, uint32_t& state)
{
    if (a == b)
        return a;
    state = state * 214013u + 2531011u;
    // The width is formed in 64 bits: b - a of two 32-bit values can overflow
    // (a = INT32_MIN, b = INT32_MAX); where it does not, the result is the same.
    int64_t width = static_cast<int64_t>(b) - static_cast<int64_t>(a);
    int64_t offset = static_cast<int64_t>(state >> 8) % width;
    return static_cast<int32_t>(static_cast<int64_t>(a) + offset);
}
