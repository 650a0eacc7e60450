// Relation questions and chain searches: which subject, link, target or
// fourth end completes a pattern <S, L, T, P> (answered exactly or by the
// closest similar relation), whether <S, L, T> holds (followed through chains
// of relations), the planning helpers that place an action in its situation
// after its predecessor and find the action that realises a relation, and the
// numeric value of a concept.
//
// Index of this file:
// [SECTION] Questions (relation_questions.cpp)
// [SECTION] Chain searches (chain_search.cpp)
// [SECTION] Planned actions (planned_action.cpp)
// [SECTION] Numeric value (numeric_value.cpp)
//
// Ends are numbered 0 subject, 1 link, 2 target, 3 fourth. Everything runs
// under the memory lock held by the caller; failures are null or 0 answers.
#pragma once

#include "memory/model/relation.h"

#include <cstdint>

struct CONCEPT;
struct RITER;

//-------------------------------------------------------------------------
// [SECTION] Questions
//-------------------------------------------------------------------------

// The relation that answers a question with one open end, or null. The asked
// end (S, L, T or P) defaults to the memory's "whWord" when null; exact
// chooses the exact mode, else the closest similar relation is taken.
RELATION* QuerySubject(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact);
RELATION* QueryLink(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact);
RELATION* QueryTarget(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact);
RELATION* QueryFourth(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int exact);

// Builds the pattern <S, L, T, P, truth> and verifies it.
RELATION* QueryRelation(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, float truth, int32_t openEnd, int exact);
// Truth 0: HoldsQuery; an open end (not -1): AnswerOpenEnd; otherwise the
// role check (the relation made with S and T exchanged when they stand in
// each other's roles of L's definition).
RELATION* VerifyRelation(const RELATION_DATA_t* pattern, int32_t openEnd, int exact);
RELATION* AnswerOpenEnd(const RELATION_DATA_t* pattern, int32_t openEnd, int exact);
RELATION* HoldsQuery(const RELATION_DATA_t* pattern, int32_t openEnd);

// Where the candidates of the similarity mode qualify and where its best
// comparison is answered.
constexpr float kOpenEndCandidateScore = 0.75f;
constexpr float kOpenEndAnswerScore = 0.8f;

//-------------------------------------------------------------------------
// [SECTION] Chain searches
//-------------------------------------------------------------------------

// Whether <S, L, T> holds, through S's relations, L's action model, chains of
// relations and tools; when nothing shows it, S (or its strongest parent) and
// the subject of L's definition go to the parent-only merge, and null is answered.
RELATION* VerifyByChains(const RELATION_DATA_t* pattern);
RELATION* SearchByActionModel(const RELATION_DATA_t* pattern);
// A relation <X, ?, to> whose subject `from` is a kind of, X being reached
// from `to` against the direction of relations; starts a new search (a new
// visit stamp). Null when none, and when the chain runs deeper than
// kMaxChainDepth relations.
RELATION* SearchRelationChain(CONCEPT* from, CONCEPT* to);
RELATION* SearchThroughTool(const RELATION_DATA_t* pattern, CONCEPT* tool);

// Chains are followed this deep at most: a longer one is a failure, never a
// stack overflow.
constexpr int32_t kMaxChainDepth = 128;

//-------------------------------------------------------------------------
// [SECTION] Planned actions
//-------------------------------------------------------------------------

// An action to plan: the action relation's record, then what places it.
struct PLANNED_ACTION_t {
    RELATION_DATA_t data;
    CONCEPT* predecessor = nullptr; // the action concept it follows, or null
    CONCEPT* situation = nullptr;   // the situation it belongs to, or null
    RELATION* source = nullptr;     // the relation the record was filled from
    CONCEPT* group = nullptr;       // the group the action finder went through
    CONCEPT* time = nullptr;        // the time concept the record was filled for
};

// What CreatePlannedAction made: the action relation, its situation relation
// and its follower relation (null when it follows nothing).
struct PLANNED_RELATIONS {
    RELATION* relation = nullptr;
    RELATION* situation = nullptr;
    RELATION* follower = nullptr;
};

// The relation of the record (an existing matching one, else a new one), its
// concept placed in the record's situation and after its predecessor.
RELATION* CreatePlannedAction(const PLANNED_ACTION_t* record, PLANNED_RELATIONS* out);
void FillActionRecord(PLANNED_ACTION_t* record, RELATION* relation, CONCEPT* time);
// The step of a plan that comes next for an action model. The record holds,
// on entry, the action relation taken on (FillActionRecord); on success it
// holds the step bound with that relation's ends, the instance of the
// macro-action that holds the step (null when the action taken on is in
// none) and the action taken on as the step's predecessor. The step is the
// action that follows the model in the situation of a macro-action that
// holds it, else the one that follows that macro-action in its own
// container, walking upwards. False when the plan holds no next step (a
// model in no situation, the last step of a whole plan).
bool FindPlannedStep(RELATION* model, PLANNED_ACTION_t* record);
// The next step of a plan being realised by the actor, after done, the
// concept of the step realised last (first the concept of the relation
// <actor, macro-action, target> that starts the realisation). A realised
// step is the concept of a relation whose link is the plan step it
// realises (or the concept itself, made under that step, once it took the
// link's place); each is held in the situation of the realised step that
// contains it. The next step is, in this order: the first pending step of
// done's own plan step, else of its container, going up. A step is pending
// while its container's realisation lacks it and ready once the steps it
// follows within that situation are realised; steps that only stand
// beside the plan never are. On 1 the record holds <actor, step, target,
// fourth end> with the container's truth, that container as situation and
// the step realised last at that level as predecessor (none for a first
// sub-step). A done step in no container and without sub-steps is taken on
// as FindPlannedStep does. 0 when the plan holds no further step.
int32_t PlanNextStep(CONCEPT* actor, CONCEPT* done, PLANNED_ACTION_t* record);
// 1 when an action realising the relation's link (or, going on, the link of a
// following action at the relation's time) was found and the record filled.
int32_t FindActionChain(RELATION* relation, PLANNED_ACTION_t* record);
int32_t FindNextAction(CONCEPT* node, CONCEPT* link, PLANNED_ACTION_t* record);

// At most this many actions at one time are tried by the action chain.
constexpr int32_t kMaxActionChainSteps = 1000;

//-------------------------------------------------------------------------
// [SECTION] Numeric value
//-------------------------------------------------------------------------

// The answer of GetNumericValue for an element without value (the filler
// pattern 0xCDCDCDCD read as an integer, in single precision).
constexpr float kNoNumericValue = -842150464.0f;

// The value of the element's IFLOAT, else of the IFLOAT of its first parent
// that has one; kNoNumericValue when none has.
float GetNumericValue(INTERFACEABLE* element);
