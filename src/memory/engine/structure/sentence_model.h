// The recogniser's sentence model records (`TAL::MODEL`), the pattern and
// order records they and the candidate readings share, and the recogniser's
// instance record (`TAL::INSTANCE`); their registration completes the least
// types the object model entered in `TypeList`.
//
// Index of this file:
// [SECTION] Order and pattern records
// [SECTION] TAL::MODEL
// [SECTION] TAL::INSTANCE
//
// Slot numbers 0-3 name the ends of a relation record (subject, link,
// target, fourth end), 4-7 the complement that follows it in a pattern;
// an order entry of 15 (-1 as a signed nibble) marks a slot that failed.
// Pool operations take the type's lock ("%s CS"); everything else runs
// under the memory lock held by the caller.
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"
#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"

#include <cstdint>

struct MEMORY;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Order and pattern records
//-------------------------------------------------------------------------

// One order in which the words of a relation's ends may stand.
struct ORDER_RECORD {
    SLOT_ORDER_t order;
    // 0: always tried; else the positions of the order that only a question
    // word may fill (1 = the first).
    uint32_t questionMask = 0;
};

// The signed slot (or word position) of entry i of an order: -1 for 15.
inline int32_t OrderEntry(const SLOT_ORDER_t& order, int32_t i)
{
    const int32_t v = order.At(i);
    return v == 15 ? -1 : v;
}
// The index of the first entry equal to slot, -1 when absent.
int32_t OrderPosition(const SLOT_ORDER_t& order, int32_t slot);

// A relation pattern of a model, or a candidate reading: the relation, the
// complement (slots 4-7), and the order (in a model the order of the words;
// in a reading the word position of each slot in matching order).
struct PATTERN {
    RELATION_DATA_t relation;
    CONCEPT* complement = nullptr;
    ORDER_RECORD order;
    uint32_t extra = 0;

    // Null ends, truth 1.0, flags and level 0, everything else zero.
    void Clear() { *this = PATTERN{}; }
    INTERFACEABLE* Slot(int32_t slot) const;
    void SetSlot(int32_t slot, INTERFACEABLE* element);
};

//-------------------------------------------------------------------------
// [SECTION] TAL::MODEL
//-------------------------------------------------------------------------

struct MODEL {
    struct STRUCTURE;

    uint32_t poolLink = 0;
    // The model's slot in its memory's table (the table keeps it here);
    // -1 outside every table.
    int32_t number = -1;
    DYN_ARRAY<PATTERN> locutionary;
    PATTERN illocutionary;
    STRUCTURE* structure = nullptr;
    STRING text;
    MEMORY* memory = nullptr;

    explicit MODEL(vMEMORY* owner);
    // The static model that lives in no memory.
    MODEL(const char* name, MEMORY* owner);
    MODEL(const MODEL&) = delete;
    MODEL& operator=(const MODEL&) = delete;

    bool HasLocutionary() const { return locutionary.count > 0; }

    // A new model from the pool in the memory's table (the text empty);
    // null when the type is not registered or the pool cannot supply one.
    static MODEL* Create(MEMORY* memory);
};

// A new model named name (copied into its text), as MODEL::Create.
MODEL* CreateModel(MEMORY* memory, const char* name);

// The model that marks a reading answering a pending question: in no
// memory, built at start-up, only its identity is used.
MODEL* SingleFieldAnswerModel();

//-------------------------------------------------------------------------
// [SECTION] TAL::INSTANCE
//-------------------------------------------------------------------------

// An element of the recogniser that carries a text.
struct INSTANCE : INTERFACEABLE {
    STRING text;

    explicit INSTANCE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
};

} // namespace TAL

// Set by the registrations (null until then, or when the object model did
// not register the name).
extern TYPE_DESC* g_TalModelType;
extern TYPE_DESC* g_TalInstanceType;

// Completes TAL::MODEL and TAL::INSTANCE; runs at start-up, may be called again.
void RegisterSentenceModelTypes();
