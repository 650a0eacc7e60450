// The similarity state a memory keeps: the cache of concept similarity scores,
// the merge context that the relation matching fills for the merges, the
// distance cache (emptied at every update, filled by nothing) and the count
// of matchings.
//
// Kept in the memory rather than in the process, so that two memories (or
// threads working on two memories) never read each other's scores or merge
// context. Used under the memory lock.
#pragma once

#include "core/dyn_array.h"
#include "core/pair_cache.h"
#include "memory/model/relation.h"

#include <cstdint>

struct CONCEPT;

// The last relation matching: the two concepts, a value the merge keeps, and
// every non-zero comparison record found.
struct MERGE_CONTEXT {
    CONCEPT* first = nullptr;
    CONCEPT* second = nullptr;
    float value = 0.0f;
    DYN_ARRAY<RELATION_COMPARE_t> comparisons;

    void Reset(CONCEPT* a, CONCEPT* b)
    {
        first = a;
        second = b;
        value = 0.0f;
        comparisons.count = 0;
    }
};

struct SIMILARITY_STATE {
    PAIR_CACHE cache;
    PAIR_CACHE distanceCache;
    MERGE_CONTEXT mergeContext;
    uint32_t matchings = 0;

    SIMILARITY_STATE() { cache.ring.Reserve(PAIR_CACHE::kMemoryRingEntries); }
    SIMILARITY_STATE(const SIMILARITY_STATE&) = delete;
    SIMILARITY_STATE& operator=(const SIMILARITY_STATE&) = delete;
};
