// The self-tests' look-up of the base knowledge: a concept of the memory's
// concept table by the CRC-32 of its exact name (Windows-1252).
#pragma once

#include "core/crc32.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

struct CONCEPT;

// The concept named so, or null when the memory has none.
inline CONCEPT* BaseConcept(MEMORY* memory, const char* name)
{
    if (!memory || !name)
        return nullptr;
    const uint32_t key = Crc32(name, -1, 0);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}
