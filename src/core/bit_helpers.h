// Bit helpers: rounding up to a power of two and the two-word 64-bit mask.
#pragma once

#include <cstdint>

// The smallest power of two not below n, for n >= 1: n - 1 with every lower
// bit set, plus 1. 0 when no 32-bit power of two is large enough (and for 0).
constexpr uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// A 64-bit mask held as two 32-bit words, low word first.
struct MASK64 {
    uint32_t words[2] = {0, 0};

    // The two words ANDed pairwise.
    static MASK64 And(const MASK64& a, const MASK64& b)
    {
        MASK64 result;
        result.words[0] = a.words[0] & b.words[0];
        result.words[1] = a.words[1] & b.words[1];
        return result;
    }
};
