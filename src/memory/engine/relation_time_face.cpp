// The time of a relation, held by its concept face: RELATION::AddLinkTimePos
// places the face at a time, RELATION::EnsureFaceTime gives the face its
// time concept and makes it the memory's current concept (the default
// situation of the well-known accessors).
//
// Runs under the memory lock held by the caller.
#include "memory/engine/time_concepts.h"

#include "memory/model/memory.h"
#include "memory/model/relation_face.h"

RELATION* AddLinkTimePos(RELATION* relation, CONCEPT* time)
{
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    if (!face || !time)
        return nullptr;
    return CONCEPT::AddTimePos(face, time, 1.0f, 0);
}

CONCEPT* EnsureFaceTime(RELATION* relation)
{
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    MEMORY* memory = face ? INTERFACEABLE::GetMemory(face) : nullptr;
    if (!memory)
        return nullptr;
    CONCEPT::GetOrCreateTime(face, nullptr, -1);
    memory->SetDefaultSituation(face);
    return face;
}
