// Walking the inheritance graph: the child and parent steps through a
// relation iterator with the small queries on them, and the breadth-first
// walks with walk tags behind the nearest common ancestor and descendant.
//
// Index of this file:
// [SECTION] Child and parent steps
// [SECTION] Breadth-first walks
// [SECTION] Nearest common ancestor and descendant
//
// Callers hold the memory lock: the tag counter lives in the memory, the
// actions-only switch is process-wide.
#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/visit_list.h"
#include "memory/model/static_types.h"

#include <atomic>

//-------------------------------------------------------------------------
// [SECTION] Child and parent steps
//-------------------------------------------------------------------------

namespace {

// slot 2: the walked concept is the parent (child steps); slot 0: the child.
COMPLETE_RELATION* NextInheritance(CONCEPT* node, RITER* iterator, uint32_t flags, int32_t slot, uint32_t endArgument)
{
    if (!node || !iterator)
        return SharedEndEntry();
    bool plain = iterator->walkMask == 0 && flags == 0;
    if (!plain && iterator->stepCount == 0 && iterator->cursor < 0 && iterator->walkMask == RITER_FILTERS[0]) {
        MEMORY* memory = INTERFACEABLE::GetMemory(node);
        iterator->SetLinkFilter(memory ? memory->GetAccessConcept(AX_inheriteAction) : nullptr, endArgument);
    }
    for (;;) {
        COMPLETE_RELATION* entry = iterator->Next();
        RELATION* relation = entry->relation;
        if (!relation)
            return SharedEndEntry();
        if (!entry->IsInheritanceEnd() || entry->EndIndex() != slot || relation->data.S == relation->data.T)
            continue;
        if (plain) {
            if (relation->data.fTruth > 0.0f && !(relation->data.flags & kRelationNoExpand))
                return entry;
            continue;
        }
        const RELATION_DATA_t* view = iterator->GetCurrentView();
        if (!view || !(ConceptFlagsOf(view->L) & kConceptInheritanceLink))
            continue;
        // With 0x1000 and without 4 only a truth of exactly 0 is refused.
        float t = view->fTruth;
        if (t > 0.0f || !(flags & 0x1000) || t != 0.0f || (flags & 4))
            return entry;
    }
}

CONCEPT* ConceptAtSlot(COMPLETE_RELATION* entry, int32_t slot)
{
    RELATION_SLOT_CONCEPT pair;
    return GetRelationSlotConcept(&pair, entry, slot)->concept_;
}

} // namespace

COMPLETE_RELATION* CONCEPT::NextChild(CONCEPT* node, RITER* iterator, uint32_t flags)
{
    return NextInheritance(node, iterator, flags, 2, 4);
}

COMPLETE_RELATION* CONCEPT::NextParent(CONCEPT* node, RITER* iterator, uint32_t flags)
{
    return NextInheritance(node, iterator, flags, 0, 1);
}

CONCEPT* CONCEPT::NextChildConcept(CONCEPT* node, RITER* iterator)
{
    COMPLETE_RELATION* entry = NextChild(node, iterator, 0);
    return entry->relation ? ConceptAtSlot(entry, 0) : nullptr;
}

CONCEPT* CONCEPT::NextParentConcept(CONCEPT* node, RITER* iterator)
{
    COMPLETE_RELATION* entry = NextParent(node, iterator, 0);
    return entry->relation ? ConceptAtSlot(entry, 2) : nullptr;
}

CONCEPT* CONCEPT::NextPlainParentConcept(CONCEPT* node, int32_t* next)
{
    if (!node || !next)
        return nullptr;
    // The plain step of NextInheritance, over the subject records only.
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, next)) {
        RELATION* relation = entry->relation;
        if (!relation || IsDestroyedElement(relation) || !entry->IsInheritanceEnd() ||
            relation->data.S == relation->data.T)
            continue;
        if (relation->data.fTruth > 0.0f && !(relation->data.flags & kRelationNoExpand))
            return ConceptAtSlot(entry, 2);
    }
    return nullptr;
}

int32_t CONCEPT::HasParent(CONCEPT* node)
{
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    return NextParent(node, &it, 0)->relation ? 1 : 0;
}

int32_t CONCEPT::HasChild(CONCEPT* node)
{
    if (node && node->HoldsOnlyIndexedEnds())
        return 0;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    return NextChild(node, &it, 0)->relation ? 1 : 0;
}

int32_t CountInstances(CONCEPT* node, uint32_t flags)
{
    if (!node)
        return 0;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    int32_t n = 0;
    while (CONCEPT::NextChild(node, &it, flags)->relation)
        ++n;
    return n;
}

int32_t CountRelations(CONCEPT* node, uint32_t flags)
{
    if (!node)
        return 0;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    int32_t n = 0;
    while (CONCEPT::NextParent(node, &it, flags)->relation)
        ++n;
    return n;
}

void SuspendParentRelation(SUSPENDED_PARENT* record, CONCEPT* child, CONCEPT* parent)
{
    if (!record || !child || !parent)
        return;
    RITER it(child, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextParent(child, &it, 0);
        RELATION* relation = entry->relation;
        if (!relation)
            return;
        if (relation->data.T != parent)
            continue;
        *record = {child, relation, relation->data.fTruth};
        relation->data.SetTruth(0.0f, 0);
        return;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Breadth-first walks
//-------------------------------------------------------------------------

namespace {

std::atomic<int32_t> g_actionsOnly{0};
std::atomic<uint32_t> g_walkTagCount{1};

void SetWalkTag(CONCEPT* node, int32_t tag)
{
    node->walkScratch[0] = node->walkScratch[1];
    node->walkScratch[1] = static_cast<uint32_t>(tag);
}

int32_t BreadthFirst(CONCEPT* start, CONCEPT::BREADTH_VISITOR visitor, void* data, int32_t tag, bool up)
{
    if (!start || !visitor)
        return tag;
    MEMORY* memory = INTERFACEABLE::GetMemory(start);
    if (tag == -1)
        tag = memory ? memory->NewWalkTag() : 1;
    // Each walk has its own queue, so a visitor may nest a walk of either direction.
    FRAME_ARRAY<CONCEPT*> queue = FRAME_ARRAY<CONCEPT*>::CreateReserved(64);
    *queue.Push() = start;
    SetWalkTag(start, tag);
    const bool actionsOnly = g_actionsOnly.load(std::memory_order_relaxed) != 0;
    for (int32_t head = 0; head < queue.Count(); ++head) {
        CONCEPT* c = queue[head];
        int32_t answer = visitor(c, data);
        if (answer == 0)
            break;
        if (answer == 1)
            continue;
        RITER it(c, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = up ? CONCEPT::NextParent(c, &it, 0) : CONCEPT::NextChild(c, &it, 0);
            if (!entry->relation)
                break;
            CONCEPT* next = ConceptAtSlot(entry, up ? 2 : 0);
            if (!next)
                continue;
            next->walkPredecessor = c;
            if (static_cast<int32_t>(next->walkScratch[1]) == tag)
                continue;
            SetWalkTag(next, tag);
            if (!actionsOnly || (next->conceptFlags & kConceptAction))
                *queue.Push() = next;
        }
    }
    return tag;
}

} // namespace

int32_t BreadthFirstActionsOnly()
{
    return g_actionsOnly.load(std::memory_order_relaxed);
}

int32_t MEMORY::NewWalkTag()
{
    // One count for every memory of the process: a concept never holds a tag
    // that a later walk is given, whichever memory's walk wrote it, so that a
    // memory's first walk need not clear the walk words of all its concepts
    // (a concept is made with none). Tags stay positive: -1 asks for a new one.
    int32_t tag = 0;
    while (tag <= 0)
        tag = static_cast<int32_t>(g_walkTagCount.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu);
    return tag;
}

int32_t CONCEPT::BreadthFirstUp(CONCEPT* start, BREADTH_VISITOR visitor, void* data, int32_t tag)
{
    return BreadthFirst(start, visitor, data, tag, true);
}

int32_t CONCEPT::BreadthFirstDown(CONCEPT* start, BREADTH_VISITOR visitor, void* data, int32_t tag)
{
    return BreadthFirst(start, visitor, data, tag, false);
}

//-------------------------------------------------------------------------
// [SECTION] Nearest common ancestor and descendant
//-------------------------------------------------------------------------

namespace {

uint32_t PredecessorDistance(const CONCEPT* node)
{
    return node->walkPredecessor ? node->walkPredecessor->walkScratch[2] + 1 : 0;
}

int32_t DistanceVisitor(CONCEPT* node, void* data)
{
    (void)data;
    node->walkScratch[2] = PredecessorDistance(node);
    return 2;
}

struct MEETING {
    CONCEPT* best;
    uint32_t bestDistance;
    uint32_t distanceFromA;
    int32_t firstTag;
};

int32_t MeetingVisitor(CONCEPT* node, void* data)
{
    MEETING* meeting = static_cast<MEETING*>(data);
    uint32_t db = PredecessorDistance(node);
    if (static_cast<int32_t>(node->walkScratch[0]) == meeting->firstTag) {
        uint32_t fromA = node->walkScratch[2];
        uint32_t d = fromA > db ? fromA : db;
        if (d < meeting->bestDistance) {
            meeting->best = node;
            meeting->bestDistance = d;
            meeting->distanceFromA = fromA;
        }
    }
    node->walkScratch[2] = db;
    return 2;
}

// The actions-only switch holds for the two walks of one search and is
// given back afterwards, so that later walks are not silently narrowed.
class ACTIONS_ONLY_SCOPE {
public:
    explicit ACTIONS_ONLY_SCOPE(bool on) : saved_(g_actionsOnly.exchange(on ? 1 : 0)) {}
    ~ACTIONS_ONLY_SCOPE() { g_actionsOnly.store(saved_); }
    ACTIONS_ONLY_SCOPE(const ACTIONS_ONLY_SCOPE&) = delete;
    ACTIONS_ONLY_SCOPE& operator=(const ACTIONS_ONLY_SCOPE&) = delete;

private:
    int32_t saved_;
};

CONCEPT* NearestCommon(CONCEPT* a, CONCEPT* b, uint32_t* distance, uint32_t* distanceFromA, bool up)
{
    auto answer = [&](CONCEPT* found, uint32_t d, uint32_t fromA) {
        if (distance)
            *distance = d;
        if (distanceFromA)
            *distanceFromA = fromA;
        return found;
    };
    if (!a || !b)
        return answer(nullptr, 0xFFFFFFFFu, 0);
    if (a == b)
        return answer(a, 0, 0);
    if (b->conceptFlags & kConceptRoot)
        return answer(b, 0, 0);
    if (a->conceptFlags & kConceptRoot)
        return answer(a, 0, 0);
    MEMORY* memory = INTERFACEABLE::GetMemory(a);
    a->walkScratch[0] = a->walkScratch[1] = a->walkScratch[2] = a->walkScratch[3] = 0;
    a->walkPredecessor = nullptr;
    ACTIONS_ONLY_SCOPE actionsOnly((a->conceptFlags & kConceptAction) && (b->conceptFlags & kConceptAction));
    int32_t firstTag = memory ? memory->NewWalkTag() : 1;
    BreadthFirst(a, DistanceVisitor, nullptr, firstTag, up);
    b->walkPredecessor = nullptr;
    MEETING meeting{nullptr, 0xFFFFFFFFu, 0, firstTag};
    BreadthFirst(b, MeetingVisitor, &meeting, memory ? memory->NewWalkTag() : 2, up);
    return answer(meeting.best, meeting.bestDistance, meeting.distanceFromA);
}

} // namespace

CONCEPT* CONCEPT::NearestCommonAncestor(CONCEPT* a, CONCEPT* b, uint32_t* distance, uint32_t* distanceFromA,
                                        int32_t option)
{
    (void)option; // passed along by the callers, not used
    return NearestCommon(a, b, distance, distanceFromA, true);
}

CONCEPT* CONCEPT::NearestCommonDescendant(CONCEPT* a, CONCEPT* b, uint32_t* distance, uint32_t* distanceFromA,
                                          int32_t option)
{
    (void)option;
    return NearestCommon(a, b, distance, distanceFromA, false);
}
