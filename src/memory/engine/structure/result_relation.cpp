// CreateResultRelation: the relation that a relation R yields when the roles
// of a value relation V are instantiated in R's record, A's record giving the
// model (which end of R fills which role), optionally recorded as a result of
// R's concept.
//
// Relies on the instantiation of relation_instantiation.h and the concept
// face of relation_face.h.
#include "memory/engine/relation_instantiation.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/relation_face.h"

RELATION* CreateResultRelation(RELATION* r, RELATION* v, RELATION* a, float truth, int addResult)
{
    if (!r)
        return nullptr;
    CONCEPT* source = GetOrCreateRelationConcept(r, nullptr);
    INTERFACEABLE* const roles[4] = {v ? v->data.S : nullptr, v ? v->data.L : nullptr, v ? v->data.T : nullptr,
                                     v ? v->data.P : nullptr};
    RELATION_DATA_t output;
    // No stored relation is looked for: the result is always a new relation.
    RELATION_DATA_t::FindMatching(&output, &r->data, roles, 0, a ? &a->data : nullptr, kInstantiateNew,
                                  kRoleThreshold);
    RELATION* made = output.CreateRelation(1, truth);
    if (made && addResult && source) {
        if (CONCEPT* face = GetOrCreateRelationConcept(made, nullptr))
            CONCEPT::AddResult(source, face, 1.0f);
    }
    return made;
}
