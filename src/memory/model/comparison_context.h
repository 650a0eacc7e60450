// The concept comparison's records kept by each MEMORY: the comparison
// context (the outcome of the last comparison, which the memory viewer and
// the question step read), the link record of a comparison and the history
// record of one step. The comparison itself is the relation engine's
// (memory/engine/concept_comparison.h).
//
// History records come from the COMPARISON_HISTORY pool (core/comparison_history.h)
// under its own lock; everything else is touched under the memory lock.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct RELATION;

// The links of one comparison: comparison link L, measure link M, opposite
// link O (or null) and comparison class K (or null).
struct COMPARISON_LINKS {
    CONCEPT* link = nullptr;
    CONCEPT* measure = nullptr;
    CONCEPT* opposite = nullptr;
    CONCEPT* comparisonClass = nullptr;
};

// One step of a comparison. A pair record (an existing chain decided) holds
// {greater, smaller, null, 0, kind 0, mode 0, code 0}; a walk record holds the
// walked concept, its value element, the truth of its first comparison
// relation, the walk kind (2 or 3), the mode (0 collect, 1 check) and the
// step's outcome code (0..3).
struct COMPARISON_HISTORY {
    CONCEPT* concept_;
    CONCEPT* second;
    INTERFACEABLE* value;
    float truth;
    int32_t walkKind;
    int32_t mode;
    int32_t code;
};

// The context's failure word: a chain or a walk ran deeper than the
// comparison allows, so the comparison ended without a result.
constexpr uint32_t kComparisonTooDeep = 0x1;

struct COMPARISON_CONTEXT {
    DYN_ARRAY<COMPARISON_HISTORY*> history;
    uint32_t failure = 0; // kComparisonTooDeep; cleared at the start of each comparison
    CONCEPT* first = nullptr;
    CONCEPT* second = nullptr;
    COMPARISON_LINKS links;
    int32_t inferred = 0;  // 1 when no chain decided and the inference ran
    int32_t hasResult = 0; // 1 when the inference made a relation
    int32_t direction = 0; // 1 when the link carries concept flag 0x8000
    RELATION* result = nullptr;
    // The memory viewer's comparison panel, shared by every concept window of
    // the memory: the concept picked for dropping on the second operand's
    // button, the chosen second operand, whether the outcome is shown, and
    // the history step shown.
    CONCEPT* heldOperand = nullptr;
    CONCEPT* chosenOperand = nullptr;
    int32_t outcomeShown = 0;
    int32_t shownStep = 0;

    COMPARISON_CONTEXT() = default;
    // Gives the history records back to their pool.
    ~COMPARISON_CONTEXT();
    COMPARISON_CONTEXT(const COMPARISON_CONTEXT&) = delete;
    COMPARISON_CONTEXT& operator=(const COMPARISON_CONTEXT&) = delete;

    // Gives every history record back to its pool and empties the history:
    // each comparison starts with this, so a memory that compares for hours
    // holds no more records than its last comparison made.
    void ReleaseHistory();
    // Releases the history and forgets the last comparison's concepts,
    // links and result, and the panel's operands: the memory is being emptied.
    void Reset();
};
