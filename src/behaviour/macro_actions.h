// Macro-actions: an action concept M whose situation is made of other
// actions (<M, situationAction, Sub> for each sub-action, the power of each
// such relation weighing that sub-action). When a new relation of one
// sub-action arrives and the memory holds relations of all of M's
// sub-actions for the same participants, M has happened: its relation for
// those participants is found or made, and every sub-action relation found
// joins the situation of its concept.
//
// Runs on the caller's thread under the memory lock.
#pragma once

#include "memory/engine/structure/accessors.h"

// With create: the concept of the detected instance of a macro-action r
// completes (made when missing); without: the macro-action concept. Null
// when r completes none.
CONCEPT* DetectMacroActions(RELATION* r, int create);

// True when x already belongs to the situation of an instance, or of a more
// specific kind, of the macro-action m.
bool IsPartOfDetectedMacroAction(CONCEPT* x, CONCEPT* m);
