// The storage of arrays that grow to many megabytes and are made again and
// again: a memory's tables of elements and its identifier indexes.
//
// Such an array of a million elements takes its room on the common heap,
// whose allocator hands a large block back to the system when the array
// goes: the next memory as large touches every page of its arrays afresh
// (a page fault each 4 kB, as costly on a virtual machine as making the
// elements themselves), and the heap's reallocation copies the array at
// every growth. Here an array stays on the common heap while it is small;
// from kArrayBlockLarge bytes on it lives in a large block of the system's
// (platform/large_block.h), grown by moving page tables instead of bytes.
// A large block given back is kept, its pages resident, for the next array
// that passes the threshold or outgrows its block: it takes the smallest
// kept block that holds it, so that the arrays of a memory made again as
// large find the blocks of their own sizes (a copy of resident pages where
// it steps to a larger one). At most
// kArrayBlocksKept blocks and kArrayBytesKept bytes are kept; the blocks
// beyond, the smallest first, go back to the system.
//
// Every block, small or large, opens with a header that says where it
// lives and how large it is, so that a block is freed and grown without its
// size. Builds with AddressSanitizer keep the common heap for every block,
// so that a write past an array still meets a guard. Any thread may call; a
// spin lock guards the kept blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of at least this many bytes are large blocks.
inline constexpr size_t kArrayBlockLarge = size_t{1} << 20;
inline constexpr int32_t kArrayBlocksKept = 8;
inline constexpr size_t kArrayBytesKept = size_t{1} << 30;

// At least bytes, 16-byte aligned; null when the system refuses.
void* ArrayBlockAlloc(size_t bytes);
// The block (null: none yet) with room for at least bytes, its content kept
// up to the smaller of its old and new sizes; null, and the block left as it
// was, when the system refuses.
void* ArrayBlockRealloc(void* block, size_t bytes);
void ArrayBlockFree(void* block);

// Large blocks kept for reuse, and their bytes (mapped, headers included).
int32_t ArrayBlocksKept();
size_t ArrayBlockBytesKept();
// Gives every kept block back to the system: for a process done with its
// large memories.
void ArrayBlockReleaseKept();

// The array heap as a DYN_ARRAY's storage (core/dyn_array.h).
struct ARRAY_BLOCK_HEAP {
    static void* Alloc(size_t bytes) { return ArrayBlockAlloc(bytes); }
    static void* Realloc(void* block, size_t bytes) { return ArrayBlockRealloc(block, bytes); }
    static void Free(void* block) { ArrayBlockFree(block); }
};
