// The current user of a base memory, as the program makes a user's concept:
// the demo panels' tests and benchmarks say their sentences to it.
#pragma once

#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"

// The memory's user; when it has none, a new individual person named name,
// found by the user handle through its USER record. The caller holds the
// memory lock.
inline CONCEPT* GiveBaseMemoryAUser(MEMORY* memory, const char* name)
{
    if (memory->userAccess && memory->userAccess->Get())
        return CONCEPT::Cast(memory->userAccess->Get());
    CONCEPT* user = memory->CreateConcept(memory->GetAccessConcept(AX_person), name, 0, 1.0f);
    INTERFACEABLE::Attach(user, USER::Create(memory), 1);
    if (memory->userAccess)
        INTERFACEABLE::Attach(user, memory->userAccess, 1);
    return user;
}
