// Frame allocators: the bump allocator and its overflow chain, the free list
// of allocators shared by the threads, and the release of frames and marks.
#include "core/frame_allocator.h"

#include "core/object_store.h"
#include "platform/thread.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kAlignMask = 15;

size_t RoundUp16(size_t n)
{
    return (n + kAlignMask) & ~kAlignMask;
}

// The header word is the last 4 bytes of the area before the caller's bytes.
uint32_t ReadHeader(const uint8_t* payload)
{
    uint32_t header;
    std::memcpy(&header, payload - 4, sizeof header);
    return header;
}

void WriteFrameHeader(uint8_t* payload, uint32_t header)
{
    std::memcpy(payload - 4, &header, sizeof header);
}

bool IsAligned16(const void* pointer)
{
    return (reinterpret_cast<uintptr_t>(pointer) & kAlignMask) == 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] FRAME_ALLOCATOR
//-------------------------------------------------------------------------

FRAME_ALLOCATOR::FRAME_ALLOCATOR() : block(kBlockSize)
{
    // glibc's malloc aligns to 16 on x86-64; the alignment of every allocation
    // rests on it.
    assert(IsAligned16(block.data));
}

FRAME_ALLOCATOR::~FRAME_ALLOCATOR()
{
    Destroy();
}

bool FRAME_ALLOCATOR::Owns(const void* pointer) const
{
    if (!block.data || !pointer)
        return false;
    uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    uintptr_t base = reinterpret_cast<uintptr_t>(block.data);
    // Every block of ours starts one header area past a 16-byte boundary.
    return p >= base + kHeaderArea && p <= base + static_cast<uint32_t>(block.count) && ((p - base) & kAlignMask) == 0;
}

void* FRAME_ALLOCATOR::Alloc(size_t size)
{
    if (size > kMaxAlloc)
        return nullptr;
    size_t step = kHeaderArea + RoundUp16(size);
    // Strictly less: a block never ends exactly at the capacity.
    if (step < static_cast<uint32_t>(block.capacity - block.count)) {
        uint8_t* payload = block.data + block.count + kHeaderArea;
        WriteFrameHeader(payload, static_cast<uint32_t>(size) * 2);
        block.count += static_cast<int32_t>(step);
        live += 1;
        return payload;
    }
    if (!overflow) {
        overflow = new FRAME_ALLOCATOR;
        int64_t reserve = 2 * static_cast<int64_t>(size) + 8;
        if (overflow->block.capacity < reserve) {
            overflow->block.Reserve(static_cast<int32_t>(reserve));
            assert(IsAligned16(overflow->block.data));
        }
    }
    return overflow->Alloc(size);
}

void FRAME_ALLOCATOR::Free(void* pointer)
{
    if (!Owns(pointer)) {
        if (overflow)
            overflow->Free(pointer);
        return;
    }
    uint8_t* payload = static_cast<uint8_t*>(pointer);
    uint32_t header = ReadHeader(payload);
    // A second free would count the block out twice and reset the allocator
    // under blocks still in use.
    if (header & 1)
        return;
    size_t rounded = RoundUp16(header >> 1);
    if (payload + rounded == block.data + block.count) {
        block.count -= static_cast<int32_t>(kHeaderArea + rounded);
        if (block.count < lowUsed)
            lowUsed = block.count;
    } else {
        WriteFrameHeader(payload, header | 1);
    }
    live -= 1;
    if (GetChainLiveCount() == 0)
        Reset();
}

void* FRAME_ALLOCATOR::Realloc(void* pointer, size_t newSize, size_t oldSize)
{
    if (!Owns(pointer))
        return overflow ? overflow->Realloc(pointer, newSize, oldSize) : nullptr;
    if (newSize > kMaxAlloc)
        return nullptr;
    uint8_t* payload = static_cast<uint8_t*>(pointer);
    uint32_t header = ReadHeader(payload);
    size_t recorded = header >> 1;
    int64_t offset = payload - block.data;
    bool isTop = offset + static_cast<int64_t>(RoundUp16(recorded)) == block.count;
    // In place when the block is on top and its new end still leaves room for
    // one more header area.
    if (isTop && offset + static_cast<int64_t>(RoundUp16(newSize)) + kHeaderArea < block.capacity) {
        // The block may have begun below an open mark's offset.
        int32_t start = static_cast<int32_t>(offset) - kHeaderArea;
        if (start < lowUsed)
            lowUsed = start;
        WriteFrameHeader(payload, (header & 1) | static_cast<uint32_t>(newSize) * 2);
        block.count = static_cast<int32_t>(offset + static_cast<int64_t>(RoundUp16(newSize)));
        return pointer;
    }
    void* fresh = Alloc(newSize);
    if (!fresh)
        return nullptr;
    // A shrinking block keeps only what fits.
    std::memcpy(fresh, pointer, recorded < newSize ? recorded : newSize);
    Free(pointer);
    return fresh;
}

void FRAME_ALLOCATOR::Reset()
{
    // Emptied first: the larger block takes nothing over from the old one.
    block.count = 0;
    lowUsed = 0;
    if (overflow) {
        // Keep the size a spike needed, so that the next one fits without a chain.
        // Every block is free: the old one is released, not reallocated,
        // which would copy its whole capacity for nothing.
        int64_t total = static_cast<int64_t>(block.capacity) + overflow->GetChainCapacity();
        if (total <= INT32_MAX) {
            block.Free();
            block.Reserve(static_cast<int32_t>(total));
            assert(IsAligned16(block.data));
        }
        delete overflow;
        overflow = nullptr;
    }
}

void FRAME_ALLOCATOR::Destroy()
{
    delete overflow;
    overflow = nullptr;
    block.Free();
}

int32_t FRAME_ALLOCATOR::GetChainLiveCount() const
{
    int32_t total = 0;
    for (const FRAME_ALLOCATOR* a = this; a; a = a->overflow)
        total += a->live;
    return total;
}

int64_t FRAME_ALLOCATOR::GetChainCapacity() const
{
    int64_t total = 0;
    for (const FRAME_ALLOCATOR* a = this; a; a = a->overflow)
        total += a->block.capacity;
    return total;
}

bool FRAME_ALLOCATOR::IsIdle() const
{
    return openFrames == 0 && GetChainLiveCount() == 0;
}

//-------------------------------------------------------------------------
// [SECTION] The thread's allocator and the free list
//-------------------------------------------------------------------------

thread_local constinit FRAME_ALLOCATOR* tlsFrameAllocator = nullptr;

namespace {

// Set while the thread's allocator came from its named slot: that allocator
// belongs to the module that filled the slot and never enters the free list
// (the slot would still hand it to this thread while another one took it).
thread_local bool tlsFrameAllocatorFromSlot = false;

struct FRAME_POOL {
    NAMED_CS lock{"FRAME_ALLOCATOR CS"};
    DYN_ARRAY<FRAME_ALLOCATOR*> free;
};

// Built on first use and kept until the process ends: frames released by
// exit-time destructors or by threads still running must find it, and the
// allocators it lists stay reachable.
FRAME_POOL& Pool()
{
    static FRAME_POOL* pool = new FRAME_POOL;
    return *pool;
}

// The thread's named slot, found once: the store keeps a slot at the same
// address until the process ends, and its value is read at every call, so
// a module that fills it later is still seen. A thread's allocator goes back
// to the free list each time its last frame closes, and the name's
// formatting and the store's look-up made most of the cost of taking it again.
thread_local uintptr_t* tlsFrameAllocatorSlot = nullptr;

FRAME_ALLOCATOR* SlotFrameAllocator()
{
    if (!tlsFrameAllocatorSlot) {
        char name[32];
        std::snprintf(name, sizeof name, "pAlloc%d", static_cast<int>(platform::CurrentThreadId()));
        tlsFrameAllocatorSlot = GetNamedGlobalSlot(name);
        if (!tlsFrameAllocatorSlot)
            return nullptr;
    }
    return reinterpret_cast<FRAME_ALLOCATOR*>(*tlsFrameAllocatorSlot);
}

} // namespace

NAMED_CS& GetFrameAllocatorLock()
{
    return Pool().lock;
}

FRAME_ALLOCATOR* FrameAllocatorPoolExchange(FRAME_ALLOCATOR* allocator)
{
    FRAME_POOL& pool = Pool();
    CS_GUARD guard(pool.lock);
    if (allocator) {
        allocator->ownerThread = 0;
        *pool.free.Push() = allocator;
        return nullptr;
    }
    if (pool.free.count == 0)
        *pool.free.Push() = new FRAME_ALLOCATOR;
    FRAME_ALLOCATOR* taken = pool.free.data[--pool.free.count];
    taken->ownerThread = platform::CurrentThreadId();
    tlsFrameAllocator = taken;
    tlsFrameAllocatorFromSlot = false;
    return taken;
}

FRAME_ALLOCATOR* TakeThreadFrameAllocator()
{
    if (FRAME_ALLOCATOR* allocator = tlsFrameAllocator)
        return allocator;
    if (FRAME_ALLOCATOR* allocator = SlotFrameAllocator()) {
        tlsFrameAllocator = allocator;
        tlsFrameAllocatorFromSlot = true;
        return allocator;
    }
    return FrameAllocatorPoolExchange(nullptr);
}

int32_t FrameAllocatorPoolCount()
{
    FRAME_POOL& pool = Pool();
    CS_GUARD guard(pool.lock);
    return pool.free.count;
}

FRAME_ALLOCATOR* FrameAllocatorPoolAt(int32_t i)
{
    FRAME_POOL& pool = Pool();
    CS_GUARD guard(pool.lock);
    return i >= 0 && i < pool.free.count ? pool.free.data[i] : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Frame objects
//-------------------------------------------------------------------------

void ReleaseFrame(FRAME_ALLOCATOR* allocator)
{
    allocator->openFrames -= 1;
    FRAME_ALLOCATOR* current = tlsFrameAllocator;
    if (!current) {
        current = SlotFrameAllocator();
        if (!current)
            return;
        tlsFrameAllocator = current;
        tlsFrameAllocatorFromSlot = true;
    }
    if (!current->IsIdle())
        return;
    if (!tlsFrameAllocatorFromSlot)
        FrameAllocatorPoolExchange(current);
    tlsFrameAllocator = nullptr;
    tlsFrameAllocatorFromSlot = false;
}

namespace {

void AssertOnFrameMarkMisuse(const FRAME_ALLOCATOR*, int32_t, int32_t)
{
    assert(!"FRAME_MARK released while blocks allocated inside it are still live");
}

std::atomic<FRAME_MARK_MISUSE_HANDLER> g_frameMarkMisuseHandler{&AssertOnFrameMarkMisuse};

} // namespace

FRAME_MARK_MISUSE_HANDLER SetFrameMarkMisuseHandler(FRAME_MARK_MISUSE_HANDLER handler)
{
    return g_frameMarkMisuseHandler.exchange(handler ? handler : &AssertOnFrameMarkMisuse);
}

FRAME_MARK::~FRAME_MARK()
{
    FRAME_ALLOCATOR& a = *allocator;
    // Everything from the low-water offset up was laid down inside this mark
    // (or is an older block resized in place inside it), and the offset is a
    // block boundary: the headers can be walked from there.
    int32_t start = a.lowUsed;
    int32_t keptUsed = start;
    if (a.live != 0) {
        // Live blocks keep their bytes: later allocations start after the
        // highest of them.
        int32_t offset = start;
        while (offset < a.block.count) {
            uint32_t header = ReadHeader(a.block.data + offset + FRAME_ALLOCATOR::kHeaderArea);
            int64_t end = offset + FRAME_ALLOCATOR::kHeaderArea + static_cast<int64_t>(RoundUp16(header >> 1));
            if (end > a.block.count) {
                // A header overwritten by its neighbour: drop nothing.
                keptUsed = a.block.count;
                break;
            }
            if (!(header & 1))
                keptUsed = static_cast<int32_t>(end);
            offset = static_cast<int32_t>(end);
        }
    }
    a.block.count = keptUsed;
    a.lowUsed = savedLow < start ? savedLow : start;
#ifndef NDEBUG
    if (keptUsed > savedUsed)
        g_frameMarkMisuseHandler.load()(allocator, savedUsed, keptUsed);
#endif
    if (a.GetChainLiveCount() == 0)
        a.Reset();
    ReleaseFrame(allocator);
}
