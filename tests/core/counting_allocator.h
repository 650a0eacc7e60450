// Test helper: an ALLOCATOR that counts every call and keeps track of live
// blocks, with its storage from malloc.
#pragma once

#include "core/allocator.h"

#include <cstdlib>
#include <cstring>

class COUNTING_ALLOCATOR : public ALLOCATOR {
public:
    int allocs = 0;
    int reallocs = 0;
    int frees = 0;
    size_t lastOldSize = 0;

    void* Alloc(size_t size) override
    {
        ++allocs;
        return std::malloc(size);
    }
    void Free(void* block) override
    {
        ++frees;
        std::free(block);
    }
    // Always moves the block, so that a pointer kept into the old one shows
    // under the sanitizer; only the kept bytes are copied.
    void* Realloc(void* block, size_t newSize, size_t oldSize) override
    {
        ++reallocs;
        lastOldSize = oldSize;
        void* fresh = std::malloc(newSize);
        if (!fresh)
            return nullptr;
        if (block)
            std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
        std::free(block);
        return fresh;
    }
    int Live() const { return allocs - frees; }
};
