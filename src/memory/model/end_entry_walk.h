// Every relation end entry of a memory, found where it lives: in its end
// concept's relation array (no table lists the entries).
#pragma once

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

// Calls visit(entry) for each entry of each concept of the memory, concept by
// concept in the table's order and each array from the front. visit must not
// add or remove entries.
template <typename VISIT>
void ForEachEndEntry(MEMORY* memory, VISIT&& visit)
{
    TYPE_TABLE* concepts = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!concepts)
        return;
    for (void* element : concepts->elements) {
        for (COMPLETE_RELATION* entry : static_cast<CONCEPT*>(element)->relationEnds) {
            if (!entry)
                break;
            visit(entry);
        }
    }
}
