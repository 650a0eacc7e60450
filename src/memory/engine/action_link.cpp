// The action a concept stands for: the face of a relation it is the subject
// of, or the action it is the result of. The word look-up gives a new word
// the action of its sibling's meaning through it.
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

CONCEPT* CONCEPT::GetActionLink(CONCEPT* node)
{
    CONCEPT* result = node ? Handle(node, AX_resultAction) : nullptr;
    CONCEPT* best = nullptr;
    float bestPower = 0.0f;
    int32_t next = 0;
    while (node) {
        COMPLETE_RELATION* entry = NextSubjectEnd(node, &next);
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation || entry->IsInheritanceEnd() || relation->data.S != node)
            continue;
        CONCEPT* candidate = nullptr;
        if (relation->data.L && RELATION::GetInterface(relation->data.L) == relation) {
            candidate = Cast(relation->data.L);
        } else if (result && relation->data.L == result) {
            CONCEPT* target = Cast(relation->data.T);
            if (target && (target->conceptFlags & kConceptAction))
                candidate = target;
        }
        if (!candidate)
            continue;
        // The first among equals stays: a later one must be stronger.
        const float power = relation->data.GetPower();
        if (!best || power > bestPower) {
            best = candidate;
            bestPower = power;
        }
    }
    return best;
}
