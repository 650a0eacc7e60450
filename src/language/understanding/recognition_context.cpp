// The recognition context: understood relations kept once, the trace
// records and their resets, the memory's context and the clock.
#include "language/understanding/recognition_context.h"

#include "memory/engine/structure/model_structure.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "platform/clock.h"

#include <algorithm>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Trace records
//-------------------------------------------------------------------------

void TRY_TRACE::Copy(const TRY_TRACE& other)
{
    // Assigning the whole record overwrites counts too, so the old word is saved first. Bits 0 to
    // 24 then come from the other try, and bits 25 to 31 stay as they were here.
    const uint32_t counts0 = counts;
    *this = other;
    counts = (counts0 & ~kCountsBits) | (other.counts & kCountsBits);
}

void STEP_TRACE::Reset()
{
    // Must run before models.count drops to 0, after which the loop would find no model to empty.
    for (MODEL_TRACE& model : models) {
        model.tries.count = 0;
        model.bestTry = kNoTry;
        model.model = nullptr;
        model.holder = nullptr;
    }
    models.count = 0;
    relations.count = 0;
    words.count = 0;
    masks.count = 0;
    chosenTry = TRY_TRACE{};
    totalTime = modelsTime = restTime = 0;
    bestTry = kNoTry;
    start = 0;
}

TRY_TRACE* STEP_TRACE::FindTry(int32_t id)
{
    // Id 0x00020001 names try 2 of model trace 1: it needs at least two model traces here and
    // three tries in the second. kNoTry fails IsTryId, so it never reaches an index.
    if (!IsTryId(id) || TryModelIndex(id) >= models.count)
        return nullptr;
    MODEL_TRACE& model = models[TryModelIndex(id)];
    return TryIndex(id) < model.tries.count ? &model.tries[TryIndex(id)] : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] TAL::CONTEXT
//-------------------------------------------------------------------------

void CONTEXT::Clear()
{
    relations.count = 0;
    for (STEP_TRACE& step : steps)
        step.Reset();
    steps.count = 0;
    // It pointed into steps. Until the next PushStep, AddOne fills only the sentence's relations
    // and PushModel returns null.
    currentStep = nullptr;
}

int32_t CONTEXT::AddOne(const RELATION_DATA_t& record)
{
    // A duplicate leaves before the step's list as well, so a relation repeated in a later step is
    // not listed under that step.
    for (const RELATION_DATA_t& kept : relations)
        if (kept.Equals(record))
            return 0;
    RELATION_DATA_t* added = relations.Push();
    *added = RELATION_DATA_t(record.S, record.L, record.T, record.P, record.fTruth, 0);
    // The constructor call above takes no level, so it is carried over by hand.
    added->level = record.level;
    if (currentStep) {
        RELATION_DATA_t* stepped = currentStep->relations.Push();
        *stepped = record; // the copy clears bit 0
    }
    return 1;
}

namespace {

// What a sentence's own relations leave out: inheritances, meanings, ends
// of flag 0x04 and the speech acts (subjects that carry a structure).
bool IsIncidental(MEMORY* memory, const RELATION_DATA_t& data)
{
    if (data.IsInheritance(nullptr, nullptr))
        return true;
    CONCEPT* link = CONCEPT::Cast(data.L);
    CONCEPT* meanAction = memory->GetAccessConcept(AX_meanAction);
    if (link && meanAction && CONCEPT::IsA(link, meanAction))
        return true;
    if (data.CheckEndsFlag4())
        return true;
    CONCEPT* subject = CONCEPT::Cast(data.S);
    return subject && (subject->conceptFlags & kConceptAction) && FindModelStructure(subject, nullptr);
}

} // namespace

int32_t CONTEXT::AddRelation(const RELATION_DATA_t& record, int32_t relationMark)
{
    RELATION* holder = (record.flags & kRelationHeld) ? record.Holder() : nullptr;
    // Holds when the link's own relation interface leads back to this very relation. The result
    // reports on the record alone, not on relations added by the loop.
    if (holder && RELATION::GetInterface(holder->data.L) == holder) {
        MEMORY* memory = INTERFACEABLE::GetMemory(holder);
        DYN_ARRAY<RELATION*> made;
        RelationsMadeSince(memory, relationMark, &made);
        for (RELATION* relation : made)
            if (!IsIncidental(memory, relation->data))
                AddOne(relation->data);
    }
    return AddOne(record);
}

void RelationsMadeSince(MEMORY* memory, int32_t mark, DYN_ARRAY<RELATION*>* out)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    if (!table || !out)
        return;
    const int32_t end = table->GetIdIndex()->nextFree;
    // Counts the identifiers strictly between mark and end: with nextFree 120 and mark 99, 20
    // look-ups, 100 to 119. Marks below -1 count as -1, and 64 bits keep the subtraction from
    // overflowing.
    const int64_t asked = static_cast<int64_t>(end) - (mark < -1 ? -1 : mark) - 1;
    if (asked <= table->elements.count) {
        // Every identifier the index gave is below its next free one. An
        // element the index names stands in the table at its slot.
        for (int32_t id = mark < -1 ? 0 : mark + 1; id < end; ++id) {
            auto* relation = static_cast<RELATION*>(IdIndexFindExact(table, id, 0));
            const int32_t slot = relation ? table->getSlot(relation) : -1;
            if (slot >= 0 && slot < table->elements.count && table->elements[slot] == relation)
                *out->Push() = relation;
        }
        // Look-ups came in identifier order; sorting by slot gives the same order as the walk
        // below. It sorts all of *out, including entries the caller had already put there.
        std::sort(out->begin(), out->end(),
                  [table](const RELATION* a, const RELATION* b) { return table->getSlot(a) < table->getSlot(b); });
        return;
    }
    for (int32_t i = 0; i < table->elements.count; ++i) {
        auto* relation = static_cast<RELATION*>(table->elements[i]);
        if (relation && relation->id > mark)
            *out->Push() = relation;
    }
}

STEP_TRACE* CONTEXT::PushStep()
{
    STEP_TRACE* step = steps.Push();
    step->Reset();
    currentStep = step;
    return step;
}

MODEL_TRACE* CONTEXT::PushModel(MODEL* model)
{
    if (!currentStep)
        return nullptr;
    int32_t index = 0;
    MODEL_TRACE* trace = currentStep->models.Push(&index);
    trace->tries.count = 0;
    trace->bestTry = kNoTry;
    trace->model = model;
    trace->time = 0;
    trace->holder = nullptr;
    // The position goes into the low half of this model's try identifiers: index 2 and its fourth
    // try make 0x00030002.
    trace->index = index;
    return trace;
}

TRY_TRACE* CONTEXT::PushTry(MODEL_TRACE* model)
{
    // Lets the null of a PushModel without a current step pass straight through.
    if (!model)
        return nullptr;
    TRY_TRACE* trace = model->tries.Push();
    *trace = TRY_TRACE{};
    trace->model = model->model;
    return trace;
}

namespace {

void FreeContext(void* context)
{
    // The memory holds the context as void*; the cast back is needed for CONTEXT's destructor to
    // run.
    delete static_cast<CONTEXT*>(context);
}

} // namespace

CONTEXT* GetContext(MEMORY* memory)
{
    if (!memory)
        return nullptr;
    if (!memory->recognitionContext) {
        memory->recognitionContext = new CONTEXT();
        memory->freeRecognitionContext = FreeContext;
    }
    return static_cast<CONTEXT*>(memory->recognitionContext);
}

int64_t NowMicroseconds()
{
    const int64_t counter = platform::PerformanceCounter();
    const int64_t frequency = platform::PerformanceFrequency();
    // The product can exceed 64 bits: a counter of 10^13, under three hours at 1 GHz, times 10^6
    // is 10^19. A frequency of 0 or less gives 0.
    return frequency > 0 ? static_cast<int64_t>(static_cast<__int128>(counter) * 1000000 / frequency) : 0;
}

int32_t RelationMark(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    // Without a table the mark is -1, which RelationsMadeSince takes as starting from identifier
    // 0.
    return table ? table->GetIdIndex()->nextFree - 1 : -1;
}

} // namespace TAL
