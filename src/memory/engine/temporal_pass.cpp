// A relation placed in time after its creation.
#include "memory/engine/temporal_pass.h"

#include "memory/engine/time_concepts.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/relation.h"

// Tests the ends of a relation before giving it a time: EnsureFaceTime is reached only after the
// loop has passed, so a refusal comes before any time is made.
CONCEPT* RunTemporalPass(RELATION* relation)
{
    if (!relation)
        return nullptr;
    const bool inheritance = (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0;
    if (!inheritance) {
        for (int32_t i = 0; i < 4; ++i) {
            if (i == 1)
                continue;
            // An empty end is skipped, not refused; a filled end that casts to no concept ends the
            // pass.
            INTERFACEABLE* end = relation->data.End(i);
            if (!end)
                continue;
            CONCEPT* node = CONCEPT::Cast(end);
            if (!node || !INTERFACEABLE::IsLevelZero(node) || CONCEPT::HasChild(node))
                return nullptr;
        }
    }
    return EnsureFaceTime(relation);
}
