// Small operations the memory calls at fixed points: the timed step of a
// pipeline element, the matching of a concept's cluster members with those
// of its first parent, the concept that stands for a relation, and the
// per-concept steps of two of the update step's concept passes.
//
// Index of this file:
// [SECTION] PIPELINE_ELEM::Step
// [SECTION] Cluster members and parents
// [SECTION] Relation ends
// [SECTION] Concept pass steps
#include "memory/model/memory_utilities.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "platform/clock.h"

#include <cstddef>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] PIPELINE_ELEM::Step
//-------------------------------------------------------------------------

namespace {

bool IsQueuedIn(const INTERFACEABLE* element, MEMORY* memory)
{
    // A queued concept may have been destroyed since: checked before anything else.
    return !IsDestroyedElement(element) && vMEMORY::HasAttached(element->owner, memory);
}

// The stage field read as a signed 5-bit value: "on no element" (0x1F) reads
// as -1 and never equals an element's index.
int32_t StageOf(const INTERFACEABLE* element)
{
    const int32_t stage = static_cast<int32_t>(element->GetStage());
    return stage >= 16 ? stage - 32 : stage;
}

void SetStage(INTERFACEABLE* element, uint32_t stage)
{
    element->flags = (element->flags & ~kElementStageMask) | ((stage << kElementStageShift) & kElementStageMask);
}

} // namespace

int32_t PIPELINE_ELEM::Step(int32_t budgetMs)
{
    const int64_t budgetUs = static_cast<int64_t>(budgetMs) * 1000;
    TIME_BUDGET budget{platform::PerformanceCounter(), budgetUs, budgetUs};
    MEMORY* memory = pipeline ? pipeline->memory : nullptr;
    if (!memory || (memory->internalFlags & kMemoryStopping))
        return 0;
    if (!Begin())
        return 0;
    int32_t result = 0;
    int32_t done = 0;
    // Process may queue more elements here: the count is read at every turn.
    while (done < workList.count) {
        INTERFACEABLE* queued = workList[done];
        if (queued && IsQueuedIn(queued, memory) && StageOf(queued) == index) {
            Process(queued);
            if (IsQueuedIn(queued, memory) && StageOf(queued) == index) {
                SetStage(queued, kElementNotQueued);
                if (next)
                    next->Enqueue(queued, 0);
            }
        }
        // A stopping memory keeps every entry, and End is not called.
        if (memory->internalFlags & kMemoryStopping)
            return 1;
        ++done;
        if (budget.GetRemainingMs() <= 0.0) {
            result = 1;
            break;
        }
    }
    // Compacted once per step; the rest keeps its order.
    if (done > 0)
        workList.RemoveOrdered(0, done);
    End(&budget);
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Cluster members and parents
//-------------------------------------------------------------------------

void CONCEPT::MatchMembersWithParent(CONCEPT* node, CONCEPT* parent)
{
    INTERFACEABLE::CLUSTER* cluster = node ? node->cluster : nullptr;
    if (!cluster || !parent)
        return;
    INTERFACEABLE::CLUSTER* parentCluster = parent->cluster;
    if (!parentCluster) {
        if (INTERFACEABLE* member = INTERFACEABLE::CLUSTER::FindMember(cluster, parent->GetType()))
            member->OnParentMatched(parent);
        return;
    }
    // A member's operation may change the cluster: the count is read at every turn.
    for (int32_t i = 0; i < cluster->members.count; ++i) {
        INTERFACEABLE* member = cluster->members[i];
        if (!member || member->IsHidden())
            continue;
        if (INTERFACEABLE* counterpart = INTERFACEABLE::CLUSTER::FindMember(parentCluster, member->GetType()))
            member->OnParentMatched(counterpart);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Relation ends
//-------------------------------------------------------------------------

namespace {

// The match score of the record against the definition of a well-known
// action; 0 when that action has no definition.
float MatchDefinition(MEMORY* memory, const RELATION_DATA_t& record, ACCESS_INDEX action)
{
    CONCEPT* node = memory->GetAccessConcept(action);
    RELATION* definition = node ? CONCEPT::GetDefiningRelation(node) : nullptr;
    return definition ? record.MatchScore(&definition->data, 0) : 0.0f;
}

} // namespace

CONCEPT* MEMORY::PickRelationEnd(RELATION* relation)
{
    if (!relation)
        return nullptr;
    const RELATION_DATA_t& record = relation->data;
    CONCEPT* s = CONCEPT::Cast(record.S);
    CONCEPT* t = CONCEPT::Cast(record.T);
    if ((ConceptFlagsOf(record.L) & kConceptPositionLink) && s && (s->conceptFlags & kConceptAction))
        return s;
    if (MatchDefinition(this, record, AX_situationAction) != 0.0f) {
        CONCEPT* use = GetAccessConcept(AX_useAction);
        if (t && use && CONCEPT::IsA(t, use))
            return s;
    }
    if (MatchDefinition(this, record, AX_resultAction) == 0.0f)
        return nullptr;
    return t;
}

//-------------------------------------------------------------------------
// [SECTION] Concept pass steps
//-------------------------------------------------------------------------

int32_t RemoveDuplicatesPass(CONCEPT* node, int64_t timeLeft)
{
    (void)timeLeft;
    return CONCEPT::RemoveDuplicateRelations(node, 1);
}

int32_t RecomputeEnergiesPass(CONCEPT* node, int64_t timeLeft)
{
    (void)timeLeft;
    return node && CONCEPT::RecomputeEnergies(node) ? 1 : 0;
}
