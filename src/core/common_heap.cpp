// The common heap on the C run time's heap, which is already shared by every
// module of a Linux process and safe from every thread.
#include "core/common_heap.h"

#include <cstdlib>

void* CommonHeapAlloc(size_t size)
{
    return std::malloc(size ? size : 1);
}

void* CommonHeapRealloc(void* block, size_t size)
{
    return std::realloc(block, size ? size : 1);
}

void CommonHeapFree(void* block)
{
    std::free(block);
}
