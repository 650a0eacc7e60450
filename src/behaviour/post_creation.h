// The post-creation loop: what the memory does with every relation it has
// just created, once, in the memory update (or at once on the creating
// thread for a relation that asks for it). The relation is specialised,
// merged with its duplicate, carries attachments down an inheritance, its
// roles' consequences and the macro-actions it completes are drawn, and it
// is tested as the answer of the agent's pending questions; then it is
// stamped and moves on to the behaviour loop.
//
// Everything runs under the memory lock held by the caller.
#pragma once

#include "core/time_budget.h"

#include <cstdint>

struct INTERFACEABLE;
struct MEMORY;
struct POSTCREATION_LOOP;
struct POSTCREATION_STATE;
struct RELATION;

// 0 when pipeline queueing is off (nothing to do in this step), else 1
// after the state took the pending question of the owner to the user and
// its generalised pattern.
int32_t PostCreationBegin(POSTCREATION_LOOP* loop);
// The relation processed: the existing one when the queued relation was its
// duplicate; null when the element is not a relation.
RELATION* PostCreationProcess(POSTCREATION_LOOP* loop, INTERFACEABLE* queued);
// Stores the share of the step's budget used as the loop's load figure.
void PostCreationEnd(POSTCREATION_LOOP* loop, TIME_BUDGET* budget);

// A relation created to be processed at once (creation flag 0x10, or queueing
// off): the loop's processing alone, then the relation is queued, forced, on
// the behaviour loop. The memory's hook for that road.
INTERFACEABLE* ProcessAtCreation(MEMORY* memory, RELATION* relation, int32_t creationFlags);

// The existing relation d met again: the is-a links of its ends to the roles
// of its action's model are reinforced. Answers d.
RELATION* ReinforceDuplicate(RELATION* d);

// Tests r as the answer of the state's question, then of each question still
// pending after it. The first question answered, or null.
RELATION* AnswerPendingQuestions(POSTCREATION_STATE* state, RELATION* r);
