// Sorting and scanning small arrays: the in-place gnome sort of pointer
// arrays and the float maximum.
#pragma once

#include <cstdint>

// Sorts count pointers in place. predicate receives the addresses of two
// neighbours (left, right) and answers nonzero when they must be exchanged.
// With a strict predicate ("left > right") the sort is stable; a predicate
// that holds for equal elements never ends (equal neighbours trade places
// forever), as with any exchange sort. Fewer than 2 elements: nothing to do.
template <typename T>
void GnomeSortPointers(T** items, int32_t count, int (*predicate)(T* const* left, T* const* right))
{
    int32_t i = 1;
    while (i < count) {
        if (predicate(items + i - 1, items + i)) {
            T* held = items[i - 1];
            items[i - 1] = items[i];
            items[i] = held;
            if (i > 1)
                --i;
        } else {
            ++i;
        }
    }
}

// The value each maximum starts from: -1.1754943e38 (bits 0xFEB0DE65), not
// the most negative float.
constexpr uint32_t kMaxOfFloatsStartBits = 0xFEB0DE65u;

// The largest of count values, or the start value when it is larger than all
// of them (an empty array included). NaN values are passed over.
float MaxOfFloats(const float* values, int32_t count);
