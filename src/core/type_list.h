// Type descriptors and the process-wide type list.
//
// A type descriptor is a type's identity and its allocator: its name and the
// CRC-32 of the name (how dumps and debuggers name the type), the size of one
// record, and the pool of cells with the lock around it. This is the common
// part every descriptor kind shares; the type registry builds its kinds on it.
// `TypeList` holds every descriptor in registration order; it lives in the
// process-wide object store, so all modules share one list and one
// descriptor per name. Descriptors are never removed and never freed.
//
// The list has no lock: registration runs during static initialisation or
// under the memory lock. The type lock guards only the pool.
#pragma once

#include "core/dyn_array.h"
#include "core/element_pool.h"
#include "core/named_cs.h"

#include <cstdint>

struct TYPE_DESC_BASE;

using TYPE_FLAG_HOOK = int32_t (*)();
// Gives an object of the type back. One function serves many types, so it is
// told the descriptor.
using TYPE_DESTROY_HOOK = void (*)(TYPE_DESC_BASE* type, void* object);

// The flag hooks' default: the type answers 0.
int32_t TypeFlagHookDefault();

struct TYPE_DESC_BASE {
    TYPE_FLAG_HOOK firstFlagHook = TypeFlagHookDefault;
    TYPE_FLAG_HOOK secondFlagHook = TypeFlagHookDefault;
    TYPE_DESTROY_HOOK destroyHook = nullptr;
    int32_t objectSize = 0;
    const char* name = nullptr; // the registering code's text, not copied
    int32_t nameLength = 0;
    uint32_t id = 0;            // Crc32 of the name; 0 when unnamed
    int32_t listIndex = -1;     // index in TypeList; -1 until entered
    char* lockName;             // "%s CS", a heap block kept for the descriptor's life
    NAMED_CS lock;              // guards pool
    ELEMENT_POOL pool;

    // Takes ownership of ownedLockName (a FormatAlloc block, "%s CS").
    TYPE_DESC_BASE(const char* typeName, int32_t recordSize, char* ownedLockName);
    TYPE_DESC_BASE(const TYPE_DESC_BASE&) = delete;
    TYPE_DESC_BASE& operator=(const TYPE_DESC_BASE&) = delete;
    ~TYPE_DESC_BASE();

    // Makes the pool link its live cells, so that the type's instances can be
    // walked (pool.FirstLive, pool.NextLive); cells grow by two 32-bit links.
    // Only before the pool's first cell: afterwards it does nothing. Pools
    // keep no live list by default: only the types that walk theirs ask.
    void KeepLiveList();
    // Makes the pool's free cells keep their link in their first 4 bytes
    // (ELEMENT_POOL::KeepCompactFreeLinks). Only before the pool's first cell.
    void KeepCompactFreeLinks();
    // Makes the pool name its chunks in the compact address table while they
    // live (ELEMENT_POOL::NameChunksAhead). Only before the pool's first cell.
    void NameChunksAhead();

    // Pool operations, each under the type lock. Take answers an uncleared
    // record, or null when the heap refuses a chunk.
    void* Take();
    void Give(void* record);
    void Reserve(int32_t n);
    int64_t ChunkBytesFor(int64_t n);
};

// 64-bit: the list's three fields {count, capacity, data} take 16 bytes in the
// store (the data pointer is native).
using TYPE_LIST = DYN_ARRAY<TYPE_DESC_BASE*>;

// The process-wide list (the store object named by Crc32("TypeList")).
TYPE_LIST* GetTypeList();

// First descriptor whose identifier is id (linear from index 0), or null.
TYPE_DESC_BASE* TypeListFind(uint32_t id);

// Appends the descriptor, records its index in it and returns the index.
int32_t TypeListPush(TYPE_DESC_BASE* desc);
