// Walks over the order and situation links of actions: what a concept's
// relations hold that is a kind of a goal, the actions whose situation holds
// an element, and whether one action is reached from another through what it
// follows and through situations.
//
// Everything runs under the memory lock held by the caller; a missing
// relation gives the null pair (whose entry is the shared end entry).
#pragma once

#include "memory/engine/structure/accessors.h"

// The next relation of start, through the iterator, with an end other than
// the link that is a kind of goal; the pair's element is that end. Relations
// with record flag 0x20, or of a lower level than the goal's instance level,
// are passed over; nothing is found for a goal that is a universal parent.
RELATION_PAIR* NextEndDescendingFrom(CONCEPT* start, RELATION_PAIR* out, CONCEPT* goal, RITER* iterator);

// The next relation <X, situationAction, element> with X a kind of "Action";
// the pair's element is X.
RELATION_PAIR* NextActionInSituation(CONCEPT* element, RELATION_PAIR* out, RITER* iterator);

// True when y follows x directly (<y, followAction, x>), or is reached from
// x through what x follows and through the actions of x's situation, each
// concept visited once.
bool FindInActionChain(CONCEPT* x, CONCEPT* y);
