// Preconditions, situations and action instantiation: the preconditions of an
// action class (<class, precondAction, P>, P's defining relation the pattern,
// possibly quantified by <concept, every, X>), the relations of a situation
// and those new with respect to the situation before it, whether one event
// leads to another through follow, time and situation links, and the
// instantiation of an action class for a context relation.
//
// Everything runs under the memory lock held by the caller and reports no
// error: nothing found gives null, 0 or an unchanged array.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/relation_classification.h"
#include "memory/model/concept.h"

#include <cstdint>

// The walk mark of LeadsTo: the events already reached in this walk. The walk
// also ends, answering 0, past kMaxLeadsToDepth steps, so deep chains cannot
// exhaust the stack.
struct LEADS_TO_WALK {
    DYN_ARRAY<CONCEPT*> visited;
    int32_t depth = 0;
};
constexpr int32_t kMaxLeadsToDepth = 256;

int32_t LeadsTo(CONCEPT* a, CONCEPT* b, LEADS_TO_WALK* walk);
// The preconditions of the class: with relationsOnly the relations
// <K, precondAction, P> themselves, else the defining relations of their P.
void CollectPreconditions(CONCEPT* cls, DYN_ARRAY<RELATION*>* out, uint32_t flags, int relationsOnly);
RELATION* GetQuantifiedDefinition(RELATION* relation);
void CollectSituationRelations(CONCEPT* situation, DYN_ARRAY<RELATION*>* relations, DYN_ARRAY<RELATION*>* definitions);
RELATION* FindRelationInPriorSituation(RELATION* relation, CONCEPT* action, CONCEPT* situation);
void CollectNewSituationRelations(CONCEPT* action, DYN_ARRAY<RELATION*>* out, BINDING_SET* set);
int32_t MatchPreconditionInstances(CONCEPT* cls, RELATION* precondition, RELATION* context,
                                   DYN_ARRAY<RELATION*>* out);
RELATION* InstantiatePrecondition(CONCEPT* cls, RELATION* instanceRelation, RELATION* precondition,
                                  RELATION* quantified, RELATION* match);
CONCEPT* InstantiateActionFor(CONCEPT* cls, RELATION* context);
CONCEPT* GetEndMatching(CONCEPT* cls, const RELATION_DATA_t* pattern, const RELATION_DATA_t* values);
CONCEPT* FindEqualOf(CONCEPT* element);
