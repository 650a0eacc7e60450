// Situation refinement: when a relation places an element in a situation
// (its link a kind of situationAction) or names a result (its target a kind
// of Result), the element's own relation is made a refinement of its main
// parent's: each of its ends becomes a kind of the parent relation's end at
// the same place.
//
// Runs under the memory lock held by the caller.
#pragma once

struct CONCEPT;
struct RELATION;

// RELATION::RefineSituationEnds(link, relation): nothing while the memory
// derives nothing (internal flag 0x20), for a result or inheritance link, or
// when the element, its main parent or either defining relation is missing.
void RefineSituationEnds(CONCEPT* link, RELATION* relation);
