// Well-known accessors and relation value queries: the one-line creators and
// finders of the order, situation, context, result, desire and place links,
// the follow query that walks ordered chains (FindFollowRelation), the
// predecessor and successor of an element, and the memory-level accessors of
// a few well-known concepts (declared with MEMORY, CONCEPT and RELATION).
//
// Order: <A, followAction, B> means that A comes after B. A chain of such
// relations may run through several groups; given a group, the follow query
// keeps to the chain of that group (groups.h).
//
// Everything runs under the memory lock held by the caller and reports no
// error: a missing relation gives null, 0 or the null pair (whose entry is
// the shared end entry).
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct RITER;

// {entry, element} as the relation searches answer it.
using RELATION_PAIR = CONCEPT::SEARCH_RESULT;

// Sets out (when given) to the pair that stands for "none": the null entry
// and no element; answers out.
RELATION_PAIR* NullPair(RELATION_PAIR* out);

// Follow query flags: a successor query (what comes after the element), a
// predecessor query (what the element comes after).
constexpr uint32_t kFollowSuccessor = 0x8;
constexpr uint32_t kFollowPredecessor = 0x10;

// The concept at slot i (0 S, 1 L, 2 T, 3 P) of the relation an entry names;
// null for the null entry.
CONCEPT* EntryEnd(COMPLETE_RELATION* entry, int32_t slot);

// An instance: instance level 0 and no child.
bool IsInstanceConcept(CONCEPT* node);

// <a, followAction, b> (a after b) and <element, situationAction, situation>
// with the caller's truth and creation flags.
RELATION* AddFollower(CONCEPT* a, CONCEPT* b, float truth, int32_t flags);
RELATION* AddSituation(CONCEPT* element, CONCEPT* situation, float truth, int32_t flags);

// The next <node, situationAction, X> with X an "Action"; the pair's element is X.
RELATION_PAIR* NextSituationAction(CONCEPT* node, RELATION_PAIR* out, RITER* iterator, uint32_t flags);
// The next <X, timePosAction, time> with X an "Action"; the pair's element is X.
RELATION_PAIR* NextActionAtTime(CONCEPT* time, RELATION_PAIR* out, RITER* iterator, uint32_t flags);
// Truth of <b, wantAction, a> whatever its sign; 0 when absent.
float GetDesireTruth(CONCEPT* a, CONCEPT* b);
// One search of <node, link, target, fourth> (truth 1.0), as SearchRelations answers it.
RELATION_PAIR* SearchRelationPattern(CONCEPT* node, RELATION_PAIR* out, CONCEPT* link, CONCEPT* target,
                                     CONCEPT* fourth, RITER* iterator, uint32_t flags);

// The follow query: the entry of <K, followAction, element> with
// kFollowSuccessor (take slot 0), else of <element, followAction, K> (take
// slot 2); the null entry when the element fails the role check of
// followAction or nothing is found. With a group, only a neighbour of that
// group's chain is accepted; groupLink is the element's link in the group
// (looked up when null).
COMPLETE_RELATION* FindFollowRelation(CONCEPT* element, CONCEPT* cls, uint32_t flags, CONCEPT* group,
                                      RITER* iterator, CONCEPT* groupLink);
// The predecessor (successor) of the class; when there is none and the
// element is an instance, a new concept of the class linked in. Null for a
// class without one.
CONCEPT* GetOrCreatePredecessor(CONCEPT* element, CONCEPT* cls);
CONCEPT* GetOrCreateSuccessor(CONCEPT* element, CONCEPT* cls);

// The T end of the concept's time relation <concept, timePosAction, T,
// fourth> (any fourth end when none is given); null when none.
CONCEPT* QueryTimeTarget(CONCEPT* node, CONCEPT* fourth);

// The end of the record that best stands for the element above the threshold; null when none.
INTERFACEABLE* FindSimilarEnd(const RELATION_DATA_t* record, INTERFACEABLE* element, float threshold);

// The link concept of utterances <speaker, sayAction, listener, sentence>.
CONCEPT* GetUtteranceRelationType(MEMORY* memory);
// Role 2 (target) of geoPosAction: the class of places.
CONCEPT* GetGeoPositionTarget(MEMORY* memory);
// The model of the link of the first relation of the concept that holds senseAction; null when none.
CONCEPT* GetSenseLink(CONCEPT* node);

// CreateResultRelation (result_relation.cpp): a new relation (creation flags
// 1, the given truth) from R's record with V's ends as roles and A's record as
// model, class roles made new instances; with addResult its concept becomes
// a result of R's concept. Null when nothing could be made.
RELATION* CreateResultRelation(RELATION* r, RELATION* v, RELATION* a, float truth, int addResult);
