// The temporal pass of a relation created to be placed in time (creation
// flag 0x08): the relation's concept gets its time.
//
// Runs under the memory lock held by the caller.
#pragma once

struct RELATION;

// RELATION::RunTemporalPass(relation): nothing when an end other than the
// link is not a level-zero concept without child, unless the link is an
// inheritance link; otherwise the relation's concept gets its time concept
// (EnsureFaceTime). The concept, or null when nothing was done.
struct CONCEPT;
CONCEPT* RunTemporalPass(RELATION* relation);
