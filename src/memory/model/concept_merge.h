// Merges of doubled concepts: the merge plan that compares two concepts
// relation by relation (`MERGE_PLAN`, `MERGE_LIST`, `MERGE_STATS`), the
// strategy tables whose actions absorb, add a parent or make a new common
// parent (`MERGE_STRATEGY`, `MERGE_ACTION`), the near-identical pass of the
// update step, and the queue of relation ends that a relation merge leaves to
// the concept merge.
//
// The CONCEPT entry points (`CONCEPT::TryMerge`, `PlanMerge`, `DecideMerge`,
// `ComputeMergePlan`, `MergeIfNearIdentical`, `AggregateChildRelations`,
// `GroupUnderCommonAncestor`, `AddDuplicateMarker`) are declared in concept.h.
// Everything runs under the memory lock; plans are stack objects of one merge.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;
struct MERGE_PLAN;

// Thresholds of the merges.
constexpr float kRelationMergeThreshold = 1.0f; // a comparison is mergeable at this value without own slot
constexpr float kConceptMergeThreshold = 1.0f;  // absorb above this ratio; dominance above this coverage
constexpr int32_t kMergeGroupSize = 6;          // a new parent for more mergeable comparisons than this
constexpr float kNearIdenticalThreshold = 0.9999f;
constexpr float kAggregationSharingRatio = 0.99f;
constexpr int32_t kAggregationGroupMinimum = kMergeGroupSize - 2;
// Creation flags of the group concepts the generalisations make: an instance.
constexpr uint32_t kGroupConceptFlags = 0x200;
// Nested merges (a relation merge merging its differing ends, which merges
// relations again) stop this deep: cyclic data must not exhaust the stack.
constexpr int32_t kMaxMergeDepth = 8;

// One comparison seen from one of its two relations. The relation itself is
// kept (not only its record) so that a relation destroyed by an earlier step
// of the same merge is recognised by its identifier mark.
struct MERGE_ENTRY {
    RELATION_COMPARE_t comparison;
    RELATION* relation;
    int32_t slot;
    int32_t mergeable;
};

struct MERGE_LIST {
    DYN_ARRAY<MERGE_ENTRY> entries;
    int32_t mergeableCount = 0;
    float matchedWeight = 0.0f;
    float ownCoverage = 0.0f;
    float sharedCoverage = 0.0f;

    // Appends the entry; 1 when it is mergeable and new (no entry yet with
    // that relation and slot).
    static int32_t Add(MERGE_LIST* list, RELATION* relation, int32_t slot, const RELATION_COMPARE_t& comparison);
};

struct MERGE_STATS {
    int32_t comparisons = 0;
    int32_t mergeable = 0;
    float ratio = 0.0f;
};

// Entry i of list A and entry i of list B come from comparison i. List A
// holds the first concept's relations and list B the second's, whichever of
// the two has fewer relation ends.
struct MERGE_PLAN {
    DYN_ARRAY<RELATION_COMPARE_t> comparisons;
    MERGE_LIST listA;
    MERGE_LIST listB;
    float jointScore = 0.0f;
    float directScore = 0.0f;
    float scoreRatio = 0.0f;
    // The concepts whose relations lists A and B hold: the actions turn the
    // plan to their own pair, so that each side's relations are relinked.
    CONCEPT* ownerA = nullptr;
    CONCEPT* ownerB = nullptr;

    // The number of lists (0, 1 or 2) in which the comparison counted as a
    // new mergeable entry.
    static int32_t AddComparison(MERGE_PLAN* plan, const RELATION_COMPARE_t& comparison);
    // 1 when the first list's shared coverage is above the concept merge
    // threshold and above the second's.
    static int32_t Dominates(const MERGE_LIST* list, const MERGE_LIST* other);
    // Every mergeable entry of list B (exactly 1.0 with exactOnly), last
    // first: oldConcept is replaced by newConcept in its relation, which then
    // joins list A's relation of the same comparison. Relations that are not
    // usable, or already destroyed by an earlier step, are left alone.
    static void RelinkEnds(MERGE_LIST* listB, MERGE_LIST* listA, CONCEPT* oldConcept, CONCEPT* newConcept,
                           int exactOnly);
    // Lists A and B trade places (with their comparisons' sides and owners).
    void SwapSides();
    // Turns the plan so that list A holds first's relations; false when the
    // plan is not about these two concepts.
    bool OrientTo(const CONCEPT* first, const CONCEPT* second);
};

// What a merge evaluation found besides the plan.
struct MERGE_EVALUATION {
    int32_t result = 0;     // 1 when one concept is a kind of the other
    int32_t mergeable = 0;  // mergeable relation comparisons
    float similarity = 0.0f;
};

// An action: (first concept, second concept, plan, user word) -> element or null.
using MERGE_ACTION_FN = CONCEPT* (*)(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user);

struct MERGE_STRATEGY {
    MERGE_ACTION_FN absorb;
    MERGE_ACTION_FN addParent;
    MERGE_ACTION_FN noMerge;
    MERGE_ACTION_FN newParent;
    uintptr_t user; // pointer-sized: callers may pass an address
};

struct MERGE_ACTION {
    static CONCEPT* None(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user);
    static CONCEPT* AddParent(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user);
    static CONCEPT* Absorb(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user);
    static CONCEPT* NewParent(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user);
};

// The default table (absorb, add parent, none, new parent) and the
// parent-only table (add parent alone, user word 0).
const MERGE_STRATEGY* DefaultMergeStrategy();
const MERGE_STRATEGY* ParentOnlyMergeStrategy();

// The merge as it would happen, with any decision table: the plan of
// (first, second) is computed into plan (may be null), out (may be null)
// gets the result word, the mergeable count and the similarity, then the
// table's action of the decision is called (add parent with the future
// parent first). Answers the result word: 1 when one concept is a kind of
// the other. The merge tools pass a table whose actions only record.
int32_t EvaluateMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                      MERGE_EVALUATION* out);
// Calls back with (node, candidate, strategy) for every concept the merges
// consider for the node: its relatives below its parents, each once,
// collected before the first call. The number of candidates.
using MERGE_CANDIDATE_FN = void (*)(CONCEPT* node, CONCEPT* candidate, const MERGE_STRATEGY* strategy);
int32_t EnumerateMergeCandidates(CONCEPT* node, MERGE_CANDIDATE_FN callback, const MERGE_STRATEGY* strategy);

// A live relation whose record has S, L and T and is held by its relation.
bool IsUsableRelation(const RELATION* relation);

// The concept callback of the update step's second concept pass: at most one
// near-identical relative of the concept is merged into it. 1 when one was;
// the time left is not read (the walk keeps the memory's update deadline).
int32_t MergeNearIdenticalPass(CONCEPT* node, int32_t timeLeftMs);

// The `MergeRelations` repair pass: the aggregation on every concept of the
// memory's CONCEPT table.
void MergeRelations(MEMORY* memory);

// A relation merge does not merge its differing ends while it runs (the
// concept merge could destroy the two relations under it): it queues them,
// and they are merged once the merge that queued them is over. The merges of
// this file run the queue when they end; any other caller of a relation merge
// may run it when its own walk is over. The number of ends replaced.
void QueueRelationEndMerge(RELATION* relation, int32_t index, INTERFACEABLE* ownEnd, INTERFACEABLE* otherEnd);
int32_t MergeQueuedRelationEnds();
int32_t QueuedRelationEndCount();
