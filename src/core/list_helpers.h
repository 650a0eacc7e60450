// Small list helpers over the containers: a unique append and a checked read.
#pragma once

#include "core/alloc_array.h"

#include <cstdint>
#include <type_traits>

// Appends item unless it is in the array already (linear search). 1 when it
// was appended (with the array's growth), 0 when it was there.
template <typename T>
int AddUnique(ALLOC_ARRAY<T*>& array, T* item)
{
    if (array.IndexOf(item) >= 0)
        return 0;
    array[array.Grow(1)] = item;
    return 1;
}

// Element i of a pointer list (any container with count and operator[]), or
// null when i is not within its count.
template <typename LIST>
auto GetItemOrNull(LIST& list, int32_t i) -> std::remove_cvref_t<decltype(list[i])>
{
    if (i < 0 || i >= list.count)
        return nullptr;
    return list[i];
}
