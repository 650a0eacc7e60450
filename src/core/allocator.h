// The allocation interface through which an ALLOC_ARRAY gets its storage.
#pragma once

#include <cstddef>

class ALLOCATOR {
public:
    virtual void* Alloc(size_t size) = 0;
    virtual void Free(void* block) = 0;
    // Moves or grows block to newSize bytes, keeping its first oldSize bytes.
    virtual void* Realloc(void* block, size_t newSize, size_t oldSize) = 0;

protected:
    ~ALLOCATOR() = default;
};
