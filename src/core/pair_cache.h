// PAIR_CACHE: a memory's cache of similarity results for pairs of elements,
// a key map from the pair's identifier to an entry of a ring that overwrites
// its oldest entries.
//
// An entry may hold another pair's or stale data: the similarity code checks
// both elements and both stamps before it trusts the cached result, and writes
// all five fields when it stores one. No lock: the cache is used under the
// memory lock.
#pragma once

#include "core/id_tree.h"
#include "core/ring_buffer.h"

#include <cstdint>

// 64-bit: the two element fields are native pointers, so an entry is 32 bytes.
struct PAIR_ENTRY {
    uint32_t firstStamp;  // the first element's stamp when the result was stored
    uint32_t secondStamp; // the second element's stamp
    float result;
    const void* first;
    const void* second;
};

struct PAIR_CACHE {
    // Slots a memory reserves in its cache's ring when it is built.
    static constexpr int32_t kMemoryRingEntries = 1024;

    ID_TREE tree; // pair key -> address of a ring entry
    RING_BUFFER<PAIR_ENTRY> ring;

    // The entry for the pair (a, b), the same for (b, a): the one the key map
    // holds, else the ring's next slot, cleared and entered under the key.
    // Null while the ring has no slot (a cache that was never reserved).
    PAIR_ENTRY* LookupOrAdd(const void* a, const void* b);

    // Empties the cache; a ring smaller than the number of pairs looked up
    // since the last clear first grows to 1.2 times that number.
    void Clear();

    // The key of a pair: CRC-32 of {lower address, higher address}.
    static uint32_t PairKey(const void* a, const void* b);
};
