// SMALL_ARRAY: 16 elements inline, the rest in an overflow DYN_ARRAY whose
// count field holds the total count minus 16 (negative while the elements fit
// inline, -16 when empty).
#pragma once

#include "core/dyn_array.h"

#include <cstdint>
#include <cstring>

template <typename T>
struct SMALL_ARRAY {
    static constexpr int32_t kInline = 16;

    T inlineSlots[kInline];
    DYN_ARRAY<T> overflow;

    SMALL_ARRAY() : inlineSlots{} { overflow.count = -kInline; }
    ~SMALL_ARRAY() { overflow.count = overflow.count > 0 ? overflow.count : 0; }
    SMALL_ARRAY(const SMALL_ARRAY&) = delete;
    SMALL_ARRAY& operator=(const SMALL_ARRAY&) = delete;

    int32_t Count() const { return overflow.count + kInline; }

    T& At(int32_t i) { return i < kInline ? inlineSlots[i] : overflow.data[i - kInline]; }
    const T& At(int32_t i) const { return i < kInline ? inlineSlots[i] : overflow.data[i - kInline]; }

    void Resize(int32_t n)
    {
        if (n - kInline >= 1 && overflow.capacity < n - kInline)
            overflow.Reserve(n - kInline);
        overflow.count = n - kInline;
    }

    // Address of a new last element.
    T* Push()
    {
        int32_t total = Count();
        Resize(total + 1);
        return &At(total);
    }

    int RemoveAtSwap(int32_t i)
    {
        int32_t total = Count();
        if (i < 0 || i >= total)
            return 0;
        if (i != total - 1)
            std::memcpy(static_cast<void*>(&At(i)), static_cast<const void*>(&At(total - 1)), sizeof(T));
        Resize(total - 1);
        return 1;
    }
};
