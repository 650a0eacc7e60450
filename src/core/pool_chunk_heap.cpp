// Pool chunks from large blocks: a bump cursor in the current block, one
// list per chunk size of the chunks given back, and the blocks a warmer made
// ready for the cursor.
#include "core/pool_chunk_heap.h"

#include "core/common_heap.h"
#include "core/spin_lock.h"
#include "platform/large_block.h"
#include "platform/thread.h"

#include <cstdint>

namespace {

constexpr bool kFromLargeBlocks = !kCommonHeapPerPiece;

// Two huge pages per block; chunks from a megabyte up have a block each.
constexpr size_t kBlockBytes = size_t{4} << 20;
constexpr size_t kOwnBlockBytes = size_t{1} << 20;
constexpr size_t kAlignment = 16;
// Records are written once each, in the order they are made, then reached at
// random: small pages, whose first touch costs the same wherever the system
// finds them, where fresh huge pages may cost ten times as much.
constexpr platform::LARGE_BLOCK_PAGES kChunkPages = platform::LARGE_BLOCK_PAGES::kSmall;
// Chunk sizes are few (about one per record type); a size beyond the last
// list comes from the common heap and returns there.
constexpr int32_t kSizeLists = 128;
// A load takes a block every few tens of milliseconds and a warmer readies
// one in about ten: two ahead keep the cursor on touched pages, and what is
// left unused at the warmer's end stays small.
constexpr int32_t kWarmAhead = 2;
// The warmer looks again at least this often when nothing woke it.
constexpr uint32_t kWarmPollMs = 100;
// Smallest page size: one write per page makes the whole block resident.
constexpr size_t kTouchStride = 4096;
// Ranges asked for and not yet made resident; more are dropped.
constexpr int32_t kWarmRanges = 16;
// A range is made resident in steps of this size, so that a filling that
// starts at its front soon meets resident pages.
constexpr size_t kWarmRangeStep = size_t{256} << 10;

struct WARM_RANGE {
    uint8_t* start;
    size_t bytes;
};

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
    // The working warmer's wake-up (null when none works) and its blocks.
    platform::EVENT* warmWake = nullptr;
    uint8_t* warmed[kWarmAhead] = {};
    int32_t warmedCount = 0;
    int64_t warmedTaken = 0;
    WARM_RANGE ranges[kWarmRanges] = {};
    int32_t rangeCount = 0;
    // Bytes of chunks still expected (PoolChunkExpect); -1 when unbounded.
    int64_t expected = -1;

    // The bytes of another block a warmer should make resident: none while
    // kWarmAhead blocks wait or the expected chunks fit in the room there is;
    // else a whole block, or under a bound only the bytes it will fill.
    size_t WarmBytesWanted() const
    {
        if (warmedCount >= kWarmAhead)
            return 0;
        if (expected < 0)
            return kBlockBytes;
        const int64_t room =
            static_cast<int64_t>(end - cursor) + int64_t{warmedCount} * static_cast<int64_t>(kBlockBytes);
        if (room >= expected)
            return 0;
        const int64_t missing = expected - room;
        return missing < static_cast<int64_t>(kBlockBytes) ? static_cast<size_t>(missing) : kBlockBytes;
    }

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
        return platform::AllocLargeBlock(size, kChunkPages);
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
        uint8_t* block = nullptr;
        if (heap.warmedCount > 0) {
            block = heap.warmed[--heap.warmedCount];
            heap.warmedTaken += 1;
            heap.warmWake->Set();
        } else {
            block = static_cast<uint8_t*>(platform::AllocLargeBlock(kBlockBytes, kChunkPages));
        }
        if (!block)
            return nullptr;
        heap.cursor = block;
        heap.end = block + kBlockBytes;
    }
    if (heap.expected > 0)
        heap.expected = heap.expected > static_cast<int64_t>(size) ? heap.expected - static_cast<int64_t>(size) : 0;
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

//-------------------------------------------------------------------------
// Warmer
//-------------------------------------------------------------------------

POOL_CHUNK_WARMER::POOL_CHUNK_WARMER()
{
    if (!kFromLargeBlocks)
        return;
    CHUNK_HEAP& heap = Heap();
    {
        SPIN_GUARD guard(&heap.lock);
        if (heap.warmWake)
            return;
        heap.warmWake = &wake_;
    }
    thread_ = platform::CreateThread(Run, this);
    if (!thread_) {
        SPIN_GUARD guard(&heap.lock);
        heap.warmWake = nullptr;
    }
}

POOL_CHUNK_WARMER::~POOL_CHUNK_WARMER()
{
    if (!thread_)
        return;
    stop_.store(true, std::memory_order_release);
    wake_.Set();
    // The thread's longest step is one block's touch: the wait ends.
    while (!platform::WaitThread(thread_, kWarmPollMs))
        wake_.Set();
    platform::Release(thread_);
    thread_ = nullptr;
    uint8_t* unused[kWarmAhead] = {};
    int32_t unusedCount = 0;
    {
        CHUNK_HEAP& heap = Heap();
        SPIN_GUARD guard(&heap.lock);
        heap.warmWake = nullptr;
        heap.rangeCount = 0;
        heap.expected = -1;
        for (int32_t i = 0; i < heap.warmedCount; ++i)
            unused[unusedCount++] = heap.warmed[i];
        heap.warmedCount = 0;
    }
    // Resident memory nobody asked for goes back to the system.
    for (int32_t i = 0; i < unusedCount; ++i)
        platform::FreeLargeBlock(unused[i], kBlockBytes);
}

uint32_t POOL_CHUNK_WARMER::Run(void* argument)
{
    auto* warmer = static_cast<POOL_CHUNK_WARMER*>(argument);
    platform::SetCurrentThreadName("Pool Warmer");
    CHUNK_HEAP& heap = Heap();
    while (!warmer->stop_.load(std::memory_order_acquire)) {
        size_t wanted = 0;
        WARM_RANGE range{};
        {
            SPIN_GUARD guard(&heap.lock);
            if (heap.rangeCount > 0) {
                // First asked, first made: its filling began first.
                range = heap.ranges[0];
                const size_t step = range.bytes < kWarmRangeStep ? range.bytes : kWarmRangeStep;
                heap.ranges[0].start += step;
                heap.ranges[0].bytes -= step;
                range.bytes = step;
                if (heap.ranges[0].bytes == 0) {
                    for (int32_t i = 1; i < heap.rangeCount; ++i)
                        heap.ranges[i - 1] = heap.ranges[i];
                    heap.rangeCount -= 1;
                }
            }
            wanted = heap.WarmBytesWanted();
        }
        if (range.bytes > 0) {
            platform::PrefaultPages(range.start, range.bytes);
            continue;
        }
        if (wanted == 0) {
            warmer->wake_.Wait(kWarmPollMs);
            continue;
        }
        auto* block = static_cast<uint8_t*>(platform::AllocLargeBlock(kBlockBytes, kChunkPages));
        if (!block)
            return 0;
        // The block is zero-filled: writing zeros keeps it so. Pages past
        // the wanted bytes are left for the chunks' own first touch.
        for (size_t offset = 0; offset < wanted; offset += kTouchStride)
            reinterpret_cast<volatile uint8_t*>(block)[offset] = 0;
        {
            SPIN_GUARD guard(&heap.lock);
            if (heap.WarmBytesWanted() > 0) {
                heap.warmed[heap.warmedCount++] = block;
                block = nullptr;
            }
        }
        if (block)
            platform::FreeLargeBlock(block, kBlockBytes);
    }
    return 1;
}

void PoolChunkWarmRange(void* start, size_t bytes)
{
    if (!kFromLargeBlocks || !start || bytes == 0)
        return;
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    if (!heap.warmWake || heap.rangeCount == kWarmRanges)
        return;
    heap.ranges[heap.rangeCount++] = WARM_RANGE{static_cast<uint8_t*>(start), bytes};
    heap.warmWake->Set();
}

void PoolChunkExpect(int64_t bytes)
{
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    if (!heap.warmWake)
        return;
    heap.expected = bytes < 0 ? -1 : bytes;
    // A bound lifted or raised may want a block now.
    heap.warmWake->Set();
}

int32_t PoolChunkWarmBlocksWaiting()
{
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    return heap.warmedCount;
}

int64_t PoolChunkWarmBlocksTaken()
{
    CHUNK_HEAP& heap = Heap();
    SPIN_GUARD guard(&heap.lock);
    return heap.warmedTaken;
}
