// Ordered groups and group membership: a group is a concept whose elements
// are linked to it by <group, groupAction, element>; their order is a follow
// chain between them, each follow relation tied to the membership of the
// element that comes after (<membership's concept, situationAction, follow
// relation's concept>), so that an element may stand in the chains of several
// groups. Appending, iterating, finding by membership, flattening nested
// groups and the link by which an element belongs to a group.
//
// Everything runs under the memory lock held by the caller and reports no
// error: an empty group gives the null pair, null, or (FlattenGroup) the
// group itself.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/structure/accessors.h"

#include <cstdint>

// Creation flag bit of the relations a group adds.
constexpr int32_t kGroupRelationFlag = 4;

// The first elements of chains a flattening has already walked.
struct GROUP_WALK_MARK {
    DYN_ARRAY<CONCEPT*> marked;

    // 1 when the concept was not marked yet (it is now), else 0.
    int32_t Mark(CONCEPT* node);
};

// Appends the element to the group after previous (or, with a class and no
// previous, after the last element of the group's chain of that class);
// answers the membership relation.
RELATION* AddGroupElement(CONCEPT* group, CONCEPT* element, CONCEPT* cls, CONCEPT* previous, int32_t flags);

// The next element of the group that is a kind of the class (any with null),
// as {membership entry, element}; the null pair at the end. With nested and
// the caller's iterator, each element found is queued in the iterator's
// history once, so that the members of groups held as elements follow the
// group's own (breadth first); without an iterator, nested has no effect.
RELATION_PAIR* NextGroupElement(CONCEPT* group, RELATION_PAIR* out, CONCEPT* cls, RITER* iterator, int nested);
RELATION_PAIR* NextGroupElementPair(CONCEPT* group, RELATION_PAIR* out, CONCEPT* cls, RITER* iterator, int nested);

// The first element X of the group for which IsGroupMember(X, element,
// wanted) holds, moved back along the group's chain while the test holds;
// {X's membership entry, the earliest element reached}.
RELATION_PAIR* FindGroupElement(CONCEPT* group, RELATION_PAIR* out, CONCEPT* element, int32_t wanted,
                                uint32_t flags);

// 1 when "element is a member of group" equals wanted (a null group: 1); an
// action element and a group without the action bit never match, nor the reverse.
int32_t IsGroupMember(CONCEPT* element, CONCEPT* group, int32_t wanted, int exact);

// 1 when a relation of node holding element at its target has a link that is a kind of groupAction.
int32_t IsGroupedWith(CONCEPT* node, CONCEPT* element);

// Appends the leaves of the group (its elements of the class, in chain order,
// nested groups flattened with a mark); a group without element appends itself.
void FlattenGroup(CONCEPT* group, CONCEPT* cls, DYN_ARRAY<CONCEPT*>* out, GROUP_WALK_MARK* mark);

// The element after the group's latest one, or the group's first element
// (see groups.cpp); the latest element is written to out when given.
CONCEPT* GetCurrentGroupElement(CONCEPT* group, CONCEPT** out);

// The link of <group, groupAction (or a kind of it), element>; null when the
// element is not in the group.
CONCEPT* GetGroupLink(CONCEPT* element, CONCEPT* group);
// The same answer by the plain search from the element's side, through
// every record of the element: what the group's own records must agree with.
CONCEPT* SearchGroupLink(CONCEPT* element, CONCEPT* group);
CONCEPT* GetGroupLinkOf(CONCEPT* group, CONCEPT* element);
