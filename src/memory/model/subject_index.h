// Whether a concept's index of its subject records can be read in place of
// its relation array.
#pragma once

#include "memory/model/concept.h"

// The concept keeps its index and the index matches the array: every record
// it holds stands in the array where its position word says. False sends
// the caller along the array.
inline bool HasSoundSubjectIndex(const CONCEPT* node)
{
    if (!node->subjectIndexed)
        return false;
    for (const COMPLETE_RELATION* entry : *node->subjectEnds) {
        if (IndexedEndPosition(node, entry) < 0)
            return false;
    }
    return true;
}
