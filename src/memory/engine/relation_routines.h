// Relation searches and record routines of the memory: the records that the
// fixed-option searches, the best pattern match and the position-holder
// search of CONCEPT answer (declared with CONCEPT, defined in
// relation_routines.cpp), relation lists kept free of mutual matches, and
// end resolution in arrays of relation records.
//
// Everything runs under the memory lock held by the caller and reports no
// error: a missing element answers null or the empty view.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept.h"

#include <cstdint>

// What CONCEPT::FindPositionHolder answers: the relation entry through which
// the holder was reached (the shared end entry when nothing was found) and
// the element carrying the 3D position (null when none).
struct POSITION_HOLDER_t {
    COMPLETE_RELATION* entry;
    INTERFACEABLE* holder;
};

// A processing pass's list of relations in which no relation matches another.
struct RELATION_LIST {
    // Appends relation unless a listed relation already covers it (relation
    // matches it); listed relations that relation covers leave the list,
    // the later ones keeping their order.
    static void AddDistinct(DYN_ARRAY<RELATION*>* list, RELATION* relation);
};

// Relation records stored side by side, whose ends may point to other
// records of the same array (nested relations). 64-bit: a view {count, first
// record} in place of the count stored ahead of the records.
struct RELATION_DATA_ARRAY {
    int32_t count = 0;
    RELATION_DATA_t* records = nullptr;

    // End i of the record; when it is a record of this array, that record's
    // link end, followed again through any depth of nesting. Null for an end
    // index outside 0..3 or a nesting that loops.
    static INTERFACEABLE* ResolveEnd(const RELATION_DATA_ARRAY* array, const RELATION_DATA_t* record, int32_t i);
};
