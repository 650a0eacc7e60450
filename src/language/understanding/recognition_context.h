// The recognition context of a memory (`TAL::CONTEXT`): the relations
// understood in the sentence being processed, and the trace of how it was
// recognised, step by step, model by model, try by try, with the decisions
// and their reason texts and the time each part took.
//
// Index of this file:
// [SECTION] Trace records
// [SECTION] TAL::CONTEXT
//
// Try identifiers: model trace index in the low 16 bits, try index in the
// high 16 bits; 0xFFFF in either half means none (-1 for "no try"). Reason
// texts are static Windows-1252 literals: traces keep only the pointers.
// Times are microseconds of the monotonic clock. Written and read under the
// memory lock; only the last sentence's trace is kept.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/engine/word_meanings.h"

#include <cstdint>

struct MEMORY;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Trace records
//-------------------------------------------------------------------------

constexpr int32_t kNoTry = -1;
inline int32_t MakeTryId(int32_t modelIndex, int32_t tryIndex)
{
    return static_cast<int32_t>((static_cast<uint32_t>(modelIndex) & 0xFFFF) |
                                ((static_cast<uint32_t>(tryIndex) & 0xFFFF) << 16));
}
inline bool IsTryId(int32_t id)
{
    return (id & 0xFFFF) != 0xFFFF && ((static_cast<uint32_t>(id) >> 16) & 0xFFFF) != 0xFFFF;
}
inline int32_t TryModelIndex(int32_t id)
{
    return id & 0xFFFF;
}
inline int32_t TryIndex(int32_t id)
{
    return static_cast<int32_t>((static_cast<uint32_t>(id) >> 16) & 0xFFFF);
}

// Fields of the counts word of a try.
constexpr uint32_t kCountsSwapped = 1u << 24;
inline uint32_t MakeCounts(int32_t filled, int32_t defaulted, int32_t divisor, int32_t length, bool swapped)
{
    return (static_cast<uint32_t>(filled) & 0xFF) | ((static_cast<uint32_t>(defaulted) & 0xF) << 8) |
           ((static_cast<uint32_t>(divisor) & 0xF) << 12) | ((static_cast<uint32_t>(length) & 0xFF) << 16) |
           (swapped ? kCountsSwapped : 0);
}
constexpr uint32_t kCountsBits = 0x01FFFFFF;

struct TRY_TRACE {
    const void* source = nullptr; // the locutionary pattern or the structure tried
    const ORDER_RECORD* order = nullptr;
    MODEL* model = nullptr;
    INTERFACEABLE* failingConcept = nullptr;
    // 1 a missing link word, 0 a question order without question word, else
    // the slot that failed; -1 none.
    int32_t failingSlot = -1;
    float score = 0.0f;
    float rawScore = 0.0f;
    int64_t time = 0; // start counter, then microseconds; 0 for a failed or skipped try
    PATTERN pattern;
    int32_t replacedBy = kNoTry;
    const char* replacedByReason = nullptr;
    int32_t replaced = kNoTry;
    const char* replacedReason = nullptr;
    int32_t lostAgainst = kNoTry;
    const char* lostAgainstReason = nullptr;
    const char* notExecutedReason = nullptr;
    INTERFACEABLE* linkRelationConcept = nullptr;
    uint32_t counts = 0;

    // Every field, of the counts word exactly its listed bits.
    void Copy(const TRY_TRACE& other);
};

struct MODEL_TRACE {
    DYN_ARRAY<TRY_TRACE> tries;
    int32_t bestTry = kNoTry;
    MODEL* model = nullptr;
    int64_t time = 0; // start counter, then microseconds
    const void* holder = nullptr; // valid only while the model is tried
    int32_t index = 0;
};

struct STEP_TRACE {
    DYN_ARRAY<MODEL_TRACE> models;
    DYN_ARRAY<RELATION_DATA_t> relations;
    // The remaining words at the start of the step.
    DYN_ARRAY<CONCEPT*> words;
    DYN_ARRAY<WORD_FLAGS_t> masks;
    TRY_TRACE chosenTry;
    int64_t totalTime = 0;
    int64_t modelsTime = 0;
    int64_t restTime = 0;
    int32_t bestTry = kNoTry;
    int64_t start = 0; // counter at the start of the step

    void Reset();
    // The model trace and try of an identifier; null when it names none.
    TRY_TRACE* FindTry(int32_t id);
};

//-------------------------------------------------------------------------
// [SECTION] TAL::CONTEXT
//-------------------------------------------------------------------------

struct CONTEXT {
    DYN_ARRAY<RELATION_DATA_t> relations;
    DYN_ARRAY<STEP_TRACE> steps;
    STEP_TRACE* currentStep = nullptr;

    // Counts to 0, storage kept.
    void Clear();
    // Adds the record, and for a relation that is its link's own face the
    // relations made since the mark (see the definition); 1 when the record
    // itself was added, 0 when an equal one was there.
    int32_t AddRelation(const RELATION_DATA_t& record, int32_t relationMark);
    // One record; 0 when an equal one is kept already.
    int32_t AddOne(const RELATION_DATA_t& record);

    // Trace writing: a new step (the current one), a model trace in it, a
    // try in the model trace. Null without a current step.
    STEP_TRACE* PushStep();
    MODEL_TRACE* PushModel(MODEL* model);
    TRY_TRACE* PushTry(MODEL_TRACE* model);
};

// The memory's context, made on first use and freed with the memory.
CONTEXT* GetContext(MEMORY* memory);

// Microseconds of the monotonic clock.
int64_t NowMicroseconds();

// The identifier counter of the memory's RELATION table: relations made
// afterwards have larger identifiers.
int32_t RelationMark(MEMORY* memory);
// The relations of the memory whose identifier is above the mark, in the
// order of its table of relations: asked of the table's index of
// identifiers, one look-up for each identifier given since the mark,
// instead of a walk over the whole table, which grows with everything the
// memory was told (the walk when more identifiers than relations would be
// asked).
void RelationsMadeSince(MEMORY* memory, int32_t mark, DYN_ARRAY<RELATION*>* out);

} // namespace TAL
