// Relation instantiation from patterns and roles: given a concrete relation
// (the pattern) and four role elements (indexed like relation ends: 0
// subject, 1 link, 2 target, 3 fourth), find the stored relation the roles
// designate in that pattern, or prepare a record to create. The members are
// declared with RELATION_DATA_t and RELATION (relation.h); this header holds
// the element path and the constants of the operations.
//
// Index of this file:
// [SECTION] Element path
// [SECTION] Search flags and instantiation kinds
// [SECTION] Operations (declared in relation.h)
//
// Everything runs under the memory lock held by the caller, reports no error
// (a missing element gives null) and keeps its temporary lists on the
// thread's frame allocator.
#pragma once

#include "memory/model/relation.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Element path
//-------------------------------------------------------------------------

// Where an element sits inside nested relations: the end index in the
// innermost relation first, the index in the outermost last. 255 closes a
// path that found nothing. FollowPath reads from the last index to the first.
struct ELEMENT_PATH_t {
    static constexpr int32_t kCapacity = 6;
    static constexpr uint8_t kNotFound = 255;

    uint8_t count = 0;
    uint8_t index[kCapacity] = {};
    uint8_t cursor = 0;

    // False when the path is full: nesting deeper than six relations is not
    // described by a path.
    bool Append(uint8_t i);
};

//-------------------------------------------------------------------------
// [SECTION] Search flags and instantiation kinds
//-------------------------------------------------------------------------

// Search flag: look for a stored relation (MatchCandidates step 4).
constexpr uint32_t kMatchStored = 0x2;
// Search flag: the stored search accepts any truth (also implied by kMatchStored).
constexpr uint32_t kMatchAnyTruth = 0x4;

// Instantiation kinds: bits 0x2 and 0x4 make new instances of class roles;
// kind 14 also marks them unknown to the memory's owner, kind 22 makes them
// children of "whWord" (an open question end).
constexpr int32_t kInstantiateNew = 0x2;
constexpr int32_t kInstantiateNewAlt = 0x4;
constexpr int32_t kInstantiateUnknown = 14;
constexpr int32_t kInstantiateQuestion = 22;

// The role search's usual similarity threshold.
constexpr float kRoleThreshold = 0.9f;

// Its absolute value; the lowest integer, which has none, gives the highest.
int32_t IntAbs(int32_t value);

//-------------------------------------------------------------------------
// [SECTION] Operations (declared in relation.h)
//-------------------------------------------------------------------------
//
// RELATION_DATA_t::FindMatching(output, pattern, roles, flags, model, kind,
//   threshold): clears the output, runs MatchCandidates; the stored relation
//   found, else null with the output prepared by PrepareCreate.
// RELATION_DATA_t::FindMatchingAmong(output, candidates, roles, flags, kind,
//   threshold): each candidate element's relation record tried in order.
// RELATION_DATA_t::MatchCandidates: fills the empty output ends from the
//   pattern through the model's element paths or the role search; with
//   kMatchStored, the stored relation closest in age to the pattern.
// RELATION_DATA_t::PrepareCreate(output, roles, kind): the empty ends take
//   the roles, class roles as new instances when the kind asks for them.
// RELATION_DATA_t::FindOrCreateFrom(A, B): the relation of B's ends as roles
//   in A's record, created (kind 14, threshold 0.9).
// RELATION_DATA_t::AdaptEndsToRoles(roles, source): an end that is not a
//   kind of its role becomes the source's end when that is, else the role.
// RELATION_DATA_t::GetRoleElement(roles, i): role i, else sub-element i of
//   the record's link (never created).
// RELATION_DATA_t::FindRoleFiller(model, role, threshold, trySimilar).
// RELATION_DATA_t::ContainsElement(element, path, nested): the element is an
//   end of the record or of a relation whose face is an end (links are never
//   descended into; at most ELEMENT_PATH_t::kCapacity relations deep).
// RELATION_DATA_t::FollowPath(path): the element at the path, or null.
// RELATION_DATA_t::GetModelRelation: the relation that defines the link.
// RELATION_DATA_t::GetAge: stamp counter minus the holder's version stamp.
// RELATION_DATA_t::InstantiateByScore(scorer).
// RELATION::GetElementPath, RELATION::LinkParentHasPrecondFor.
