// Concept sub-elements and structure: which relation defines a concept and
// which concept fills its role i (0 subject, 1 link, 2 target, 3 fourth end,
// 4 tool, 5 result, 6 place), roles 3-6 made on demand; the role-slot record
// and slot table of an action, the small structural finders beside them and
// the collection of linked children (declared with CONCEPT, defined in
// sub_elements.cpp).
//
// Roles are inherited: a concept without relation face answers the roles of
// the definition it borrows (its first action parent's, else "Action"'s).
// Roles 4-6 live in relations of the memory:
//   4 tool     <subject, useAction, X>, the subject being role 0 of the concept
//   5 result   <X, resultAction, concept>
//   6 place    <concept, geoPosAction, X>
//
// Everything runs under the memory lock held by the caller, reports no error
// (a missing element gives null) and caches nothing.
#pragma once

#include "memory/model/concept.h"

#include <cstdint>

// Seven references in role order S, L, T, P, tool, result, place.
struct ROLE_SLOTS_t {
    CONCEPT* slot[7] = {};
};

// Seven words, one per role: (group << 16) | role index. Roles filled by the
// same concept share a group; an empty role holds kNoSlotGroup.
constexpr uint32_t kNoSlotGroup = 0xFFFFFFFFu;
struct SLOT_GROUPS_t {
    uint32_t word[7] = {kNoSlotGroup, kNoSlotGroup, kNoSlotGroup, kNoSlotGroup,
                        kNoSlotGroup, kNoSlotGroup, kNoSlotGroup};

    uint32_t Group(int32_t i) const { return word[i] >> 16; }
    bool HasGroup(int32_t i) const { return Group(i) != 0xFFFF; }
};

// What CONCEPT::CollectLinkedChildren appends: a concept and its linked action.
struct LINKED_CHILD_t {
    CONCEPT* child;
    CONCEPT* action;
};

// Whether record b agrees with record a end by end (a's end count; a fourth
// end missing in b is skipped): with an inheritance link a's end must be a
// kind of b's; otherwise the ends' effective classes must match (below).
bool AreRecordsCompatible(const RELATION_DATA_t* a, const RELATION_DATA_t* b);

// Where the query concept stands in the relation that holds a role.
constexpr uint32_t kRoleQueryAtSubject = 16;
constexpr uint32_t kRoleQueryAtTarget = 8;

// The shared engine of roles 4-6: the far end of the query's first relation
// whose link is a kind of link (the T end with the query at the subject, the
// S end with it at the target); with create and none found, a new role
// concept of the owner (MEMORY::CreateSubElementConcept) linked in with truth
// 1.0. Null otherwise.
CONCEPT* GetOrCreateRoleRelated(MEMORY* memory, CONCEPT* query, CONCEPT* owner, CONCEPT* link, uint32_t side,
                                int32_t index, int create);
