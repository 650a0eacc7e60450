// A concept's index of its subject records, read in place of its relation
// array.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

// Appends to found, in the index's order, the records of the concept's index
// of its subject records that keep(entry) takes, when the concept keeps an
// index that matches its array: every record it holds stands in the array
// where its position word says, checked as the index is read. False, with
// nothing appended, when it keeps none or the index no longer matches: the
// caller reads the array.
template <typename KEEP>
bool GatherFromSoundSubjectIndex(const CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found, KEEP keep)
{
    if (!node->subjectIndexed)
        return false;
    const int32_t start = found.Count();
    for (COMPLETE_RELATION* entry : *node->subjectEnds) {
        if (IndexedEndPosition(node, entry) < 0) {
            found.array.count = start;
            return false;
        }
        if (keep(entry))
            *found.Push() = entry;
    }
    return true;
}
