// Homeostatic variables of the memory's owner and the small planner that
// looks for actions bringing a variable back towards its target.
//
// A variable is the face of <eater, HomeoVar, t> (t a new HomeoVarTarget);
// a value of it is <owner, variable, t> with the value as truth, its face
// following the previous value (<new, followAction, previous>). An event's
// effect is a new value that also follows the event. Everything runs under
// the memory lock held by the caller.
#pragma once

#include "memory/model/relation.h"

#include <cstdint>
#include <vector>

struct CONCEPT;
struct MEMORY;
struct RITER;

// One plan found for a variable and the budget left after it.
struct HOMEO_CANDIDATE {
    RELATION* plan;
    float budget;
};

// Missing preconditions are planned at most this many levels deep.
constexpr int32_t kHomeoPlanDepthMax = 16;

// The face of a new value of the variable; relative adds it to the current
// value. The value stops at -1 and 1. Null when the memory has no owner or
// the variable no relation face.
CONCEPT* SetHomeoValue(CONCEPT* variable, int relative, float value);
// A relative value that follows the event as well.
CONCEPT* AddHomeoEffect(CONCEPT* event, CONCEPT* variable, float change);
// The face of the current value (the newest by identifier), or null.
CONCEPT* FindLatestHomeoValue(CONCEPT* variable);
// The current value, 0 without one.
float GetHomeoValue(CONCEPT* variable);
// The first element that follows (comes before) the element and is a kind of
// cls (default "HomeoVar"), relations of zero truth tested negation-aware.
CONCEPT* FindFollowerOfKind(CONCEPT* element, CONCEPT* cls);
CONCEPT* FindPredecessorOfKind(CONCEPT* element, CONCEPT* cls);
// The truth of the next (previous) value of the same variable, 0 when none.
float GetNextHomeoValue(CONCEPT* value);
float GetPreviousHomeoValue(CONCEPT* value);
// The need of a value: 0 at 1.0, 1 at -1.0.
float HomeoBudget(float value);
// The change the pattern's action made to values of kind cls, each change
// kept within what the variable's current value still allows.
float EstimateHomeoGain(const RELATION_DATA_t* pattern, CONCEPT* cls);
// Plans the pattern and, depth first, its missing preconditions. With an
// output pattern the plan is copied into it and 1 answered, else the
// relation of the plan is made and answered (as the one element of
// *created). 0 when the budget runs out, a precondition cannot be planned,
// the plan goes deeper than kHomeoPlanDepthMax or back into an action on
// its own path.
int32_t PlanHomeoAction(const RELATION_DATA_t* pattern, float* budget, CONCEPT* cls, RELATION_DATA_t* output,
                        RELATION** created);
// The next action whose result changes the variable, or null; the iterator
// must start on the variable.
CONCEPT* NextModifyingAction(CONCEPT* variable, RITER* iterator);
// A plan per action and object that would move a current value towards 1.
void PlanForHomeostasis(MEMORY* memory, std::vector<HOMEO_CANDIDATE>* candidates);
// Builds the three variables of the owner (hunger, tiredness, pleasure), two
// meals, the grabbing that owning a meal needs, and plans once; the plan is
// dropped. Candidates are handed out when asked.
void TestHomeostasis(MEMORY* memory, std::vector<HOMEO_CANDIDATE>* candidatesOut = nullptr);
