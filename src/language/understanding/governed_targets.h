// The target some verbs take after a preposition of their own ("ne touche
// pas au g\xE2teau": what one touches is the cake, no one it is given to).
#pragma once

#include "memory/model/concept.h"

namespace TAL {

// The action, or a class it inherits from, takes its target after the
// word whose key is given: the grammar lets the action step to a marker
// of that word which means the action's target.
bool TakesTargetAfter(CONCEPT* action, const char* prepositionKey);

} // namespace TAL
