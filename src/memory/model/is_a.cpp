// The is-a tests of the concept graph: the shortcut test, the per-thread memo
// and the depth-first walk up the plain parent relations, with the strength
// and the explicitly-not variants.
//
// Index of this file:
// [SECTION] Switches, generation and the shortcut test
// [SECTION] Inheritance walk
// [SECTION] Is-a
// [SECTION] Strength and negation
//
// Callers hold the memory lock. Walks keep their work on the thread's frame
// allocator and never recurse, so a cycle in loaded data cannot exhaust the
// stack: visit marks end it.
#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/subject_index.h"
#include "memory/model/visit_list.h"

#include <atomic>

//-------------------------------------------------------------------------
// [SECTION] Switches, generation and the shortcut test
//-------------------------------------------------------------------------

namespace {

std::atomic<int32_t> g_isAPruning{1};
std::atomic<uint32_t> g_relationGeneration{1};


} // namespace

int32_t IsAPruning()
{
    return g_isAPruning.load(std::memory_order_relaxed);
}

void SetIsAPruning(int32_t on)
{
    g_isAPruning.store(on ? 1 : 0, std::memory_order_relaxed);
    NoteRelationsChanged();
    ForgetKeptIsA();
}

uint32_t RelationGeneration()
{
    return g_relationGeneration.load(std::memory_order_relaxed);
}

void NoteRelationsChanged()
{
    g_relationGeneration.fetch_add(1, std::memory_order_relaxed);
}

IS_A_SHORTCUT IsAShortcut(const CONCEPT* child, const CONCEPT* parent)
{
    uint32_t x = child->conceptFlags;
    uint32_t y = parent->conceptFlags;
    if (parent == child || (y & kConceptUniversalParent))
        return IS_A_YES;
    if ((y & kConceptRoot) && ((x & kConceptAction) || !(y & kConceptAction)))
        return IS_A_YES;
    if (!IsAPruning())
        return IS_A_OPEN;
    if ((y & kConceptRoot) && (x & kConceptRoot))
        return IS_A_NO;
    if (parent->level >= child->level)
        return IS_A_NO;
    if ((x & y & kConceptCategories) != (y & kConceptCategories))
        return IS_A_NO;
    return IS_A_OPEN;
}

bool IsPlainParentEntry(const CONCEPT* node, const COMPLETE_RELATION* entry)
{
    const RELATION* relation = entry->relation;
    if (!relation || entry->EndIndex() != 0)
        return false;
    const RELATION_DATA_t& data = relation->data;
    return data.S == node && data.T && data.T != node && (ConceptFlagsOf(data.L) & kConceptInheritanceLink) &&
           data.fTruth > 0.0f && !(data.flags & kRelationNoExpand);
}

//-------------------------------------------------------------------------
// [SECTION] Inheritance walk
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kIsAWalkTag = 0x15DE5CE8;

// Visit marks of one walk: each concept entered gets the walk's serial in
// visitMark[0] and the tag in visitMark[1]; the words it overwrote come back,
// newest first, when the walk ends, so nested walks restore each other.
class INHERITANCE_WALK {
public:
    INHERITANCE_WALK() : saved_(FRAME_ARRAY<SAVED_MARK>::CreateReserved(64)), serial_(static_cast<uint32_t>(NextVisitListSerial())) {}
    ~INHERITANCE_WALK()
    {
        for (int32_t i = saved_.Count() - 1; i >= 0; --i) {
            saved_[i].node->visitMark[0] = saved_[i].mark0;
            saved_[i].node->visitMark[1] = saved_[i].mark1;
        }
    }
    INHERITANCE_WALK(const INHERITANCE_WALK&) = delete;
    INHERITANCE_WALK& operator=(const INHERITANCE_WALK&) = delete;

    bool Visited(const CONCEPT* node) const { return node->visitMark[0] == serial_ && node->visitMark[1] == kIsAWalkTag; }
    // Marks the concept; false when it was marked already.
    bool Mark(CONCEPT* node)
    {
        if (Visited(node))
            return false;
        *saved_.Push() = {node, node->visitMark[0], node->visitMark[1]};
        node->visitMark[0] = serial_;
        node->visitMark[1] = kIsAWalkTag;
        return true;
    }

private:
    struct SAVED_MARK {
        CONCEPT* node;
        uint32_t mark0;
        uint32_t mark1;
    };
    FRAME_ARRAY<SAVED_MARK> saved_;
    uint32_t serial_;
};

// One concept on the walk's path: its plain parent records, gathered in
// array order when it is entered at [first, end) of the walk's list, the next
// of them to look at, and the product of truths from the start down to it.
struct WALK_STEP {
    CONCEPT* node;
    int32_t first;
    int32_t end;
    int32_t next;
    float strength;
    COMPLETE_RELATION* firstEntry; // the start's parent relation this path left by
};

// The step of the concept entered, its parents gathered after those of the
// steps below it on the path.
WALK_STEP EnterStep(CONCEPT* node, float strength, COMPLETE_RELATION* firstEntry,
                    FRAME_ARRAY<COMPLETE_RELATION*>& parents)
{
    const int32_t first = parents.Count();
    GatherPlainParentEntries(node, parents);
    return {node, first, parents.Count(), first, strength, firstEntry};
}

// The next plain parent relation of the step's concept, or null.
COMPLETE_RELATION* NextPlainParent(WALK_STEP& step, const FRAME_ARRAY<COMPLETE_RELATION*>& parents)
{
    return step.next < step.end ? parents[step.next++] : nullptr;
}

// Depth first from the child along plain parent relations in array order,
// each parent tested with the shortcut test. Answers the strength of the
// first path that reaches a yes (the product of the truths along it) and the
// child's parent relation that path leaves by; 0 when none does. A parent
// with no concept to stand for it (a relation without its face) is passed
// over and told in faceless.
float WalkUp(CONCEPT* child, CONCEPT* parent, COMPLETE_RELATION** firstEntry, bool* faceless = nullptr)
{
    INHERITANCE_WALK walk;
    FRAME_ARRAY<WALK_STEP> path = FRAME_ARRAY<WALK_STEP>::CreateReserved(32);
    FRAME_ARRAY<COMPLETE_RELATION*> parents = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(32);
    walk.Mark(child);
    *path.Push() = EnterStep(child, 1.0f, nullptr, parents);
    while (path.Count() > 0) {
        WALK_STEP& top = path[path.Count() - 1];
        COMPLETE_RELATION* entry = NextPlainParent(top, parents);
        if (!entry) {
            parents.array.count = top.first;
            path.array.count -= 1;
            continue;
        }
        CONCEPT* next = CONCEPT::Cast(entry->relation->data.T);
        if (!next && faceless)
            *faceless = true;
        if (!next || !walk.Mark(next))
            continue;
        float strength = top.strength * entry->relation->data.fTruth;
        COMPLETE_RELATION* first = top.firstEntry ? top.firstEntry : entry;
        IS_A_SHORTCUT answer = IsAShortcut(next, parent);
        if (answer == IS_A_YES) {
            if (firstEntry)
                *firstEntry = first;
            return strength;
        }
        if (answer == IS_A_OPEN) {
            const WALK_STEP step = EnterStep(next, strength, first, parents);
            *path.Push() = step;
        }
    }
    return 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Is-a
//-------------------------------------------------------------------------

int32_t CONCEPT::IsA(CONCEPT* child, CONCEPT* parent)
{
    if (!child || !parent)
        return 0;
    IS_A_SHORTCUT shortcut = IsAShortcut(child, parent);
    if (shortcut != IS_A_OPEN)
        return shortcut == IS_A_YES ? 1 : 0;
    // The answers kept across walks (kept_is_a.h). An answer that passed over a parent without its concept would change
    // when that parent gets one: it is not kept.
    int32_t answer = KeptIsA(child, parent);
    if (answer < 0) {
        bool faceless = false;
        answer = WalkUp(child, parent, nullptr, &faceless) != 0.0f ? 1 : 0;
        if (!faceless)
            KeepIsA(child, parent, answer != 0);
    }
    return answer;
}

int32_t CONCEPT::IsAWithMemo(CONCEPT* child, CONCEPT* parent, int32_t* memo)
{
    if (!memo)
        return IsA(child, parent);
    if (*memo == -1)
        *memo = IsA(child, parent);
    return *memo;
}

//-------------------------------------------------------------------------
// [SECTION] Strength and negation
//-------------------------------------------------------------------------

CONCEPT::IS_A_STRENGTH* CONCEPT::IsAWithStrength(CONCEPT* child, IS_A_STRENGTH* result, CONCEPT* parent)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), 0.0f, 0};
    if (!child || !parent)
        return result;
    if (IsAShortcut(child, parent) == IS_A_YES) {
        *result = {FirstRelationEnd(child), 1.0f, 0};
        return result;
    }
    if (child->level < parent->level)
        return result;
    // One pass: further passes belong to the memory's search hook.
    COMPLETE_RELATION* first = nullptr;
    float strength = WalkUp(child, parent, &first);
    if (strength != 0.0f && first)
        *result = {first, strength, 1};
    return result;
}

int32_t CONCEPT::IsNotA(CONCEPT* node, CONCEPT* cls, int acceptNullTruth, int acceptReverse, int requireNoPositive)
{
    if (!node || !cls || !(node->conceptFlags & kConceptNegativeParent))
        return 0;
    if (requireNoPositive && IsA(node, cls))
        return 0;
    // Breadth first over the concept's parent relations, then those of the
    // ancestors reached through positive ones, own relations first.
    INHERITANCE_WALK walk;
    FRAME_ARRAY<CONCEPT*> queue = FRAME_ARRAY<CONCEPT*>::CreateReserved(32);
    walk.Mark(node);
    *queue.Push() = node;
    for (int32_t head = 0; head < queue.Count(); ++head) {
        CONCEPT* at = queue[head];
        int32_t next = 0;
        while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(at, &next)) {
            RELATION* relation = entry->relation;
            if (!relation || !relation->data.IsInheritance(at, nullptr))
                continue;
            CONCEPT* target = CONCEPT::Cast(relation->data.T);
            if (!target || target == at)
                continue;
            float truth = relation->data.fTruth;
            if (truth < 0.0f || (truth == 0.0f && acceptNullTruth)) {
                if (IsA(target, cls) || (acceptReverse && IsA(cls, target)))
                    if (!IsA(node, target))
                        return 1;
            } else if (truth > 0.0f) {
                // Above a parent without negative inheritance no negation can hide.
                if ((target->conceptFlags & kConceptNegativeParent) && !(relation->data.flags & kRelationNoExpand) &&
                    walk.Mark(target))
                    *queue.Push() = target;
            }
        }
    }
    return 0;
}

bool CONCEPT::ElementIsA(INTERFACEABLE* child, INTERFACEABLE* parent)
{
    if (!child || !parent)
        return false;
    if (child == parent)
        return true;
    CONCEPT* c = CONCEPT::Cast(child);
    CONCEPT* p = CONCEPT::Cast(parent);
    return c && p && CONCEPT::IsA(c, p);
}
