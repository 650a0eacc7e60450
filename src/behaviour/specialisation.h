// Specialisation of a new relation: the inheritance tree below the parents
// of its link is searched for a more specific model relation whose record
// the new relation fills; a single such model relinks the relation (or
// names its concept), several make its concept a child of each.
//
// Runs under the memory lock on the caller's thread; the walk ignores the
// update deadline and runs to its end.
#pragma once

#include <cstdint>

struct RELATION;

// True when at least one candidate model was applied to r. setEnd is handed
// to the relink (RELATION_DATA_t::SetEnd's link argument).
bool SpecialiseRelation(RELATION* r, int setEnd);

// Applies the candidate model c to r; n is the number of candidates kept.
void ApplySpecialisation(RELATION* r, RELATION* c, int32_t n, float truth, int setEnd);
