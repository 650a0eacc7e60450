// Well-known accessors and relation value queries: creators of the order,
// situation, context and result links, the situation and time finders, the
// follow query and the predecessor and successor built on it, the memory's
// well-known concepts and its default situation.
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Creators
// [SECTION] Finders
// [SECTION] Follow query
// [SECTION] Memory accessors
//
// Relies on the object model's searches (CONCEPT::SearchRelations,
// CONCEPT::FindRelation) and iterator (RITER); creates through
// CONCEPT::CreateRelation and MEMORY::CreateConcept.
#include "memory/engine/structure/accessors.h"

#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory/model/visit_list.h"

#include <cstdint>
#include <mutex>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// A pattern search whose pair element is the end at slot of the relation as
// the iterator sees it (the caller's iterator, else one of its own).
RELATION_PAIR* SearchEnd(CONCEPT* node, RELATION_PAIR* out, const RELATION_DATA_t& pattern, RITER* iterator,
                         uint32_t flags, int32_t slot)
{
    // Bit 0x1 of flags chooses the walk filter of the local iterator only; an iterator from the
    // caller keeps the filters it came with.
    RITER local(node, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    CONCEPT::SearchRelations(node, out, &pattern, it, flags);
    if (!out->entry->relation)
        return out;
    // The iterator's view can differ from the stored record, so the end is taken from the view and
    // from the record only when there is no view.
    const RELATION_DATA_t* view = it->GetCurrentView();
    out->element = CONCEPT::Cast(view ? view->End(slot) : out->entry->relation->data.End(slot));
    return out;
}

} // namespace

// Presets the answer to the shared end entry, whose relation is null, so callers may test
// out->entry->relation after an early return. The finders also use the null it returns for a null
// out as their guard.
RELATION_PAIR* NullPair(RELATION_PAIR* out)
{
    if (out)
        *out = {SharedEndEntry(), nullptr};
    return out;
}

// Reads the end through the entry rather than the bare record. Slot 0 is the subject and 2 the
// target; a null entry or the end entry gives null.
CONCEPT* EntryEnd(COMPLETE_RELATION* entry, int32_t slot)
{
    if (!entry || !entry->relation)
        return nullptr;
    RELATION_SLOT_CONCEPT pair;
    return GetRelationSlotConcept(&pair, entry, slot)->concept_;
}

// Both tests are needed: a concept at instance level 0 that has children does not count.
// GetOrCreateNeighbour creates neighbours only for concepts that pass.
bool IsInstanceConcept(CONCEPT* node)
{
    return node && INTERFACEABLE::GetInstanceLevel(node) == 0 && !CONCEPT::HasChild(node);
}

//-------------------------------------------------------------------------
// [SECTION] Creators
//-------------------------------------------------------------------------

RELATION* AddFollower(CONCEPT* a, CONCEPT* b, float truth, int32_t flags)
{
    // The relation is <a, followAction, b>, which reads "a follows b": a becomes the successor of
    // b, the same orientation FollowSearch looks for.
    CONCEPT* follow = Handle(a, AX_followAction);
    if (!follow || !b)
        return nullptr;
    return CONCEPT::CreateRelation(a, follow, b, nullptr, truth, flags);
}

RELATION* AddSituation(CONCEPT* element, CONCEPT* situation, float truth, int32_t flags)
{
    CONCEPT* link = Handle(element, AX_situationAction);
    if (!link || !situation)
        return nullptr;
    return CONCEPT::CreateRelation(element, link, situation, nullptr, truth, flags);
}

RELATION* CONCEPT::AddContextualExistence(CONCEPT* node, CONCEPT* context, CONCEPT* link)
{
    // A link given by the caller replaces contextualExistenceAction, which is fetched only when
    // link is null.
    CONCEPT* used = link ? link : Handle(node, AX_contextualExistenceAction);
    if (!used || !context)
        return nullptr;
    return CreateRelation(node, used, context, nullptr, 1.0f, 0);
}

// The result is expressed as inheritance, not as a link of its own: the element becomes a kind of
// the action's sub-element 5, and the relation returned is that parent relation.
RELATION* CONCEPT::AddResult(CONCEPT* action, CONCEPT* element, float truth)
{
    if (!element)
        return nullptr;
    CONCEPT* role = action ? GetSubElement(action, 5, 1) : nullptr;
    return role ? AddParent(element, role, truth, 0) : nullptr;
}

CONCEPT* CONCEPT::AddSensedResult(CONCEPT* node, RELATION* relation)
{
    if (!node || !relation)
        return nullptr;
    // Each step feeds the next: the relation's link, its sub-element 5, the sense link of that
    // role. The relation is turned into a concept only once a sense link is found, so a miss
    // before that returns null without it.
    CONCEPT* link = CONCEPT::Cast(relation->data.L);
    CONCEPT* role = link ? GetSubElement(link, 5, 1) : nullptr;
    CONCEPT* sense = role ? GetSenseLink(role) : nullptr;
    CONCEPT* target = sense ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (!target)
        return nullptr;
    // The new relation <node, sense, target> is answered as a concept too, so that it can itself
    // be an end of further relations.
    return GetOrCreateRelationConcept(CreateRelation(node, sense, target, nullptr, 1.0f, 0), nullptr);
}

//-------------------------------------------------------------------------
// [SECTION] Finders
//-------------------------------------------------------------------------

CONCEPT::SEARCH_RESULT* CONCEPT::FindSituationRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* situation)
{
    // The answer is preset before the arguments are checked, so a missing link or situation still
    // leaves a result that reads as "not found".
    if (!NullPair(result))
        return nullptr;
    CONCEPT* link = Handle(node, AX_situationAction);
    if (!link || !situation)
        return result;
    RELATION_DATA_t pattern(node, link, situation, nullptr, 1.0f, 0);
    return SearchRelations(node, result, &pattern, nullptr, 0);
}

// Takes one step of a walk: repeated calls with the same iterator give the following matches,
// while a null iterator starts afresh on each call. The pair's element is the target end, the
// situation action found.
RELATION_PAIR* NextSituationAction(CONCEPT* node, RELATION_PAIR* out, RITER* iterator, uint32_t flags)
{
    if (!NullPair(out))
        return nullptr;
    CONCEPT* link = Handle(node, AX_situationAction);
    CONCEPT* action = Handle(node, AX_Action);
    if (!link || !action)
        return out;
    RELATION_DATA_t pattern(node, link, action, nullptr, 1.0f, 0);
    return SearchEnd(node, out, pattern, iterator, flags, 2);
}

RELATION_PAIR* NextActionAtTime(CONCEPT* time, RELATION_PAIR* out, RITER* iterator, uint32_t flags)
{
    if (!NullPair(out))
        return nullptr;
    CONCEPT* link = Handle(time, AX_timePosAction);
    CONCEPT* action = Handle(time, AX_Action);
    if (!link || !action)
        return out;
    // The time is the target here, so the search runs over the time's relations with Action as the
    // subject asked for, and slot 0 gives the action found.
    RELATION_DATA_t pattern(action, link, time, nullptr, 1.0f, 0);
    return SearchEnd(time, out, pattern, iterator, flags, 0);
}

void CONCEPT::CollectSituations(CONCEPT* node, DYN_ARRAY<RELATION*>* out, uint32_t flags)
{
    if (!node || !out)
        return;
    // One iterator serves the whole loop, since its position is what moves each search past the
    // previous match; made inside the loop, it would find the first one again and again.
    RITER it(node, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR found;
        NextSituationAction(node, &found, &it, flags);
        // The end entry stops the walk. Relations are appended to out, and what it already held
        // stays.
        if (!found.entry->relation)
            return;
        *out->Push() = found.entry->relation;
    }
}

float GetDesireTruth(CONCEPT* a, CONCEPT* b)
{
    // The order of the arguments is the reverse of the pattern: b is the one who wants, a what is
    // wanted, as <b, wantAction, a>.
    CONCEPT* want = Handle(b, AX_wantAction);
    if (!want || !a)
        return 0.0f;
    // Truth -2.0: a desire or its refusal, whatever the sign.
    RELATION_DATA_t pattern(b, want, a, nullptr, kTruthUnset, 0);
    RITER it(b, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR found;
    CONCEPT::SearchRelations(b, &found, &pattern, &it, 0);
    if (!found.entry->relation)
        return 0.0f;
    // The truth comes from the view, so it is the one that holds as seen from b. A view with truth
    // -0.5 returns -0.5; 0.0 is also the answer when no relation is found.
    const RELATION_DATA_t* view = it.GetCurrentView();
    return view ? view->fTruth : found.entry->relation->data.fTruth;
}

RELATION_PAIR* SearchRelationPattern(CONCEPT* node, RELATION_PAIR* out, CONCEPT* link, CONCEPT* target,
                                     CONCEPT* fourth, RITER* iterator, uint32_t flags)
{
    if (!NullPair(out))
        return nullptr;
    if (!node || !link || !target)
        return out;
    // Node, link and target are required, but fourth and iterator may be null and are handed to
    // the search as they are.
    RELATION_DATA_t pattern(node, link, target, fourth, 1.0f, 0);
    return CONCEPT::SearchRelations(node, out, &pattern, iterator, flags);
}

CONCEPT* QueryTimeTarget(CONCEPT* node, CONCEPT* fourth)
{
    // The target question <node, timePosAction, ?, fourth>, answered by the
    // closest similar time relation of the concept (a question word stands
    // for what it asks about); a fourth end given must hold in the answer.
    CONCEPT* link = Handle(node, AX_timePosAction);
    if (!link)
        return nullptr;
    // The null third argument is the place being asked for; the answer is then read from the
    // target of the relation returned.
    RELATION* answer = QueryTarget(node, link, nullptr, fourth, 0);
    return answer ? CONCEPT::Cast(answer->data.T) : nullptr;
}

INTERFACEABLE* FindSimilarEnd(const RELATION_DATA_t* record, INTERFACEABLE* element, float threshold)
{
    if (!record || !element)
        return nullptr;
    // Index and threshold are local copies passed by address, so whatever the search writes to
    // them is dropped and the caller receives only the end.
    int32_t index = -1;
    return record->FindSimilar(element, &index, &threshold);
}

CONCEPT* GetGeoPositionTarget(MEMORY* memory)
{
    // Sub-element 2 is the target role of the link, matching slot 2 of a relation.
    return memory ? CONCEPT::GetSubElement(memory->GetAccessConcept(AX_geoPosAction), 2, 0) : nullptr;
}

CONCEPT* GetSenseLink(CONCEPT* node)
{
    CONCEPT* sense = Handle(node, AX_senseAction);
    if (!sense)
        return nullptr;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT found;
    // The iterator is passed so that its view of the match can be read below.
    CONCEPT::FindRelation(node, &found, sense, 0x1A0, &it);
    if (!found.entry->relation)
        return nullptr;
    const RELATION_DATA_t* view = it.GetCurrentView();
    // The answer derives from the link of the relation met, not from senseAction itself, so a more
    // specific sense link is kept.
    return CONCEPT::GetModelIfInstance(CONCEPT::Cast(view ? view->L : found.entry->relation->data.L));
}

CONCEPT* RELATION::GetTargetOf(INTERFACEABLE* element)
{
    // The element is first resolved to its relation face; one without such a face has no target
    // and gives null.
    RELATION* face = element ? RELATION::GetInterface(element) : nullptr;
    return face ? CONCEPT::Cast(face->data.T) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Follow query
//-------------------------------------------------------------------------

namespace {

// Whether the group holds, as <group, link, neighbour>, the neighbour.
bool GroupHolds(CONCEPT* group, CONCEPT* link, CONCEPT* neighbour)
{
    RELATION_DATA_t pattern(group, link, neighbour, nullptr, 1.0f, 0);
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR found;
    CONCEPT::SearchRelations(group, &found, &pattern, &it, 0);
    if (!found.entry->relation)
        return false;
    const RELATION_DATA_t* view = it.GetCurrentView();
    // A match alone is not enough: the neighbour itself must be among the ends, so a relation that
    // matched through another concept does not count as membership.
    return (view ? view : &found.entry->relation->data)->IndexOfEnd(neighbour) >= 0;
}

// The S end of <"Action", situationAction, followLink> found on the follow
// relation's link: the membership link the follow relation was tied to.
CONCEPT* TiedMembershipLink(CONCEPT* followLink)
{
    CONCEPT* situation = Handle(followLink, AX_situationAction);
    CONCEPT* action = Handle(followLink, AX_Action);
    if (!situation || !action)
        return nullptr;
    // The follow link is the target of this pattern, so the search runs on it and slot 0 brings
    // back the subject.
    RELATION_DATA_t pattern(action, situation, followLink, nullptr, 1.0f, 0);
    RELATION_PAIR found;
    SearchEnd(followLink, &found, pattern, nullptr, 0, 0);
    return found.element;
}

// Whether the match the iterator stands on keeps to the group's chain.
bool AcceptedInGroup(RITER* it, COMPLETE_RELATION* entry, uint32_t flags, CONCEPT* group, CONCEPT* groupLink)
{
    CONCEPT* neighbour = CONCEPT::Cast(it->GetOtherEnd());
    // A match whose other end is no concept cannot be tested for membership and is accepted.
    if (!neighbour)
        return true;
    const RELATION_DATA_t* view = it->GetCurrentView();
    CONCEPT* followLink = CONCEPT::Cast(view ? view->L : entry->relation->data.L);
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* situation = Handle(group, AX_situationAction);
    // Successors, and neighbours that are actions, are judged by membership: the group must hold
    // the neighbour through the link tied to the follow link, or through groupAction when none is
    // tied.
    if ((flags & kFollowSuccessor) || (neighbour->conceptFlags & kConceptAction)) {
        CONCEPT* tied = followLink ? TiedMembershipLink(followLink) : nullptr;
        CONCEPT* link = tied ? tied : groupAction;
        return link && GroupHolds(group, link, neighbour);
    }
    // What remains is a predecessor search with a neighbour that is no action. Plain groupAction
    // membership is refused here; the follow link must be a kind of situationAction's target role
    // and be tied to groupLink.
    if (groupLink == groupAction || !followLink || !situation)
        return false;
    CONCEPT* situationTarget = CONCEPT::GetSubElement(situation, 2, 0);
    if (!situationTarget || !CONCEPT::IsA(followLink, situationTarget))
        return false;
    RELATION_DATA_t pattern(groupLink, situation, followLink, nullptr, 1.0f, 0);
    RELATION_PAIR found;
    CONCEPT::SearchRelations(groupLink, &found, &pattern, nullptr, 0);
    return found.entry->relation != nullptr;
}

COMPLETE_RELATION* FollowSearch(CONCEPT* element, CONCEPT* cls, uint32_t flags, CONCEPT* group, RITER* it,
                                CONCEPT* groupLink, CONCEPT* follow)
{
    // Only a fresh iterator still on the default walk filter is switched to the follow filters.
    // One already under way, or given another walk filter by its caller, is left alone so that its
    // walk stays consistent.
    if (it->NotStarted() && it->walkMask == RITER_FILTERS[0]) {
        it->walkMask = RITER_FILTERS[2];
        it->exclusionMask = RITER_FILTERS[1];
    }
    // Since <x, follow, y> reads "x follows y", a successor is sought at the subject and a
    // predecessor at the target. With <B, follow, A> stored, asking for A's successor matches with
    // B in slot 0.
    RELATION_DATA_t pattern = (flags & kFollowSuccessor) ? RELATION_DATA_t(cls, follow, element, nullptr, 1.0f, 0)
                                                         : RELATION_DATA_t(element, follow, cls, nullptr, 1.0f, 0);
    for (;;) {
        RELATION_PAIR found;
        CONCEPT::SearchRelations(element, &found, &pattern, it, flags);
        COMPLETE_RELATION* entry = found.entry;
        if (!entry->relation)
            return SharedEndEntry();
        // All three conditions must hold for a match to be passed over: inherited, met on an
        // element with flag 0x100, and iterator flag 0x20 set. The loop then searches on from
        // there.
        if (it->IsInherited() && (ConceptFlagsOf(it->state.element) & 0x100) && (it->flags & 0x20))
            continue;
        // Without a group the first match is the answer; with one, rejected matches are skipped
        // until one fits or the end entry comes.
        if (!group || AcceptedInGroup(it, entry, flags, group, groupLink))
            return entry;
    }
}

} // namespace

// Answers an entry, not null, in every case: "none" is the shared end entry, so callers test
// entry->relation. Passing the same iterator again continues the walk.
COMPLETE_RELATION* FindFollowRelation(CONCEPT* element, CONCEPT* cls, uint32_t flags, CONCEPT* group,
                                      RITER* iterator, CONCEPT* groupLink)
{
    CONCEPT* follow = Handle(element, AX_followAction);
    if (!follow || !cls)
        return SharedEndEntry();
    // Only a kind of the target role has a successor, of the subject role a predecessor.
    CONCEPT* role = CONCEPT::GetSubElement(follow, (flags & kFollowSuccessor) ? 2 : 0, 0);
    if (!role || !CONCEPT::IsA(element, role))
        return SharedEndEntry();
    // A group without a link is completed from the element's own membership. If the element has
    // none in that group, there is no chain to follow and the search is not started.
    if (group && !groupLink) {
        groupLink = GetGroupLink(element, group);
        if (!groupLink)
            return SharedEndEntry();
    }
    if (iterator)
        return FollowSearch(element, cls, flags, group, iterator, groupLink, follow);
    // The local iterator ends with the call, so without one from the caller the answer is always a
    // first match.
    RITER local(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    return FollowSearch(element, cls, flags, group, &local, groupLink, follow);
}

namespace {

CONCEPT* GetOrCreateNeighbour(CONCEPT* element, CONCEPT* cls, bool successor)
{
    COMPLETE_RELATION* entry =
        FindFollowRelation(element, cls, successor ? kFollowSuccessor : kFollowPredecessor, nullptr, nullptr, nullptr);
    // The neighbour sits opposite the element: slot 0 for a successor, slot 2 for a predecessor.
    if (entry->relation)
        return EntryEnd(entry, successor ? 0 : 2);
    MEMORY* memory = MemoryOf(element);
    CONCEPT* follow = Handle(element, AX_followAction);
    // The lookup above works for classes as well, but creation is limited to instances; for a
    // class without a neighbour the answer is null.
    if (!memory || !follow || !cls || !IsInstanceConcept(element))
        return nullptr;
    CONCEPT* made = memory->CreateConcept(cls, nullptr, 0x200, 1.0f);
    if (!made)
        return nullptr;
    // The new relation has the same orientation as the pattern in FollowSearch. Swapping the ends
    // would record a successor as a predecessor.
    if (successor)
        CONCEPT::CreateRelation(made, follow, element, nullptr, 1.0f, 0);
    else
        CONCEPT::CreateRelation(element, follow, made, nullptr, 1.0f, 0);
    return made;
}

} // namespace

CONCEPT* GetOrCreatePredecessor(CONCEPT* element, CONCEPT* cls)
{
    return GetOrCreateNeighbour(element, cls, false);
}

CONCEPT* GetOrCreateSuccessor(CONCEPT* element, CONCEPT* cls)
{
    return GetOrCreateNeighbour(element, cls, true);
}

// Only looks and creates nothing, unlike the GetOrCreate pair: null when no neighbouring action is
// found. Any non-zero next asks for the successor.
CONCEPT* CONCEPT::GetAdjacentAction(CONCEPT* node, int next)
{
    CONCEPT* action = Handle(node, AX_Action);
    if (!action)
        return nullptr;
    COMPLETE_RELATION* entry =
        ::FindFollowRelation(node, action, next ? kFollowSuccessor : kFollowPredecessor, nullptr, nullptr, nullptr);
    return EntryEnd(entry, next ? 0 : 2);
}

//-------------------------------------------------------------------------
// [SECTION] Memory accessors
//-------------------------------------------------------------------------

namespace {

// The default situation is kept per memory, not once for the process: a
// single reference would point into whichever memory asked first, shared by
// the others and left dangling when that memory ends. A reference is
// answered only while the concept of that id, pointer and name still lives
// in its memory, so a memory that ends (or one made later at the same
// address) never gets a stale one.
struct DEFAULT_SITUATION_SLOT {
    // The key of the slot, compared by address only when a memory asks for its situation.
    MEMORY* memory;
    CONCEPT* situation;
    // Is -1 when no situation is stored, which StillLives rejects.
    int32_t id;
    uint32_t nameId;
};

// Guards g_defaultSituations. It is not recursive, so nothing called while it is held, StillLives
// included, may enter StoredSituation or StoreSituation.
std::mutex g_defaultSituationLock;
// Holds at most one slot per memory address, because StoreSituation overwrites a slot that matches
// before it would append.
std::vector<DEFAULT_SITUATION_SLOT> g_defaultSituations;

uint32_t NameIdOf(CONCEPT* node)
{
    return node->cluster ? node->cluster->nameId : 0;
}

// The order of the tests matters: the pointer must equal what the memory finds under that id
// before NameIdOf dereferences it, so a pointer to a concept that has gone is not followed.
bool StillLives(const DEFAULT_SITUATION_SLOT& slot)
{
    return slot.situation && slot.id >= 0 &&
           vMEMORY::FindById(slot.memory, StaticType(ST_CONCEPT), slot.id, 0) == slot.situation &&
           NameIdOf(slot.situation) == slot.nameId;
}

// No slot and a slot whose concept no longer lives both give null. The stale slot stays in place
// until the next store for that memory replaces it.
CONCEPT* StoredSituation(MEMORY* memory)
{
    std::lock_guard<std::mutex> hold(g_defaultSituationLock);
    for (const DEFAULT_SITUATION_SLOT& slot : g_defaultSituations)
        if (slot.memory == memory)
            return StillLives(slot) ? slot.situation : nullptr;
    return nullptr;
}

void StoreSituation(MEMORY* memory, CONCEPT* situation)
{
    std::lock_guard<std::mutex> hold(g_defaultSituationLock);
    // A null situation is stored as id -1 and name 0, which makes later lookups answer null.
    DEFAULT_SITUATION_SLOT made{memory, situation, situation ? situation->id : -1,
                                situation ? NameIdOf(situation) : 0};
    for (DEFAULT_SITUATION_SLOT& slot : g_defaultSituations)
        if (slot.memory == memory) {
            slot = made;
            return;
        }
    g_defaultSituations.push_back(made);
}

} // namespace

CONCEPT* MEMORY::GetDayClass()
{
    return GetAccessConcept(AX_day);
}

CONCEPT* MEMORY::GetWantAction()
{
    return GetAccessConcept(AX_wantAction);
}

// Tries three sources in order: the stored reference, a concept already named "defaultSituation",
// then a new one created under Action. The name lookup comes before creation so that an existing
// concept is reused rather than doubled.
CONCEPT* MEMORY::GetDefaultSituation()
{
    if (CONCEPT* stored = StoredSituation(this))
        return stored;
    CONCEPT* situation = FindConceptByName("defaultSituation");
    if (!situation) {
        CONCEPT* action = GetAccessConcept(AX_Action);
        if (!action)
            return nullptr;
        situation = CreateConcept(action, "defaultSituation", 0, 1.0f);
    }
    // A failed creation is not recorded, so the next call tries again.
    if (situation)
        StoreSituation(this, situation);
    return situation;
}

// The previous reference is read before it is overwritten, and is null if it no longer lives.
// Passing null clears the choice, after which GetDefaultSituation goes back to the name.
CONCEPT* MEMORY::SetDefaultSituation(CONCEPT* situation)
{
    CONCEPT* previous = StoredSituation(this);
    StoreSituation(this, situation);
    return previous;
}

CONCEPT* GetUtteranceRelationType(MEMORY* memory)
{
    return memory ? memory->GetAccessConcept(AX_sayAction) : nullptr;
}
