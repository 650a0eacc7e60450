// Small building blocks of the graph code: the relation-end concept pair and
// the visit list of recursive searches.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

#include <cstdint>

// A relation-end record and the concept at one slot of its relation.
struct RELATION_SLOT_CONCEPT {
    COMPLETE_RELATION* entry;
    CONCEPT* concept_;
};

// Slot 0 subject, 1 link, 2 target, 3 fourth end; the concept is null when
// the record is null or has no relation.
RELATION_SLOT_CONCEPT* GetRelationSlotConcept(RELATION_SLOT_CONCEPT* out, COMPLETE_RELATION* entry, int32_t slot);

// Serial of the next visit list: one process-wide counter, so that marks of
// one search are told from another's; safe to call from several threads.
int32_t NextVisitListSerial();

// The record of one recursive search; its users define the visit records.
template <typename VISIT_RECORD>
struct VISIT_LIST {
    static constexpr int32_t kReservedVisits = 1000;

    FRAME_ARRAY<VISIT_RECORD> visits;
    void* contextPointer;
    uintptr_t contextValue;
    int32_t serial;

    VISIT_LIST(void* pointer, uintptr_t value)
        : visits(FRAME_ARRAY<VISIT_RECORD>::CreateReserved(kReservedVisits)), contextPointer(pointer),
          contextValue(value), serial(NextVisitListSerial())
    {
    }
    VISIT_LIST(const VISIT_LIST&) = delete;
    VISIT_LIST& operator=(const VISIT_LIST&) = delete;
};
