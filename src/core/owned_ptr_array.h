// OWNED_PTR_ARRAY: a DYN_ARRAY of {pointer, owned flag} pairs whose owned
// pointers (common-heap blocks) are freed with the list; the timeline windows
// keep their buffers in one.
#pragma once

#include "core/common_heap.h"
#include "core/dyn_array.h"

#include <cstdint>

struct OWNED_PTR_ENTRY {
    void* pointer;
    int32_t owned; // nonzero: pointer is a common-heap block of this list
};

struct OWNED_PTR_ARRAY : DYN_ARRAY<OWNED_PTR_ENTRY> {
    OWNED_PTR_ARRAY() = default;
    OWNED_PTR_ARRAY(const OWNED_PTR_ARRAY&) = delete;
    OWNED_PTR_ARRAY& operator=(const OWNED_PTR_ARRAY&) = delete;
    // Clears, then the DYN_ARRAY frees the storage.
    ~OWNED_PTR_ARRAY() { Clear(); }

    // Frees every owned pointer and sets the count to 0; the storage is kept.
    void Clear()
    {
        for (int32_t i = 0; i < count; ++i) {
            if (data[i].owned && data[i].pointer)
                CommonHeapFree(data[i].pointer);
        }
        count = 0;
    }
};
