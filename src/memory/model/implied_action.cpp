// MEMORY::GetImpliedAction: the action concept that a relation implies, read
// from the relation's kind alone: an action placed by a position link, an
// action whose situation is a use, the action a result belongs to.
//
// Relies on the well-known handles situationAction, useAction and
// resultAction; a memory that lacks one of them answers null for that kind.
#include "memory/model/concept.h"
#include "memory/model/memory.h"

CONCEPT* MEMORY::GetImpliedAction(RELATION* relation)
{
    // A destroyed relation keeps its pool cell: its ends are not read.
    if (IsDestroyedElement(relation))
        return nullptr;
    const RELATION_DATA_t& record = relation->data;
    CONCEPT* link = CONCEPT::Cast(record.L);
    if (!link)
        return nullptr;
    CONCEPT* subject = CONCEPT::Cast(record.S);
    CONCEPT* target = CONCEPT::Cast(record.T);
    // <action, position link, place>: the action placed.
    if ((link->conceptFlags & kConceptPositionLink) && subject && (subject->conceptFlags & kConceptAction))
        return subject;
    // <action, situationAction, a use>: the action that uses.
    CONCEPT* situation = GetAccessConcept(AX_situationAction);
    CONCEPT* use = GetAccessConcept(AX_useAction);
    if (situation && use && target && CONCEPT::IsA(link, situation) && CONCEPT::IsA(target, use))
        return subject;
    // <result, resultAction, action>: the action the result belongs to.
    CONCEPT* result = GetAccessConcept(AX_resultAction);
    if (result && CONCEPT::IsA(link, result))
        return target;
    return nullptr;
}
