// The memory of the element pools' chunks (ELEMENT_POOL::AddChunk).
//
// A memory of a million records is mostly pool chunks. Chunks are carved
// from large blocks of the system's (platform/large_block.h) in small pages:
// huge pages would take a fault every 2 MB instead of every 4 kB, but where
// the system must first get a fresh huge page back from its hypervisor, the
// first touch of a million relations' records took three times as long as
// all their other work, against a quarter of it in small pages. A chunk
// given back joins a list of chunks of its size and is handed out again;
// the blocks stay for the process's life, as heap memory would. Requests of
// a megabyte or more get a large block of their own, given back whole.
//
// Builds with AddressSanitizer keep the common heap, so that a write past a
// chunk still meets a guard. Any thread may call; a spin lock guards the lists.
//
// The system gives fresh pages zero-filled at their first touch, and that
// touch costs a large load as much as its own work. A POOL_CHUNK_WARMER
// takes it to another thread: while one lives, its thread keeps the next
// large blocks mapped and touched ahead of the heap's cursor.
#pragma once

#include "platform/event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {
struct THREAD;
}

// At least bytes for a chunk, 16-byte aligned; null when the system refuses.
void* PoolChunkAlloc(size_t bytes);
// Gives back a chunk of that many bytes (the size it was asked with).
void PoolChunkFree(void* chunk, size_t bytes);

// While it lives, a thread of its own keeps a few large blocks ready, their
// pages touched, for the chunks asked next; the destructor stops and joins
// that thread and gives back the blocks nobody took. One warmer works at a
// time (another made meanwhile does nothing), and none in the sanitizer
// builds or when the system refuses a thread.
class POOL_CHUNK_WARMER {
public:
    POOL_CHUNK_WARMER();
    ~POOL_CHUNK_WARMER();
    POOL_CHUNK_WARMER(const POOL_CHUNK_WARMER&) = delete;
    POOL_CHUNK_WARMER& operator=(const POOL_CHUNK_WARMER&) = delete;

    bool Working() const { return thread_ != nullptr; }

private:
    static uint32_t Run(void* argument);

    platform::THREAD* thread_ = nullptr;
    platform::EVENT wake_{false};
    std::atomic<bool> stop_{false};
};

// Asks the working warmer, if there is one, to make the pages of a range of
// the caller's memory resident (nothing is written into them): room just
// reserved that the caller is about to fill. The range may be freed
// meanwhile; the warmer's request then fails harmlessly. Without a warmer,
// or with too many requests waiting, nothing happens.
void PoolChunkWarmRange(void* start, size_t bytes);

// Tells the heap how many bytes of chunks the caller is about to ask for
// (the rest of a load whose size is known): until the next call, a warmer
// readies no block beyond them, so that the end of the load leaves no touched
// block unused. Each chunk carved from the blocks counts against the bound
// (a chunk given back and handed out again takes no room). A negative count
// lifts it, and so does the end of the warmer. Without a warmer nothing
// happens; without a bound a warmer keeps its blocks ahead.
void PoolChunkExpect(int64_t bytes);

// Blocks a warmer has made ready and nobody took yet, and blocks the heap
// took from a warmer since the process started.
int32_t PoolChunkWarmBlocksWaiting();
int64_t PoolChunkWarmBlocksTaken();
