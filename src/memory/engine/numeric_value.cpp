// The numeric value of a concept: its own IFLOAT attachment, else that of
// its first parent that has one.
#include "memory/engine/relation_questions.h"

#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/riter.h"

float GetNumericValue(INTERFACEABLE* element)
{
    if (!element)
        return kNoNumericValue;
    if (IFLOAT* own = IFLOAT::GetInterface(element))
        return own->value;
    CONCEPT* node = CONCEPT::Cast(element);
    if (!node)
        return kNoNumericValue;
    RITER parents(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* parent = CONCEPT::NextParentConcept(node, &parents))
        if (IFLOAT* inherited = IFLOAT::GetInterface(parent))
            return inherited->value;
    return kNoNumericValue;
}
