// What the recogniser asks of the graph beside its own records: a parent
// made sure of, the concrete concept a class stands for in the conversation,
// and a new relation classified against the known actions.
#include "memory/engine/relation_classification.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

RELATION* CONCEPT::EnsureParent(CONCEPT* node, CONCEPT* parent)
{
    if (!node || !parent || node == parent)
        return nullptr;
    RELATION* found = nullptr;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &next)) {
        RELATION* relation = entry->relation;
        if (relation && relation->data.IsInheritance(node, parent)) {
            found = relation;
            break;
        }
    }
    if (!found)
        return AddParent(node, parent, 1.0f);
    if (const uint32_t* stamp = INTERFACEABLE::GetStampCounter(found))
        found->versionStamp = *stamp;
    return found;
}

CONCEPT* CONCEPT::FindPendingInstance(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory)
        return nullptr;
    for (INTERFACEABLE::CLUSTER* cluster : memory->pendingClusters) {
        if (!cluster || !(cluster->flags & kClusterPending))
            continue;
        CONCEPT* member = static_cast<CONCEPT*>(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_CONCEPT)));
        if (member && member != node && IsA(member, node))
            return member;
    }
    return nullptr;
}

CONCEPT* CONCEPT::FindContextInstance(CONCEPT* node)
{
    if (!node || !INTERFACEABLE::GetMemory(node))
        return nullptr;
    if (CONCEPT* pending = FindPendingInstance(node))
        return pending;
    return GetLatestChild(node);
}

int32_t RELATION::ClassifyAgainstActions(RELATION* relation, int withResults)
{
    return relation ? ClassifyRelation(relation, withResults) : 0;
}
