// Concept sub-elements and structure: role i of a concept (made on demand for
// roles 3-6), the role-slot record and slot table of an action, and the
// structural finders beside them (results, related actions, linked relations,
// children standing for a relation, quantified fourth ends, instance
// relations, the model of an instance, the place and the linked action).
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Roles
// [SECTION] Role slots and slot groups
// [SECTION] Finders
// [SECTION] Linked children
//
// Relies on the object model's relation search (CONCEPT::FindRelation,
// CONCEPT::SearchRelations) and iterator (RITER); creates through
// MEMORY::CreateSubElementConcept (action_instantiation.cpp) and
// CONCEPT::CreateRelation.
#include "memory/engine/structure/sub_elements.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// The relation the iterator stands on, as seen from its start element.
const RELATION_DATA_t& ViewOf(RITER* it, COMPLETE_RELATION* entry)
{
    const RELATION_DATA_t* view = it->GetCurrentView();
    // Without a current view the ends are read from the stored relation.
    return view ? *view : entry->relation->data;
}

bool IsActionConcept(const CONCEPT* node)
{
    return node && (node->conceptFlags & kConceptAction) != 0;
}

// FindRelation with the caller's iterator, else one of the search's own
// (plain with flag 0x1); the pair's element becomes the end at slot.
CONCEPT::SEARCH_RESULT* FindEnd(CONCEPT* node, CONCEPT::SEARCH_RESULT* out, CONCEPT* cls, uint32_t flags,
                                RITER* iterator, int32_t slot)
{
    RITER local(node, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // A caller's iterator keeps its place between calls, so repeated calls step through the
    // matches. The local one starts afresh each time and can give only the first match.
    RITER* it = iterator ? iterator : &local;
    CONCEPT::FindRelation(node, out, cls, flags, it);
    // The end is read while the iterator still stands on the match. When nothing was found, the
    // element stays as the search left it.
    if (out->entry->relation)
        out->element = CONCEPT::Cast(ViewOf(it, out->entry).End(slot));
    return out;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Roles
//-------------------------------------------------------------------------

CONCEPT* GetOrCreateRoleRelated(MEMORY* memory, CONCEPT* query, CONCEPT* owner, CONCEPT* link, uint32_t side,
                                int32_t index, int create)
{
    // The side is both ORed into the search flags and used to choose the end to read, so any value
    // other than the two constants is refused.
    if (!memory || !query || !owner || !link || (side != kRoleQueryAtSubject && side != kRoleQueryAtTarget))
        return nullptr;
    {
        // The iterator ends before anything is created: while it lives, the
        // memory would defer the changes the creation makes.
        RITER it(query, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT found;
        // With the query at the subject the flags become 0x1A0 | 16 = 0x1B0, at the target 0x1A0 |
        // 8 = 0x1A8; NextResultSource and NextRelatedAction use the same two values.
        CONCEPT::FindRelation(query, &found, link, 0x1A0 | side, &it);
        if (found.entry->relation) {
            const RELATION_DATA_t& view = ViewOf(&it, found.entry);
            // The first match settles the answer even when its far end is no concept, so create
            // never adds a second relation beside an existing one.
            return CONCEPT::Cast(side == kRoleQueryAtSubject ? view.T : view.S);
        }
    }
    if (!create)
        return nullptr;
    CONCEPT* role = memory->CreateSubElementConcept(owner, index);
    if (!role)
        return nullptr;
    // The new role takes the end opposite the query, where the search above will find it on the
    // next call.
    if (side == kRoleQueryAtSubject)
        CONCEPT::CreateRelation(query, link, role, nullptr, 1.0f, 0);
    else
        CONCEPT::CreateRelation(role, link, query, nullptr, 1.0f, 0);
    return role;
}

CONCEPT* CONCEPT::GetSubElement(CONCEPT* node, int32_t index, int create)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory || index < 0 || index > 6)
        return nullptr;
    switch (index) {
    case 0:
    case 1:
    case 2: {
        // Roles 0-2 are the ends of the defining relation and are only read; create has no effect
        // on them.
        RELATION* definition = GetDefiningRelation(node);
        return definition ? Cast(definition->data.End(index)) : nullptr;
    }
    case 3: {
        RELATION* definition = GetDefiningRelation(node);
        if (!definition)
            return nullptr;
        if (CONCEPT* fourth = Cast(definition->data.P))
            return fourth;
        // A fourth end that is some other element is not replaced.
        if (!create || definition->data.P)
            return nullptr;
        CONCEPT* role = memory->CreateSubElementConcept(node, 3);
        if (!role)
            return nullptr;
        // The call names the node rather than the definition, because the definition may be one
        // the node borrows from an action parent.
        memory->SetFourthEnd(node, role);
        return role;
    }
    case 4:
        // The tool hangs on the node's subject, so the subject is the query while the node stays
        // the owner of a new role. A node without a subject gives a null query, and with it a null
        // result.
        return GetOrCreateRoleRelated(memory, GetSubElement(node, 0, 0), node, memory->GetAccessConcept(AX_useAction),
                                      kRoleQueryAtSubject, 4, create);
    case 5:
        // The node stands at the target here, so the role found or made is the S end of the
        // resultAction relation.
        return GetOrCreateRoleRelated(memory, node, node, memory->GetAccessConcept(AX_resultAction),
                                      kRoleQueryAtTarget, 5, create);
    default:
        return GetOrCreateRoleRelated(memory, node, node, memory->GetAccessConcept(AX_geoPosAction),
                                      kRoleQueryAtSubject, 6, create);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Role slots and slot groups
//-------------------------------------------------------------------------

ROLE_SLOTS_t CONCEPT::GetRoleSlots(CONCEPT* node)
{
    ROLE_SLOTS_t slots;
    RELATION* definition = node ? GetDefiningRelation(node) : nullptr;
    if (!definition)
        return slots;
    // An end that holds no concept leaves its slot empty, just like a missing end.
    for (int32_t i = 0; i < 4; ++i)
        slots.slot[i] = Cast(definition->data.End(i));
    // Tool, result and place are the action class's (the link's), not the instance's.
    if (CONCEPT* link = slots.slot[1]) {
        // Create is 0 throughout, so filling the record never changes the memory. The tool is
        // looked up from the link's own subject, as GetSubElement does for role 4.
        slots.slot[4] = GetSubElement(link, 4, 0);
        slots.slot[5] = GetSubElement(link, 5, 0);
        SEARCH_RESULT place;
        // GetGeoPos is used instead of role 6 of GetSubElement because it also requires the target
        // to fit geoPosAction's own target.
        slots.slot[6] = GetGeoPos(link, &place, nullptr, nullptr)->element;
    }
    return slots;
}

SLOT_GROUPS_t CONCEPT::GetSlotGroups(CONCEPT* node)
{
    SLOT_GROUPS_t groups;
    if (!node)
        return groups;
    // A concept with neither parent nor relation face gets seven separate groups without its roles
    // being looked up: role 3, for example, becomes 0x00030003.
    if (!HasParent(node) && !RELATION::GetInterface(node)) {
        for (uint32_t i = 0; i < 7; ++i)
            groups.word[i] = (i << 16) | i;
        return groups;
    }
    ROLE_SLOTS_t slots = GetRoleSlots(node);
    uint32_t next = 0;
    // Groups are numbered in order of first appearance. With slots A, B, A and the rest empty, i =
    // 0 gives group 0 to words 0 and 2, i = 1 gives group 1 to word 1, and i = 2 only fills in its
    // role index. The words end as 0x00000000, 0x00010001 and 0x00000002; the empty roles keep
    // kNoSlotGroup.
    for (int32_t i = 0; i < 7; ++i) {
        if (!slots.slot[i])
            continue;
        groups.word[i] = (groups.word[i] & 0xFFFF0000u) | static_cast<uint32_t>(i);
        // A role already grouped by an earlier equal slot must not open a new group, or next would
        // advance and the shared number would be lost.
        if (groups.HasGroup(i))
            continue;
        for (int32_t j = i; j < 7; ++j)
            if (slots.slot[j] == slots.slot[i])
                groups.word[j] = (next << 16) | (groups.word[j] & 0xFFFFu);
        ++next;
    }
    return groups;
}

int32_t CONCEPT::ActionParentsUseFourth(CONCEPT* node)
{
    if (!node)
        return 0;
    int32_t parents = 0;
    int32_t withFourth = 0;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* parent = NextParentConcept(node, &it)) {
        if (!IsActionConcept(parent))
            continue;
        ++parents;
        RELATION* definition = GetDefiningRelation(parent);
        // Any element in the fourth end counts here, concept or not.
        if (definition && definition->data.P)
            ++withFourth;
    }
    // The share must exceed 0.7: 3 of 4 parents (0.75) gives 1, 2 of 3 (about 0.67) gives 0. The
    // test on parents comes first and prevents a division by zero.
    return parents > 0 && static_cast<float>(withFourth) / static_cast<float>(parents) > 0.7f ? 1 : 0;
}

RELATION* CONCEPT::AddPrecondition(CONCEPT* instance, RELATION* relation, float truth, int32_t flags)
{
    CONCEPT* precondition = Handle(instance, AX_precondAction);
    if (!precondition || !relation)
        return nullptr;
    // The relation becomes an end of another relation through the concept that stands for it. That
    // concept is requested only after the checks above, so a refused call creates nothing.
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    return face ? CreateRelation(instance, precondition, face, nullptr, truth, flags) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Finders
//-------------------------------------------------------------------------

CONCEPT::SEARCH_RESULT* CONCEPT::NextResultSource(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator,
                                                  uint32_t flags)
{
    if (!NullPair(result))
        return nullptr;
    CONCEPT* link = Handle(node, AX_resultAction);
    // Without the link concept the pair is returned as NullPair left it, not as null; a null
    // return means that NullPair itself failed.
    if (!link)
        return result;
    // 0x1B0 puts the node at the subject of a resultAction relation, so the end wanted is the
    // target, slot 2: the concept the node is a result of.
    return FindEnd(node, result, link, flags | 0x1B0, iterator, 2);
}

CONCEPT::SEARCH_RESULT* CONCEPT::NextRelatedAction(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator,
                                                   uint32_t flags)
{
    if (!NullPair(result))
        return nullptr;
    CONCEPT* action = Handle(node, AX_Action);
    if (!action)
        return result;
    // 0x1A8 puts the node at the target, and the subject, slot 0, is taken from a relation whose
    // link is a kind of Action.
    return FindEnd(node, result, action, flags | 0x1A8, iterator, 0);
}

CONCEPT* CONCEPT::FindResultOwner(CONCEPT* node)
{
    SEARCH_RESULT found;
    // With no iterator passed in, this is the first match only.
    return NextResultSource(node, &found, nullptr, 0)->element;
}

RELATION* CONCEPT::FindLinkedRelation(CONCEPT* node, RITER* iterator, CONCEPT* link, uint32_t flags)
{
    CONCEPT* used = link ? link : Handle(node, AX_linkAction);
    if (!node || !used)
        return nullptr;
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    // Each pass continues from where the iterator stands, so a match that does not fit is skipped
    // and the search moves on to the next one.
    for (;;) {
        SEARCH_RESULT found;
        FindRelation(node, &found, used, flags | 0x1A0, it);
        if (!found.entry->relation)
            return nullptr;
        const int32_t slot = it->GetCurrentSlot();
        // Where the node is itself the link there is no opposite end to follow.
        if (slot == 1)
            continue;
        const RELATION_DATA_t& view = ViewOf(it, found.entry);
        // From the subject the target is examined, from any other slot the subject. An end that
        // stands for no relation does not stop the search.
        if (RELATION* face = RELATION::GetInterface(slot == 0 ? view.T : view.S))
            return face;
    }
}

CONCEPT* CONCEPT::FindChildOfRelation(CONCEPT* node, const RELATION_DATA_t* record)
{
    if (!node || !record)
        return nullptr;
    RELATION* match = nullptr;
    {
        // The block ends the iterator before GetOrCreateRelationConcept runs, since that call may
        // create a concept; only the matching relation is carried out of it.
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* child = NextChildConcept(node, &it)) {
            RELATION* face = RELATION::GetInterface(child);
            if (face && face->data.SameEnds(*record)) {
                match = face;
                break;
            }
        }
    }
    return match ? GetOrCreateRelationConcept(match, nullptr) : nullptr;
}

CONCEPT* CONCEPT::IsQuantifiedFourth(CONCEPT* node)
{
    CONCEPT* model = GetModelIfInstance(node);
    CONCEPT* every = Handle(node, AX_every);
    if (!model || !every)
        return nullptr;
    RITER it(model, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        SEARCH_RESULT found;
        FindRelation(model, &found, every, 0x1A1, &it);
        if (!found.entry->relation)
            return nullptr;
        // A relation with "every" counts only when the model itself is its fourth end; others are
        // passed over. The answer is the model, which differs from the node when the node is an
        // instance with a parent.
        if (ViewOf(&it, found.entry).P == model)
            return model;
    }
}

float CONCEPT::GetRelationTruthWith(CONCEPT* node, INTERFACEABLE* element)
{
    CONCEPT* wanted = Cast(element);
    if (!node || !wanted)
        return 0.0f;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = NextRelation(node, &it);
        // An entry without a relation marks the end of the walk. The 0.0 returned then cannot be
        // told from a matching relation whose truth is 0.
        if (!entry->relation)
            return 0.0f;
        const RELATION_DATA_t& view = ViewOf(&it, entry);
        const int32_t own = it.GetCurrentSlot();
        // The concept's own end is not "the element": only the other ends count.
        for (int32_t i = 0; i < 4; ++i) {
            // With the node at slot 0, ends 1, 2 and 3 are tested, the link included. The first
            // relation with a fitting end decides, not the one with the highest truth.
            CONCEPT* end = i == own ? nullptr : Cast(view.End(i));
            if (end && IsA(end, wanted))
                return view.fTruth;
        }
    }
}

RELATION* CONCEPT::GetOrCreateInstanceRelation(CONCEPT* node, CONCEPT* link, CONCEPT* cls)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory || !link || !cls)
        return nullptr;
    CONCEPT* target = nullptr;
    CONCEPT* usedLink = nullptr;
    {
        RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            SEARCH_RESULT found;
            FindRelation(node, &found, link, 0x1A0, &it);
            if (!found.entry->relation)
                return nullptr;
            const RELATION_DATA_t& view = ViewOf(&it, found.entry);
            CONCEPT* end = Cast(view.T);
            // Only relations with positive truth qualify, so a denied one (say -1.0) is skipped,
            // as is one whose target is not a kind of cls.
            if (!(view.fTruth > 0.0f) || !end || !IsA(end, cls))
                continue;
            // The first fitting relation decides. If its target is already an instance, that
            // relation is the answer; if it is a class, an instance of it is made below and later
            // relations are not examined.
            if (IsInstanceConcept(end))
                return found.entry->relation;
            // Target and link are copied out because the view belongs to the iterator, which has
            // to end before the creation below.
            target = end;
            usedLink = Cast(view.L);
            break;
        }
    }
    CONCEPT* instance = memory->CreateConcept(target, nullptr, 0, 1.0f);
    if (!instance)
        return nullptr;
    // The new relation reuses the link of the relation found, which may be a narrower kind than
    // the one asked for. The relation to the class is left in place.
    return CreateRelation(node, usedLink ? usedLink : link, instance, nullptr, 1.0f, 0);
}

CONCEPT* CONCEPT::GetModelIfInstance(CONCEPT* node)
{
    if (!IsInstanceConcept(node))
        return node;
    CONCEPT* parent = GetMainParent(node).parent;
    // An instance without a main parent answers as its own model, so the result is not null for
    // such a node.
    return parent ? parent : node;
}

CONCEPT::SEARCH_RESULT* CONCEPT::GetGeoPos(CONCEPT* node, SEARCH_RESULT* result, RITER* iterator, CONCEPT* link)
{
    if (!NullPair(result))
        return nullptr;
    CONCEPT* geoPos = Handle(node, AX_geoPosAction);
    // geoPosAction has two uses: it is the default link, and its target limits the places even
    // when the caller supplies another link.
    CONCEPT* used = link ? link : geoPos;
    if (!used)
        return result;
    // Places are kinds of geoPosAction's target; without it any target counts.
    RELATION_DATA_t pattern(node, used, geoPos ? GetSubElement(geoPos, 2, 0) : nullptr, nullptr, 1.0f, 0);
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    // The flag has to agree with the iterator's filter: 0x1 goes with RITER_FILTERS[1], the same
    // pairing FindEnd uses. The local iterator walks with filter 0 and so gets 0.
    const uint32_t flags = (iterator && iterator->walkMask == RITER_FILTERS[1]) ? 0x1 : 0;
    SearchRelations(node, result, &pattern, it, flags);
    if (result->entry->relation)
        result->element = Cast(ViewOf(it, result->entry).T);
    return result;
}

CONCEPT* CONCEPT::GetLinkedAction(CONCEPT* node, CONCEPT* link, RITER* iterator, uint32_t flags)
{
    // The callback offers the subject of a relation only if it is an action concept and gives null
    // for any other subject.
    return NextLinkedConcept(node, link, iterator, flags, [](RITER* it, COMPLETE_RELATION* entry) -> CONCEPT* {
        CONCEPT* subject = Cast(ViewOf(it, entry).S);
        return IsActionConcept(subject) ? subject : nullptr;
    });
}

//-------------------------------------------------------------------------
// [SECTION] Linked children
//-------------------------------------------------------------------------

namespace {

// Concept flag of a class that stands in for its parent when classes are compared.
constexpr uint32_t kConceptTransparentClass = 0x20000;
// Bound of the walks up the parents: loaded data may hold a cycle.
constexpr int32_t kMaxParentSteps = 256;

CONCEPT* ParentForClass(CONCEPT* node, bool isLink)
{
    return isLink ? CONCEPT::GetEffectiveParent(node) : CONCEPT::GetMainParent(node).parent;
}

// The class end i of a record is compared by: the link's effective parent,
// any other end's main parent, or the end itself without one; a class with
// flag 0x20000 is passed through to its own parent.
CONCEPT* EffectiveClass(const RELATION_DATA_t* record, int32_t i)
{
    CONCEPT* end = CONCEPT::Cast(record->End(i));
    if (!end)
        return nullptr;
    CONCEPT* c = ParentForClass(end, i == 1);
    if (!c)
        return end;
    // If an end's parent P carries the flag and P's parent Q does not, the result is Q. A flagged
    // class with no parent of its own is kept, and after kMaxParentSteps the class reached so far
    // is returned.
    for (int32_t step = 0; step < kMaxParentSteps && (c->conceptFlags & kConceptTransparentClass); ++step) {
        CONCEPT* up = ParentForClass(c, i == 1);
        if (!up)
            break;
        c = up;
    }
    return c;
}

} // namespace

bool AreRecordsCompatible(const RELATION_DATA_t* a, const RELATION_DATA_t* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    // Only a's link is asked, so swapping the records can change the answer.
    const bool inheritance = (ConceptFlagsOf(a->L) & kConceptInheritanceLink) != 0;
    CONCEPT* numberResult = nullptr;
    // If a has no link, numberResult stays null and the exception for numbers below is off.
    if (MEMORY* memory = a->L ? INTERFACEABLE::GetMemory(a->L) : nullptr)
        numberResult = memory->GetAccessConcept(AX_numberResult);
    const int32_t count = a->EndCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i == 3 && !b->P)
            continue;
        CONCEPT* endA = CONCEPT::Cast(a->End(i));
        CONCEPT* endB = CONCEPT::Cast(b->End(i));
        if (!endA || !endB) {
            // Where at least one side is no concept, the two ends must be the same pointer: two
            // nulls agree, a null and a concept do not.
            if (a->End(i) != b->End(i))
                return false;
            continue;
        }
        if (inheritance) {
            if (!CONCEPT::IsA(endA, endB))
                return false;
            continue;
        }
        CONCEPT* classA = EffectiveClass(a, i);
        CONCEPT* classB = EffectiveClass(b, i);
        const bool numbers = numberResult && CONCEPT::IsA(endA, numberResult) && CONCEPT::IsA(endB, numberResult);
        // Two ends that are both kinds of numberResult agree whatever their classes. Otherwise one
        // of three matches is enough: if x has class C and y has class D, the pair passes when C
        // is D, when y is a kind of C, or when x is a kind of D.
        if (!numbers && classA != classB && !CONCEPT::IsA(endB, classA) && !CONCEPT::IsA(endA, classB))
            return false;
    }
    return true;
}

// Works level by level: the node's own linked action is appended first, then those of its fitting
// children. The first level that adds anything ends the walk; a level that adds nothing hands over
// to the main parent, as long as that is an action.
void CONCEPT::CollectLinkedChildren(CONCEPT* node, DYN_ARRAY<LINKED_CHILD_t>* out, CONCEPT* link, int32_t sign,
                                    const RELATION_DATA_t* record, int32_t stamp)
{
    if (!node || !out)
        return;
    // The walk up to the main parent is a loop, bounded: a parent cycle in
    // loaded data must not recurse without end.
    for (int32_t step = 0; node && step < kMaxParentSteps; ++step) {
        // A stamp other than -1 marks each node visited, and meeting a node already marked with it
        // ends the collection. The mark it replaces moves to walkScratch[0].
        if (stamp != -1) {
            if (node->walkScratch[1] == static_cast<uint32_t>(stamp))
                return;
            node->walkScratch[0] = node->walkScratch[1];
            node->walkScratch[1] = static_cast<uint32_t>(stamp);
        }
        RELATION* ownFace = RELATION::GetInterface(node);
        // Without a given record the comparison uses the relation of the current node, so it
        // changes with each step up; a node that stands for no relation leaves nothing to compare
        // with.
        const RELATION_DATA_t* compared = record ? record : (ownFace ? &ownFace->data : nullptr);
        // The list may already hold entries from the caller, so the test at the end of the level
        // looks for growth rather than for a list that is not empty.
        const int32_t before = out->count;
        if (CONCEPT* action = GetLinkedAction(node, link, nullptr, 0))
            *out->Push() = {node, action};
        // The children are gathered first so that the iterator has ended before the searches for
        // their actions begin.
        DYN_ARRAY<CONCEPT*> children;
        {
            RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
            while (CONCEPT* child = NextChildConcept(node, &it))
                *children.Push() = child;
        }
        for (CONCEPT* child : children) {
            RELATION* face = RELATION::GetInterface(child);
            // A child that stands for no relation ends the collection.
            if (!face)
                return;
            CONCEPT* action = GetLinkedAction(child, link, nullptr, 0);
            if (!action)
                continue;
            const float truth = face->data.fTruth;
            RELATION* definition = GetDefiningRelation(action);
            // The sign selects the polarity: with sign 1 a truth of -0.8 gives -0.8 and is
            // skipped, with sign -1 it gives 0.8 and stays. Sign 0 lets both through. A truth of 0
            // is dropped in any case, for the child's relation as for the action's definition.
            if (truth == 0.0f || truth * static_cast<float>(sign) < 0.0f || !definition ||
                definition->data.fTruth == 0.0f)
                continue;
            // Without a record to compare with, every child qualifies.
            if (!compared || AreRecordsCompatible(compared, &face->data))
                *out->Push() = {child, action};
        }
        if (out->count != before)
            return;
        CONCEPT* parent = GetMainParent(node).parent;
        // A parent that is no action sets node to null, which ends the loop with nothing added.
        node = parent && IsActionConcept(parent) ? parent : nullptr;
    }
}
