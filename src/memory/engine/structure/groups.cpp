// Ordered groups and group membership: appending with the follow chain and
// its tie to the membership, iteration, membership tests, the search of an
// element by membership, flattening of nested groups and the group link.
//
// Index of this file:
// [SECTION] Walk mark and helpers
// [SECTION] Append and iterate
// [SECTION] Membership
// [SECTION] Flattening and the current element
//
// Every walk along a chain is bounded: a chain whose follow relations loop
// back (a file may hold one) ends after kChainStepLimit steps instead of
// spinning under the memory lock.
#include "memory/engine/structure/groups.h"

#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Walk mark and helpers
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kChainStepLimit = 100000;
// Nested groups deeper than this are listed as they are.
constexpr int32_t kFlattenDepthLimit = 64;

// The defining relation of groupAction itself: never an element.
RELATION* GroupDefinition(CONCEPT* groupAction)
{
    return groupAction ? RELATION::GetInterface(groupAction) : nullptr;
}

bool Contains(const DYN_ARRAY<CONCEPT*>& list, const CONCEPT* node)
{
    for (const CONCEPT* c : list)
        if (c == node)
            return true;
    return false;
}

} // namespace

int32_t GROUP_WALK_MARK::Mark(CONCEPT* node)
{
    if (!node || Contains(marked, node))
        return 0;
    *marked.Push() = node;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Append and iterate
//-------------------------------------------------------------------------

namespace {

// The last element of the group's chain of the class: its first element of
// the class, then successors of the class to the end.
CONCEPT* LastOfClass(CONCEPT* group, CONCEPT* cls)
{
    RELATION_PAIR first;
    NextGroupElement(group, &first, cls, nullptr, 0);
    CONCEPT* last = first.element;
    for (int32_t step = 0; last && step < kChainStepLimit; ++step) {
        COMPLETE_RELATION* entry = FindFollowRelation(last, cls, kFollowSuccessor, nullptr, nullptr, nullptr);
        CONCEPT* next = EntryEnd(entry, 0);
        if (!next || next == first.element)
            break;
        last = next;
    }
    return last;
}

} // namespace

RELATION* AddGroupElement(CONCEPT* group, CONCEPT* element, CONCEPT* cls, CONCEPT* previous, int32_t flags)
{
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* follow = Handle(group, AX_followAction);
    CONCEPT* situation = Handle(group, AX_situationAction);
    if (!groupAction || !element)
        return nullptr;
    if (!previous && cls)
        previous = LastOfClass(group, cls);
    RELATION* membership =
        CONCEPT::CreateRelation(group, groupAction, element, nullptr, 1.0f, flags | kGroupRelationFlag);
    if (!membership || !previous || previous == element || !follow)
        return membership;
    RELATION* order = CONCEPT::CreateRelation(element, follow, previous, nullptr, 1.0f, kGroupRelationFlag);
    if (order && situation) {
        CONCEPT* membershipConcept = GetOrCreateRelationConcept(membership, nullptr);
        CONCEPT* orderConcept = GetOrCreateRelationConcept(order, nullptr);
        if (membershipConcept && orderConcept)
            CONCEPT::CreateRelation(membershipConcept, situation, orderConcept, nullptr, 1.0f, 0);
    }
    return membership;
}

namespace {

RELATION_PAIR* NextElementWith(CONCEPT* group, RELATION_PAIR* out, CONCEPT* cls, RITER* it, bool nested)
{
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* target = Handle(group, AX_Target);
    if (!groupAction || !target)
        return out;
    if (it->NotStarted() && it->walkMask == RITER_FILTERS[0]) {
        it->walkMask = RITER_FILTERS[2];
        it->exclusionMask = RITER_FILTERS[1];
    }
    RELATION* definition = GroupDefinition(groupAction);
    RELATION_DATA_t pattern(group, groupAction, target, nullptr, 1.0f, 0);
    for (;;) {
        RELATION_PAIR found;
        CONCEPT::SearchRelations(group, &found, &pattern, it, 0);
        COMPLETE_RELATION* entry = found.entry;
        if (!entry->relation)
            return out;
        // The definition of groupAction is never an element, however it is
        // reached (also through an iterator of our own).
        if (definition && entry->relation == definition)
            continue;
        const RELATION_DATA_t* view = it->GetCurrentView();
        CONCEPT* element = CONCEPT::Cast(view ? view->T : entry->relation->data.T);
        // Nested: the element is queued once, whatever its class, so that the
        // walk goes on into the members of a group that is an element (a
        // group holding itself, or holding its holder, is not queued again).
        // The state's link is groupAction, so that the memberships of the
        // inner group under their own faces stand as the group's own.
        if (nested && element)
            it->QueueThrough(entry, element, groupAction, view ? view->fTruth : entry->relation->data.fTruth,
                             entry->EndIndex(), kStateNested);
        if (element && (!cls || CONCEPT::IsA(element, cls))) {
            *out = {entry, element};
            return out;
        }
    }
}

} // namespace

RELATION_PAIR* NextGroupElement(CONCEPT* group, RELATION_PAIR* out, CONCEPT* cls, RITER* iterator, int nested)
{
    if (!NullPair(out) || !group)
        return out;
    // The nested walk needs the caller's iterator: it goes on from one call
    // to the next through the iterator's history.
    if (iterator)
        return NextElementWith(group, out, cls, iterator, nested != 0);
    RITER local(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    return NextElementWith(group, out, cls, &local, false);
}

RELATION_PAIR* NextGroupElementPair(CONCEPT* group, RELATION_PAIR* out, CONCEPT* cls, RITER* iterator, int nested)
{
    return NextGroupElement(group, out, cls, iterator, nested);
}

//-------------------------------------------------------------------------
// [SECTION] Membership
//-------------------------------------------------------------------------

int32_t IsGroupMember(CONCEPT* element, CONCEPT* group, int32_t wanted, int exact)
{
    if (!group)
        return 1;
    if (!element || ((element->conceptFlags ^ group->conceptFlags) & kConceptAction))
        return 0;
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    if (!groupAction)
        return 0;
    RELATION_DATA_t pattern(group, groupAction, element, nullptr, 1.0f, 0);
    RELATION_PAIR found;
    CONCEPT::SearchRelations(group, &found, &pattern, nullptr, exact ? 1u : 0u);
    const int32_t member = found.entry->relation ? 1 : 0;
    return member == (wanted ? 1 : 0) ? 1 : 0;
}

int32_t IsGroupedWith(CONCEPT* node, CONCEPT* element)
{
    CONCEPT* groupAction = Handle(node, AX_groupAction);
    if (!groupAction || !element)
        return 0;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(node, &found, element, 0x161, &it);
        if (!found.entry->relation)
            return 0;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* link = CONCEPT::Cast(view ? view->L : found.entry->relation->data.L);
        if (link && CONCEPT::IsA(link, groupAction))
            return 1;
    }
}

namespace {

// The link of the one record of the group's own that holds the element,
// read from the group's side: a group has a few records where a word of the
// base memory has thousands, each sentence read adding more. The element's
// search meets its own records first, so one such record is what it would
// answer; null when the group has none or several (the search decides).
CONCEPT* SoleOwnMembershipLink(CONCEPT* group, CONCEPT* element, const RELATION_DATA_t& pattern)
{
    if (group->RelationEndCount() >= element->RelationEndCount())
        return nullptr;
    CONCEPT* link = nullptr;
    RITER it(group, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR found;
        CONCEPT::SearchRelations(group, &found, &pattern, &it, 0);
        const RELATION* relation = found.entry->relation;
        if (!relation)
            return link;
        if (relation->data.S != group || relation->data.T != element)
            continue;
        if (link || it.GetCurrentView())
            return nullptr;
        link = CONCEPT::Cast(relation->data.L);
        if (!link)
            return nullptr;
    }
}

} // namespace

CONCEPT* GetGroupLink(CONCEPT* element, CONCEPT* group)
{
    CONCEPT* groupAction = Handle(element, AX_groupAction);
    if (!groupAction || !group)
        return nullptr;
    RELATION_DATA_t pattern(group, groupAction, element, nullptr, 1.0f, 0);
    if (CONCEPT* link = SoleOwnMembershipLink(group, element, pattern))
        return link;
    return SearchGroupLink(element, group);
}

CONCEPT* SearchGroupLink(CONCEPT* element, CONCEPT* group)
{
    CONCEPT* groupAction = Handle(element, AX_groupAction);
    if (!groupAction || !group)
        return nullptr;
    RELATION_DATA_t pattern(group, groupAction, element, nullptr, 1.0f, 0);
    RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR found;
    CONCEPT::SearchRelations(element, &found, &pattern, &it, 0);
    if (!found.entry->relation)
        return nullptr;
    const RELATION_DATA_t* view = it.GetCurrentView();
    return CONCEPT::Cast(view ? view->L : found.entry->relation->data.L);
}

CONCEPT* GetGroupLinkOf(CONCEPT* group, CONCEPT* element)
{
    return GetGroupLink(element, group);
}

RELATION_PAIR* FindGroupElement(CONCEPT* group, RELATION_PAIR* out, CONCEPT* element, int32_t wanted,
                                uint32_t flags)
{
    if (!NullPair(out) || !group)
        return out;
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* actor = Handle(group, AX_Actor);
    if (!groupAction)
        return out;
    RELATION* definition = GroupDefinition(groupAction);
    const int exact = element == group;
    RITER it(group, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(group, &found, groupAction, flags | 0x1B0, &it);
        COMPLETE_RELATION* entry = found.entry;
        if (!entry->relation)
            return out;
        if (definition && (entry->relation == definition || definition->data.S == group))
            continue;
        // A membership inherited through an ordinary ancestor is the
        // ancestor's element, not this group's.
        if (it.IsInherited() && !(ConceptFlagsOf(it.state.element) & 0x100))
            continue;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* accepted = CONCEPT::Cast(view ? view->T : entry->relation->data.T);
        if (!accepted || !IsGroupMember(accepted, element, wanted, exact))
            continue;
        CONCEPT* earliest = accepted;
        CONCEPT* link = CONCEPT::Cast(view ? view->L : entry->relation->data.L);
        for (int32_t step = 0; actor && step < kChainStepLimit; ++step) {
            COMPLETE_RELATION* back = FindFollowRelation(earliest, actor, kFollowPredecessor, group, nullptr, link);
            CONCEPT* previous = EntryEnd(back, 2);
            if (!previous || previous == accepted || !IsGroupMember(previous, element, wanted, exact))
                break;
            earliest = previous;
            link = nullptr; // later steps look up the new element's own membership link
        }
        *out = {entry, earliest};
        return out;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Flattening and the current element
//-------------------------------------------------------------------------

namespace {

// The walk stands on a record of the group's own holding the element.
bool HeldByGroup(const RELATION_PAIR& found, const RELATION_DATA_t* view, CONCEPT* group)
{
    const RELATION* relation = found.entry ? found.entry->relation : nullptr;
    if (!relation || relation->data.S != group || relation->data.T != found.element)
        return false;
    return !view || (view->S == group && view->T == found.element);
}

void Flatten(CONCEPT* group, CONCEPT* cls, DYN_ARRAY<CONCEPT*>* out, GROUP_WALK_MARK* mark, int32_t depth)
{
    // Without a caller's mark, the chain starts walked are still marked here:
    // every element of a chain leads to the same first element, and the
    // chain must be listed once, not once per element.
    GROUP_WALK_MARK localStarts;
    GROUP_WALK_MARK* starts = mark ? mark : &localStarts;
    bool linked = false;
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR found;
        // The walk goes into no inner group, and an element it meets through
        // anything but a membership of this group's own (an ancestor's) starts
        // no chain here: an inner group's members are listed by its own
        // flattening below. Walking into them, and asking each one's link in
        // this group, read every record of their words (of a word class,
        // thousands) for memberships they do not have.
        NextGroupElement(group, &found, cls, &it, 0);
        CONCEPT* element = found.element;
        if (!element)
            break;
        if (!HeldByGroup(found, it.GetCurrentView(), group))
            continue;
        CONCEPT* link = GetGroupLink(element, group);
        if (!link)
            continue;
        linked = true;
        CONCEPT* first = element;
        for (int32_t step = 0; step < kChainStepLimit; ++step) {
            CONCEPT* previous =
                EntryEnd(FindFollowRelation(first, cls, kFollowPredecessor, group, nullptr, link), 2);
            if (!previous || previous == element)
                break;
            first = previous;
            link = GetGroupLink(first, group);
            if (!link)
                break;
        }
        if (!starts->Mark(first))
            continue;
        CONCEPT* current = first;
        for (int32_t step = 0; current && step < kChainStepLimit; ++step) {
            if (mark && depth < kFlattenDepthLimit)
                Flatten(current, cls, out, mark, depth + 1);
            else
                *out->Push() = current;
            CONCEPT* next = EntryEnd(FindFollowRelation(current, cls, kFollowSuccessor, group, nullptr, nullptr), 0);
            if (next == first)
                break;
            current = next;
        }
    }
    if (!linked)
        *out->Push() = group;
}

} // namespace

void FlattenGroup(CONCEPT* group, CONCEPT* cls, DYN_ARRAY<CONCEPT*>* out, GROUP_WALK_MARK* mark)
{
    if (!group || !out)
        return;
    Flatten(group, cls, out, mark, 0);
}

CONCEPT* GetCurrentGroupElement(CONCEPT* group, CONCEPT** out)
{
    if (out)
        *out = nullptr;
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* actor = Handle(group, AX_Actor);
    if (!groupAction)
        return nullptr;
    COMPLETE_RELATION* latest = CONCEPT::FindLatestRelationByLink(group, groupAction, 0x10);
    CONCEPT* current = EntryEnd(latest, 2);
    if (out)
        *out = current;
    // An element that matches nothing of what it inherits is where the
    // group stands: its successor is not current yet.
    if (current && actor && CONCEPT::RelationMatchScore(current, nullptr) != 0.0f) {
        CONCEPT* next = EntryEnd(FindFollowRelation(current, actor, 10, group, nullptr, nullptr), 0);
        if (next)
            return next;
    }
    CONCEPT* subjectRole = CONCEPT::GetSubElement(groupAction, 0, 0);
    if (subjectRole && CONCEPT::IsA(group, subjectRole)) {
        RELATION_PAIR found;
        return FindGroupElement(group, &found, group, 0, 0)->element;
    }
    return nullptr;
}
