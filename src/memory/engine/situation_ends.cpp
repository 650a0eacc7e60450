// The ends of a situation's element refined after its main parent's.
#include "memory/engine/situation_ends.h"

#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

// Runs a chain of guards that settles from the link or the target whether refinement applies, then
// pairs the element's defining relation with its main parent's, slot by slot. Each pair that
// passes gives the element's end the parent's end as a parent, with truth 1.0. A guard that fails
// returns with nothing changed.
void RefineSituationEnds(CONCEPT* link, RELATION* relation)
{
    MEMORY* memory = relation ? MemoryOf(relation) : nullptr;
    if (!link || !memory || (memory->internalFlags & kMemoryNoDerivation))
        return;
    if (link->conceptFlags & kConceptInheritanceLink)
        return;
    CONCEPT* resultLink = memory->GetAccessConcept(AX_resultAction);
    if (resultLink && CONCEPT::IsA(link, resultLink))
        return;
    CONCEPT* element = CONCEPT::Cast(relation->data.T);
    if (!element)
        return;
    CONCEPT* situationLink = memory->GetAccessConcept(AX_situationAction);
    CONCEPT* result = memory->GetAccessConcept(AX_Result);
    const bool situation = situationLink && CONCEPT::IsA(link, situationLink);
    const bool named = result && element != result && CONCEPT::IsA(element, result);
    if (!situation && !named)
        return;
    CONCEPT* parent = CONCEPT::GetMainParent(element).parent;
    RELATION* own = CONCEPT::GetDefiningRelation(element);
    RELATION* model = parent ? CONCEPT::GetDefiningRelation(parent) : nullptr;
    if (!own || !model || own == model)
        return;
    // The ends are read first: a new inheritance may change the records.
    const RELATION_DATA_t ends = own->data;
    const RELATION_DATA_t roles = model->data;
    for (int32_t i = 0; i < 4; ++i) {
        // Slot 1 is the link; only subject, target and fourth end are refined.
        if (i == 1)
            continue;
        CONCEPT* end = CONCEPT::Cast(ends.End(i));
        CONCEPT* role = CONCEPT::Cast(roles.End(i));
        // When the role is already a kind of the end, adding it as parent would turn the
        // inheritance into a circle, so the pair is skipped.
        if (!end || !role || end == role || CONCEPT::IsA(role, end))
            continue;
        // A parent already held is reinforced by the creation itself.
        CONCEPT::AddParent(end, role, 1.0f, 0);
    }
}
