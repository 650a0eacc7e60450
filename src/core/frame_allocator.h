// x86-64 port: every frame allocation is 16-byte aligned (SSE loads): a 16-byte header area, then the size rounded up to 16.
//
// Frame allocators: per-thread bump allocators for the temporary arrays of a
// computation, the process-wide free list that hands them from thread to
// thread, and the frame objects (FRAME_SCOPE, FRAME_MARK) that keep one bound
// to its thread.
//
// Index of this file:
// [SECTION] FRAME_ALLOCATOR
// [SECTION] The thread's allocator and the free list
// [SECTION] Frame objects
//
// An allocator belongs to one thread at a time and takes no lock; only the
// free list is shared, under "FRAME_ALLOCATOR CS". Memory from a frame
// allocator must never be handed to another thread.
#pragma once

#include "core/allocator.h"
#include "core/dyn_array.h"
#include "core/named_cs.h"

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] FRAME_ALLOCATOR
//-------------------------------------------------------------------------

// A bump allocator with an overflow chain. Each allocation takes a 16-byte
// header area whose last 4 bytes hold size*2 | freed, then the caller's bytes
// rounded up to 16; the block base is 16-aligned, so every pointer is too.
// Freeing the top block pops it; any other block is only marked freed, and its
// bytes come back when a frame mark is released or nothing is live any more.
// A full block never fails: the request goes to an overflow allocator, which
// Reset later folds into this allocator's own block.
class FRAME_ALLOCATOR final : public ALLOCATOR {
public:
    static constexpr int32_t kBlockSize = 0x100000;
    static constexpr int32_t kHeaderArea = 16;
    // The overflow reserve 2*size + 8 must fit the 32-bit capacity; larger
    // requests give null.
    static constexpr size_t kMaxAlloc = (INT32_MAX - 8) / 2;

    DYN_ARRAY<uint8_t> block;            // count is the bump offset ("used")
    FRAME_ALLOCATOR* overflow = nullptr; // next allocator of the chain
    int32_t openFrames = 0;              // live FRAME_SCOPE, FRAME_MARK and FRAME_ARRAY objects
    int32_t live = 0;                    // blocks of this allocator not yet freed (chain excluded)
    uint32_t ownerThread = 0;            // 0 while the allocator waits in the free list
    // Lowest bump offset since the innermost open FRAME_MARK began (pops, and the
    // start of a top block resized in place, lower it): a block boundary from
    // which that mark's release can walk the headers.
    int32_t lowUsed = 0;

    FRAME_ALLOCATOR();
    ~FRAME_ALLOCATOR();
    FRAME_ALLOCATOR(const FRAME_ALLOCATOR&) = delete;
    FRAME_ALLOCATOR& operator=(const FRAME_ALLOCATOR&) = delete;

    void* Alloc(size_t size) override;
    // Ignores null, a pointer foreign to the chain and a block already freed.
    void Free(void* pointer) override;
    // Null for a pointer foreign to the chain.
    void* Realloc(void* pointer, size_t newSize, size_t oldSize) override;

    // Folds the overflow chain into the own block (grown to the chain's total
    // capacity), then empties it. Only while nothing in the chain is live.
    void Reset();
    // Destroys the overflow chain, then frees the own block.
    void Destroy();

    int32_t GetChainLiveCount() const;
    int64_t GetChainCapacity() const;
    // Nothing live in the chain and no open frame.
    bool IsIdle() const;

    int32_t Used() const { return block.count; }

private:
    bool Owns(const void* pointer) const;
};

//-------------------------------------------------------------------------
// [SECTION] The thread's allocator and the free list
//-------------------------------------------------------------------------

// The calling thread's current allocator; null until its first frame and again
// once the release of a frame leaves it idle.
extern thread_local constinit FRAME_ALLOCATOR* tlsFrameAllocator;

// The lock of the free list, "FRAME_ALLOCATOR CS". Nothing else is taken while
// it is held.
NAMED_CS& GetFrameAllocatorLock();

// With an allocator: lists it as free (owner 0) and returns null. Without:
// takes the last free allocator (made first when the list is empty), tags it
// with the calling thread and makes it the thread's current one.
FRAME_ALLOCATOR* FrameAllocatorPoolExchange(FRAME_ALLOCATOR* allocator = nullptr);

// The thread's allocator when it has none yet: the named slot "pAlloc<thread
// id>" when another module filled it, else one taken from the free list.
FRAME_ALLOCATOR* TakeThreadFrameAllocator();

inline FRAME_ALLOCATOR* GetThreadFrameAllocator()
{
    if (FRAME_ALLOCATOR* allocator = tlsFrameAllocator)
        return allocator;
    return TakeThreadFrameAllocator();
}

// Inspection of the free list (diagnostics and tests): its length and entry i
// (null out of range), read under the lock.
int32_t FrameAllocatorPoolCount();
FRAME_ALLOCATOR* FrameAllocatorPoolAt(int32_t i);

//-------------------------------------------------------------------------
// [SECTION] Frame objects
//-------------------------------------------------------------------------

// Drops one open frame of allocator; then, when the calling thread's allocator
// is idle, gives it back to the free list and clears the thread's pointer.
// Every frame object ends with this.
void ReleaseFrame(FRAME_ALLOCATOR* allocator);

// Holds one open frame on an allocator (the thread's by default).
struct FRAME_SCOPE {
    FRAME_ALLOCATOR* allocator;

    explicit FRAME_SCOPE(FRAME_ALLOCATOR* on = GetThreadFrameAllocator()) : allocator(on) { allocator->openFrames += 1; }
    ~FRAME_SCOPE() { ReleaseFrame(allocator); }
    FRAME_SCOPE(const FRAME_SCOPE&) = delete;
    FRAME_SCOPE& operator=(const FRAME_SCOPE&) = delete;
};

// A frame that also rolls the allocator back to its bump offset at creation.
// Blocks still live at its release are kept: the offset goes down only to the
// end of the highest of them (never up), so a block allocated inside the mark,
// or an older one grown in place inside it, keeps its bytes. Debug builds
// report a release that keeps anything above the saved offset through the
// misuse handler.
struct FRAME_MARK {
    FRAME_ALLOCATOR* allocator;
    int32_t savedUsed;
    int32_t savedLow; // the enclosing mark's low-water offset

    explicit FRAME_MARK(FRAME_ALLOCATOR* on = GetThreadFrameAllocator())
        : allocator(on), savedUsed(on->block.count), savedLow(on->lowUsed)
    {
        allocator->openFrames += 1;
        allocator->lowUsed = savedUsed;
    }
    ~FRAME_MARK();
    FRAME_MARK(const FRAME_MARK&) = delete;
    FRAME_MARK& operator=(const FRAME_MARK&) = delete;
};

// Called (debug builds only) when a FRAME_MARK is released over live blocks:
// savedUsed is the mark's offset, keptUsed the offset kept to protect them.
using FRAME_MARK_MISUSE_HANDLER = void (*)(const FRAME_ALLOCATOR* allocator, int32_t savedUsed, int32_t keptUsed);

// Installs handler (null: the default, which asserts); returns the previous one.
FRAME_MARK_MISUSE_HANDLER SetFrameMarkMisuseHandler(FRAME_MARK_MISUSE_HANDLER handler);
