// The common heap: the one heap every module of the process allocates from.
//
// All containers of the core take their storage here. The attach protocol
// that shares the heap between modules is in heap_attach.h.
#pragma once

#include <cstddef>

void* CommonHeapAlloc(size_t size);
void* CommonHeapRealloc(void* block, size_t size);
void CommonHeapFree(void* block);
