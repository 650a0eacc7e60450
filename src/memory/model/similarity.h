// Similarity of two concepts (`SIMILARITY_t`): a score in [0, 1] made of the
// weight the two concepts share through their common ancestry and, in a deep
// comparison, of how well their relations match one another; the records of
// that matching, the memory's accessors to its similarity state, and the
// equivalence test built on the score.
//
// The weight of a concept X is W(X) = relational + inheritance + derived
// energy. Everything here runs under the memory lock; the per-memory state
// (cache, merge context) is in similarity_state.h.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/similarity_state.h"

#include <cstdint>

struct MEMORY;

// Mode bits of a similarity.
constexpr uint32_t kSimilarityOwnWeight = 0x1; // without deep: the own weight counts as shared
constexpr uint32_t kSimilarityStore = 0x2;     // store the result in the memory's cache
constexpr uint32_t kSimilarityDeep = 0x4;      // threshold refusal, relation matching, destroyed relations left out
constexpr uint32_t kSimilaritySymmetric = 0x8; // count A's weights as well as B's

// What remains of the deep comparison's allowance: each unmatched weight
// (scaled by factor) is taken from remaining; the matching stops at 0.
struct MATCH_BUDGET {
    float remaining;
    float factor;
};

// One relation of a concept as a walk presents it: the record seen from the
// concept (a copy, since an inherited record is a view the iterator
// rewrites), the end record it came from and the concept's slot in it.
struct COLLECTED_RELATION {
    RELATION_DATA_t data;
    COMPLETE_RELATION* entry;
    int32_t slot;
};

struct SIMILARITY_t {
    float result = 0.0f;
    float shared = 0.0f;
    float total = 0.0f;
    float own = 0.0f;
    uint16_t coveredLow = 0;  // the shared ancestry covers all of B's weight
    uint16_t coveredHigh = 0; // it covers all of A's weight
    CONCEPT* A = nullptr;
    CONCEPT* B = nullptr;
    uint32_t mode = 0;
    PAIR_CACHE* cache = nullptr;

    struct OWN_WEIGHTS {
        float own;
        float destroyed;
    };

    // Computes the record; result is the answer.
    SIMILARITY_t(CONCEPT* a, CONCEPT* b, uint32_t similarityMode);

    // 1 when the base decides the result, else 0.
    int32_t ComputeBase();
    OWN_WEIGHTS OwnWeights(CONCEPT* x) const;
    // 1 when shared / W(x) >= 0.9999; 0 when W(x) is 0.
    static int32_t Covers(CONCEPT* x, float sharedWeight);
    static float Weight(const CONCEPT* x);
};

// The memory's similarity state, read by the merges and the update step.
PAIR_CACHE* GetSimilarityCache(MEMORY* memory);
float GetSimilarityThreshold(MEMORY* memory);
MERGE_CONTEXT* GetMergeContext(MEMORY* memory);
// The number of relation matchings this memory has run.
uint32_t GetMatchingCount(MEMORY* memory);

// The distance cache: bytes its entries take (32 each), and its emptying at
// every memory update (room kept for 1.2 times the previous count).
int32_t DistanceCacheBytes(MEMORY* memory);
void ClearDistanceCache(MEMORY* memory);
