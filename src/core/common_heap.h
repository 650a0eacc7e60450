// The common heap: the one heap every module of the process allocates from.
//
// All containers of the core take their storage here. The attach protocol
// that shares the heap between modules is in heap_attach.h.
#pragma once

#include "platform/sanitizer_build.h"

#include <cstddef>

// True in builds under the address checker: the pools that carve their
// pieces from blocks of their own then take each piece from this heap, so
// that a read past a piece or after its release still meets a guard.
#if defined(BREVANTA_ADDRESS_SANITIZER)
inline constexpr bool kCommonHeapPerPiece = true;
#else
inline constexpr bool kCommonHeapPerPiece = false;
#endif

void* CommonHeapAlloc(size_t size);
void* CommonHeapRealloc(void* block, size_t size);
void CommonHeapFree(void* block);
