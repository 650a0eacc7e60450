// Clause structure: which end of the relation a group of the sentence says
// (see generated_sentence.h).
//
// Index of this file:
// [SECTION] End indexes
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

//-------------------------------------------------------------------------
// [SECTION] End indexes
//-------------------------------------------------------------------------

int32_t GENERATED_SENTENCE::FindPlaceEndIndex(CONCEPT* place, RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    if (!relation)
        relation = pRelation;
    if (!place || !geoPos)
        return GetEndIndex(this, place, relation);
    // The last end of the relation placed at the place: <place, geoPos, X>.
    const auto placedEnd = [&](CONCEPT* from) {
        int32_t index = -1;
        FindOwnRelation(from, [&](RELATION* r, int32_t slot) {
            if ((slot == 0 || slot == 1) && LinkIsA(r, geoPos))
                if (const int32_t i = GetEndIndex(this, EndConcept(r, 2), relation); i != -1)
                    index = i;
            return false;
        });
        return index;
    };
    int32_t index = placedEnd(place);
    if (index == -1)
        FindOwnRelation(place, [&](RELATION* r, int32_t slot) {
            if (slot == 0)
                if (const int32_t i = placedEnd(EndConcept(r, 1)); i != -1)
                    index = i;
            return false;
        });
    return index != -1 ? index : GetEndIndex(this, place, relation);
}
