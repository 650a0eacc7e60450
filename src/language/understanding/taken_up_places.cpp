// The place "y" takes up (see taken_up_places.h).
#include "language/understanding/taken_up_places.h"

#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

// The text must be exactly lowercase "y" and the form typed as a pronoun; a null form gives false.
bool IsPlacePronoun(const ASSOCIATION* form)
{
    return form && form->Type.Shares(bPronoun) && std::strcmp(form->szKey, "y") == 0;
}

CONCEPT* PlaceTakenUp(MEMORY* memory, const READING& previous)
{
    CONCEPT* place = memory ? memory->FindConceptByName("Place") : nullptr;
    CONCEPT* position = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    // A null memory leaves both concepts null, so it ends here too, before any relation concept is
    // requested.
    if (!place || !position)
        return nullptr;
    CONCEPT* target = CONCEPT::Cast(previous.pattern.relation.T);
    // A target with flag 1 or the action flag is refused even if it is a kind of Place, and the
    // search goes on to the relation's own concept.
    if (target && !(target->conceptFlags & (1 | kConceptAction)) && CONCEPT::IsA(target, place))
        return target;
    // The relation's own concept (its face) holds where it happened.
    CONCEPT* instance = previous.createdRelation ? GetOrCreateRelationConcept(previous.createdRelation, nullptr)
                                                 : nullptr;
    if (!instance)
        return nullptr;
    RITER it(instance, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(instance, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(instance, &it)) {
        // An inherited place was stated of a more general concept, not of this very relation.
        if (it.IsInherited())
            continue;
        const RELATION_DATA_t& r = entry->relation->data;
        CONCEPT* link = CONCEPT::Cast(r.L);
        CONCEPT* where = CONCEPT::Cast(r.T);
        // The instance must be the subject, since an entry could hold it in another role. A truth
        // of 0 or below is skipped, so a denied place is not taken up; the first match wins.
        if (r.S == instance && link && where && r.fTruth > 0.0f && CONCEPT::IsA(link, position) &&
            CONCEPT::IsA(where, place))
            return where;
    }
    return nullptr;
}

} // namespace TAL
