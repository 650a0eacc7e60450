// The planned merge of two concepts: the similarity gate, the plan, the
// decision between the four actions of a strategy table, the actions, and
// the queue of relation ends that relation merges leave to the concept merge.
//
// Index of this file:
// [SECTION] Depth and the queue of relation ends
// [SECTION] Planned merge
// [SECTION] Actions
// [SECTION] Strategy tables
//
// Callers hold the memory lock.
#include "memory/model/concept_merge.h"

#include "core/log.h"
#include "memory/model/memory.h"
#include "memory/model/similarity.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Depth and the queue of relation ends
//-------------------------------------------------------------------------

// Merges nest (an absorb merges relations, whose ends merge as concepts):
// the depth of the current thread's merges, bounded by kMaxMergeDepth.
thread_local int32_t t_mergeDepth = 0;

// Work done once the outermost merge is over: the nested merges must not
// destroy what the merge above them still holds.
struct QUEUED_END {
    MEMORY* memory;
    RELATION* relation;
    int32_t relationId;
    int32_t index;
    CONCEPT* own;
    int32_t ownId;
    CONCEPT* other;
    int32_t otherId;
};
thread_local std::vector<QUEUED_END> t_queuedEnds;
thread_local bool t_mergingQueue = false;
// One run of the queue replaces at most this many ends: merges that keep
// queuing new ones (cyclic data) end with the rest dropped.
constexpr int32_t kMaxQueuedMerges = 4096;

class MERGE_DEPTH {
public:
    MERGE_DEPTH() { t_mergeDepth += 1; }
    ~MERGE_DEPTH() { t_mergeDepth -= 1; }
    MERGE_DEPTH(const MERGE_DEPTH&) = delete;
    MERGE_DEPTH& operator=(const MERGE_DEPTH&) = delete;
};

// The element of the table whose identifier is id, when it is still that
// element: an absorbed element hands its identifier on and a destroyed
// one leaves the index, so a stale pointer is never taken for a live one.
// The queue outlives nothing: a memory that ended since an entry was queued
// is no longer in the process-wide list, and its entries are dropped.
bool IsLiveMemory(const MEMORY* memory)
{
    MEMORIES_LIST* list = GetMemoriesList();
    if (!memory || !list)
        return false;
    for (vMEMORY* live : *list)
        if (live == static_cast<const vMEMORY*>(memory))
            return true;
    return false;
}

bool StillRegistered(MEMORY* memory, STATIC_TYPE type, const void* element, int32_t id)
{
    if (!memory || !element || id < 0)
        return false;
    TYPE_TABLE* table = memory->GetTableFor(StaticType(type));
    return table && IdIndexFindExact(table, id, 0) == element;
}

// An inheritance end that would close a cycle or make the relation reflexive
// would delete the relation: such an end is not merged.
bool EndFits(RELATION* relation, int32_t index, CONCEPT* replacement)
{
    const RELATION_DATA_t& d = relation->data;
    if (!(ConceptFlagsOf(d.L) & kConceptInheritanceLink))
        return true;
    CONCEPT* s = CONCEPT::Cast(d.S);
    CONCEPT* t = CONCEPT::Cast(d.T);
    if (index == 0 && t && (t == replacement || CONCEPT::IsA(t, replacement)))
        return false;
    if (index == 2 && s && (s == replacement || CONCEPT::IsA(replacement, s)))
        return false;
    return true;
}

} // namespace

void QueueRelationEndMerge(RELATION* relation, int32_t index, INTERFACEABLE* ownEnd, INTERFACEABLE* otherEnd)
{
    if (!relation || index < 0 || index > 3 || index == 1)
        return;
    CONCEPT* own = CONCEPT::Cast(ownEnd);
    CONCEPT* other = CONCEPT::Cast(otherEnd);
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    // Only registered elements can be found again once the merge is over.
    if (!memory || !own || !other || own == other || relation->id < 0 || own->id < 0 || other->id < 0)
        return;
    // Nobody ran the queue for long: the oldest entries are the stalest.
    if (t_queuedEnds.size() >= static_cast<size_t>(kMaxQueuedMerges))
        t_queuedEnds.erase(t_queuedEnds.begin());
    t_queuedEnds.push_back({memory, relation, relation->id, index, own, own->id, other, other->id});
}

int32_t QueuedRelationEndCount()
{
    return static_cast<int32_t>(t_queuedEnds.size());
}

int32_t MergeQueuedRelationEnds()
{
    if (t_mergingQueue || t_mergeDepth > 0)
        return 0;
    t_mergingQueue = true;
    int32_t replaced = 0;
    int32_t runs = 0;
    size_t next = 0;
    while (next < t_queuedEnds.size()) {
        if (++runs > kMaxQueuedMerges) {
            LogPrintf("MERGE : %d queued relation ends dropped\n", static_cast<int32_t>(t_queuedEnds.size() - next));
            break;
        }
        QUEUED_END q = t_queuedEnds[next++];
        if (!IsLiveMemory(q.memory) || !StillRegistered(q.memory, ST_RELATION, q.relation, q.relationId) ||
            !StillRegistered(q.memory, ST_CONCEPT, q.own, q.ownId) ||
            !StillRegistered(q.memory, ST_CONCEPT, q.other, q.otherId))
            continue;
        if (q.relation->data.End(q.index) != q.own)
            continue;
        CONCEPT* merged = CONCEPT::TryMerge(q.own, q.other, DefaultMergeStrategy());
        // The merge may have folded the relation or moved its end meanwhile.
        if (!merged || merged == q.own || IsDestroyedElement(q.relation) ||
            !StillRegistered(q.memory, ST_RELATION, q.relation, ElementIdOf(q.relation)) ||
            q.relation->data.End(q.index) != q.own || !EndFits(q.relation, q.index, merged))
            continue;
        if (q.relation->data.SetEnd(q.index, merged, 1) > 0)
            ++replaced;
    }
    t_queuedEnds.clear();
    t_mergingQueue = false;
    return replaced;
}

//-------------------------------------------------------------------------
// [SECTION] Planned merge
//-------------------------------------------------------------------------

CONCEPT* CONCEPT::TryMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy)
{
    if (!first || !second || first == second || !strategy)
        return nullptr;
    // Cyclic data can make merges call merges without end: past the bound
    // the merge answers "not merged".
    if (t_mergeDepth >= kMaxMergeDepth)
        return nullptr;
    CONCEPT* answer = nullptr;
    {
        MERGE_DEPTH depth;
        if (INTERFACEABLE::ComputeSimilarity(first, second, kSimilarityStore) == 0.0f)
            return nullptr;
        MERGE_PLAN plan;
        answer = PlanMerge(first, second, strategy, &plan, nullptr);
    }
    MergeQueuedRelationEnds();
    return answer;
}

CONCEPT* CONCEPT::PlanMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                            MERGE_STATS* statsOut)
{
    MERGE_PLAN local;
    MERGE_PLAN* used = plan ? plan : &local;
    MERGE_STATS stats;
    SemanticDistance(&stats, first, second, used);
    if (statsOut)
        *statsOut = stats;
    CONCEPT* answer = DecideMerge(first, second, strategy, used, &stats);
    // Called on its own (not from TryMerge), the merge is over here.
    MergeQueuedRelationEnds();
    return answer;
}

CONCEPT* CONCEPT::DecideMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                              const MERGE_STATS* stats)
{
    if (!first || !second || !strategy || !plan || !stats)
        return nullptr;
    // The rules read list A as the first concept's side.
    plan->OrientTo(first, second);
    auto run = [&](MERGE_ACTION_FN action, CONCEPT* f, CONCEPT* g) {
        return action ? action(f, g, plan, strategy->user) : nullptr;
    };
    if (MERGE_PLAN::Dominates(&plan->listA, &plan->listB))
        return run(strategy->addParent, first, second);
    if (MERGE_PLAN::Dominates(&plan->listB, &plan->listA))
        return run(strategy->addParent, second, first);
    if (stats->ratio > kConceptMergeThreshold)
        return run(strategy->absorb, first, second);
    if (stats->mergeable > kMergeGroupSize)
        return run(strategy->newParent, first, second);
    run(strategy->noMerge, first, second);
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Actions
//-------------------------------------------------------------------------

CONCEPT* MERGE_ACTION::None(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user)
{
    (void)first;
    (void)second;
    (void)plan;
    (void)user;
    return nullptr;
}

CONCEPT* MERGE_ACTION::AddParent(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user)
{
    (void)user;
    if (!first || !second)
        return nullptr;
    // The plan is turned to this pair: the second concept's matched
    // relations move onto the first, whichever side had fewer ends.
    if (plan && plan->OrientTo(first, second))
        MERGE_PLAN::RelinkEnds(&plan->listB, &plan->listA, second, first, 1);
    LogPrintf("MERGE : %s AddParent %s\n", INTERFACEABLE::GetName(second), INTERFACEABLE::GetName(first));
    CONCEPT::AddParent(second, first, 1.0f);
    return second;
}

CONCEPT* MERGE_ACTION::Absorb(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user)
{
    (void)user;
    if (!first || !second)
        return nullptr;
    LogPrintf("MERGE : %s Absorb %s\n", INTERFACEABLE::GetName(first), INTERFACEABLE::GetName(second));
    if (plan && plan->OrientTo(first, second))
        MERGE_PLAN::RelinkEnds(&plan->listB, &plan->listA, second, first, 0);
    if (second->flags & kElementMemoryOwned) {
        INTERFACEABLE::Attach(first, second, 1);
        const char* name = INTERFACEABLE::GetName(first);
        if (!std::strstr(name, "(MERGED)")) {
            // Copied: the renaming rewrites the text the name points into.
            char former[128];
            std::snprintf(former, sizeof(former), "%s", name);
            first->SetName("%s(MERGED)", former);
        }
    }
    return first;
}

CONCEPT* MERGE_ACTION::NewParent(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user)
{
    (void)user;
    MEMORY* memory = first ? INTERFACEABLE::GetMemory(first) : nullptr;
    if (!memory || !second)
        return nullptr;
    CONCEPT* parent = memory->AllocConcept(1);
    if (!parent)
        return nullptr;
    // The element id names it: an address is neither 32-bit nor unique once
    // the cell is reused.
    parent->SetName("Merge@%x", static_cast<uint32_t>(parent->id));
    if (plan && plan->OrientTo(first, second)) {
        const int32_t n = plan->listA.entries.count < plan->listB.entries.count ? plan->listA.entries.count
                                                                                : plan->listB.entries.count;
        for (int32_t i = n - 1; i >= 0; --i) {
            const MERGE_ENTRY& a = plan->listA.entries[i];
            const MERGE_ENTRY& b = plan->listB.entries[i];
            if (!b.mergeable)
                continue;
            RELATION* rx = a.relation;
            RELATION* ry = b.relation;
            int32_t goneX = 0;
            int32_t goneY = 0;
            if (IsUsableRelation(rx))
                rx->ReplaceEnd(first, parent, &goneX);
            if (IsUsableRelation(ry))
                ry->ReplaceEnd(second, parent, &goneY);
            if (goneX || goneY || !a.mergeable || rx == ry)
                continue;
            // Both now name the new parent: one cluster, one relation.
            if (IsUsableRelation(rx) && IsUsableRelation(ry))
                INTERFACEABLE::Attach(rx, ry, 1);
        }
    }
    CONCEPT::AddParent(first, parent, 1.0f);
    CONCEPT::AddParent(second, parent, 1.0f);
    return parent;
}

//-------------------------------------------------------------------------
// [SECTION] Strategy tables
//-------------------------------------------------------------------------

const MERGE_STRATEGY* DefaultMergeStrategy()
{
    static const MERGE_STRATEGY table = {MERGE_ACTION::Absorb, MERGE_ACTION::AddParent, MERGE_ACTION::None,
                                         MERGE_ACTION::NewParent, 0};
    return &table;
}

const MERGE_STRATEGY* ParentOnlyMergeStrategy()
{
    static const MERGE_STRATEGY table = {MERGE_ACTION::None, MERGE_ACTION::AddParent, MERGE_ACTION::None,
                                         MERGE_ACTION::None, 0};
    return &table;
}
