// BIT_ARRAY: a growable array of 32-bit words read as bits (bit i is bit
// i % 32 of word i / 32). The plot keeps one bit per series in it.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct BIT_ARRAY {
    DYN_ARRAY<uint32_t> words;

    int32_t BitCount() const { return words.count * 32; }

    // Makes the array hold at least n bits. New words start at zero and the
    // words already there keep their bits: clearing them would lose the marks
    // set before the growth.
    void Grow(int32_t n)
    {
        if (n <= BitCount())
            return;
        int32_t first = words.count;
        words.GrowToIndex((n + 31) / 32 - 1);
        for (int32_t i = first; i < words.count; ++i)
            words[i] = 0;
    }

    // Appends zero words until the array holds more than n words.
    void GrowWordsBeyond(int32_t n)
    {
        while (words.count <= n)
            *words.Push() = 0;
    }

    void Set(int32_t i)
    {
        if (i < 0)
            return;
        Grow(i + 1);
        words[i / 32] |= 1u << (i % 32);
    }

    void Clear(int32_t i)
    {
        if (i < 0)
            return;
        Grow(i + 1);
        words[i / 32] &= ~(1u << (i % 32));
    }

    // A bit outside the array reads as clear.
    bool Test(int32_t i) const
    {
        if (i < 0 || i >= BitCount())
            return false;
        return (words[i / 32] >> (i % 32)) & 1u;
    }
};
