// Pool chunks from large blocks: a bump cursor in the current block, and one
// list per chunk size of the chunks given back.
#include "core/pool_chunk_heap.h"

#include "core/common_heap.h"
#include "core/spin_lock.h"
#include "platform/large_block.h"

#include <cstdint>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFromLargeBlocks = false;
#else
constexpr bool kFromLargeBlocks = true;
#endif

// Two huge pages per block; chunks from a megabyte up have a block each.
constexpr size_t kBlockBytes = size_t{4} << 20;
constexpr size_t kOwnBlockBytes = size_t{1} << 20;
constexpr size_t kAlignment = 16;
// Chunk sizes are few (about one per record type); a size beyond the last
// list comes from the common heap and returns there.
constexpr int32_t kSizeLists = 128;

struct SIZE_LIST {
    size_t bytes;
    void* head; // linked through each free chunk's first word
};

struct CHUNK_HEAP {
    int32_t lock = 0;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    SIZE_LIST lists[kSizeLists] = {};
    int32_t listCount = 0;

    SIZE_LIST* ListOf(size_t bytes, bool create)
    {
        for (int32_t i = 0; i < listCount; ++i)
            if (lists[i].bytes == bytes)
                return &lists[i];
        if (!create || listCount == kSizeLists)
            return nullptr;
        lists[listCount] = {bytes, nullptr};
        return &lists[listCount++];
    }
};

CHUNK_HEAP& Heap()
{
    static CHUNK_HEAP heap;
    return heap;
}

size_t Rounded(size_t bytes)
{
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

void* PoolChunkAlloc(size_t bytes)
{
    if (!kFromLargeBlocks || bytes == 0)
        return CommonHeapAlloc(bytes);
    const size_t size = Rounded(bytes);
    if (size >= kOwnBlockBytes)
        return platform::AllocLargeBlock(size);
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    SIZE_LIST* list = heap.ListOf(size, true);
    if (!list)
        return CommonHeapAlloc(bytes);
    if (void* chunk = list->head) {
        list->head = *static_cast<void**>(chunk);
        return chunk;
    }
    if (static_cast<size_t>(heap.end - heap.cursor) < size) {
        // The rest of the block is left unused: a new block is far larger
        // than any chunk taken from it.
        auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kBlockBytes));
        if (!block)
            return nullptr;
        heap.cursor = block;
        heap.end = block + kBlockBytes;
    }
    void* chunk = heap.cursor;
    heap.cursor += size;
    return chunk;
}

void PoolChunkFree(void* chunk, size_t bytes)
{
    if (!chunk)
        return;
    if (!kFromLargeBlocks || bytes == 0) {
        CommonHeapFree(chunk);
        return;
    }
    const size_t size = Rounded(bytes);
    if (size >= kOwnBlockBytes) {
        platform::FreeLargeBlock(chunk, size);
        return;
    }
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    SIZE_LIST* list = heap.ListOf(size, false);
    if (!list) {
        CommonHeapFree(chunk);
        return;
    }
    *static_cast<void**>(chunk) = list->head;
    list->head = chunk;
}
