// The memory of the element pools' chunks (ELEMENT_POOL::AddChunk).
//
// A memory of a million records is mostly pool chunks, and filling it from
// the common heap costs a page fault every 4 kB. Chunks are carved instead
// from large blocks of the system's (platform/large_block.h), which the
// system backs with huge pages where it can: a fault every 2 MB. A chunk
// given back joins a list of chunks of its size and is handed out again;
// the blocks stay for the process's life, as heap memory would. Requests of
// a megabyte or more get a large block of their own, given back whole.
//
// Builds with AddressSanitizer keep the common heap, so that a write past a
// chunk still meets a guard. Any thread may call; a spin lock guards the lists.
#pragma once

#include <cstddef>

// At least bytes for a chunk, 16-byte aligned; null when the system refuses.
void* PoolChunkAlloc(size_t bytes);
// Gives back a chunk of that many bytes (the size it was asked with).
void PoolChunkFree(void* chunk, size_t bytes);
