// The search for an attachment a concept inherits: its own, else the first
// one met depth first over its plain parents.
#pragma once

#include "memory/model/concept.h"

// The attachment of node answered by lookup, else the first one lookup finds
// on a plain parent, depth first in the order of each relation array; with
// cls, only parents that are a cls are followed. Each concept is searched
// once, so an inheritance cycle of a loaded graph ends the search.
void* FindInheritedFacet(CONCEPT* node, CONCEPT* cls, void* (*lookup)(CONCEPT*));
