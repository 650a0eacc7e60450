// Relation semantic queries: the questions the behaviours, the repair passes,
// the recogniser and the dialog ask about relations: when a relation
// happened, which action precedes it, whether a record is well formed,
// whether two records agree, how a question is generalised and whether a
// later relation answers it. The members are declared with RELATION_DATA_t
// and RELATION (relation.h); RELATION::GetActionModel lives with the relation
// life cycle (memory/model/relation_life.cpp).
//
// Index of this file:
// [SECTION] Concept flags read here
// [SECTION] Operations (declared in relation.h)
//
// Everything runs under the memory lock held by the caller and reports no
// error: missing elements give null, 0 or false.
#pragma once

#include "memory/model/relation.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Concept flags read here
//-------------------------------------------------------------------------

// The open (question) end of a relation.
constexpr uint32_t kConceptOpenEnd = 0x1;
// The flag CheckEndsFlag4 looks for.
constexpr uint32_t kConceptFlag4 = 0x4;
// A link whose relations have exactly three ends.
constexpr uint32_t kLinkThreeEnds = 0x1000;
// A place (3D position) link: its T is a place.
constexpr uint32_t kLinkPlace = 0x4000;
// A class passed through when looking for an end's effective class.
constexpr uint32_t kConceptSkippedClass = 0x20000;

// Walks up parents and nested relation faces stop after this many steps:
// deeper or cyclic data gives the failure answer.
constexpr int32_t kMaxSemanticDepth = 256;

//-------------------------------------------------------------------------
// [SECTION] Operations (declared in relation.h)
//-------------------------------------------------------------------------
//
// RELATION::GetTimeConcept(element): the time of the element's concept, made
//   from the element's creation time when it has none and is of instance
//   level 0 (the member form without argument never makes one).
// RELATION::FindPrecedingAction(relation, iterator): the action relation
//   that the relation's link follows, through the iterator (own when null).
// RELATION_DATA_t::FindAtTime(time, element): the first relation of S that
//   matches the record and is at the time, unless the element is at it.
// RELATION_DATA_t::IsMalformed(memory): the eight well-formedness rules.
// RELATION_DATA_t::GetEffectiveClass(i): the class end i is compared by;
//   null when the walk meets a cycle.
// RELATION_DATA_t::IsCompatibleWith(other): the end-by-end agreement of
//   AreRecordsCompatible (sub_elements.h).
// RELATION_DATA_t::Generalise(out): the question record with its open end
//   widened; the open end's index, -1 for none or a record with a truth.
// RELATION::AnswerWith(question, answer, out, generalised, open index).
// RELATION::TakeTruthFrom(relation, record).
// RELATION_DATA_t::CheckEndsFlag4: L, or both S and T, carry flag 0x4
//   (through nested relation faces).
// RELATION::ScaleInstanceLevel(entry, factor), GetLinkResult, IsLinkOver,
//   FindLinkUtteranceMeaning, GetLinkDesireTruth, NoElement, ConstantFlags10000.
