// Internal aggregation: when the children of a concept share a relation, the
// relation moves up to the concept (nearly every child has it) or to a new
// group concept under it that the sharing children join (at least four have
// it); and the `MergeRelations` pass that runs it on every concept.
//
// The children and their relations are read into lists before anything
// changes: moving a relation rewrites the relation arrays a walk would be
// reading. Callers hold the memory lock; the aggregation also holds
// "INTERNAL_AGGREGATION::Cs" for its whole run.
#include "memory/model/concept_merge.h"

#include "core/named_cs.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <vector>

namespace {

NAMED_CS& AggregationLock()
{
    static NAMED_CS lock("INTERNAL_AGGREGATION::Cs");
    return lock;
}

bool IsAlive(const INTERFACEABLE* element)
{
    return !IsDestroyedElement(element);
}

// The concepts that stand as S of a plain child relation of the concept.
std::vector<CONCEPT*> ChildrenOf(CONCEPT* node)
{
    std::vector<CONCEPT*> children;
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* e = CONCEPT::NextChild(node, &it, 0); e->relation; e = CONCEPT::NextChild(node, &it, 0))
        if (CONCEPT* child = CONCEPT::Cast(e->relation->data.S); child && child != node)
            children.push_back(child);
    return children;
}

bool IsChildOf(CONCEPT* child, CONCEPT* parent)
{
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(child, &next)) {
        if (IsPlainParentEntry(child, entry) && entry->relation->data.T == parent)
            return true;
    }
    return false;
}

struct END_REF {
    RELATION* relation;
    int32_t slot;
};

std::vector<END_REF> RelationsOf(CONCEPT* node)
{
    std::vector<END_REF> ends;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->relation)
            ends.push_back({entry->relation, entry->EndIndex()});
    }
    return ends;
}

bool Contains(const std::vector<RELATION*>& list, const RELATION* relation)
{
    for (const RELATION* r : list)
        if (r == relation)
            return true;
    return false;
}

// The record with the element at the slot, as a pattern: no flags, no level.
RELATION_DATA_t WithEndAt(const RELATION_DATA_t& record, int32_t slot, INTERFACEABLE* element)
{
    RELATION_DATA_t pattern = record;
    pattern.SetEnd(slot, element, 0);
    pattern.flags = 0;
    pattern.level = 0;
    return pattern;
}

// A relation of the pattern's S that matches it (own and inherited ones).
bool MatchingRelationExists(const RELATION_DATA_t& pattern)
{
    CONCEPT* from = CONCEPT::Cast(pattern.S);
    if (!from)
        return false;
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::SearchRelations(from, &found, &pattern, nullptr, 0);
    return found.entry->relation != nullptr;
}

// The relations of the other children that are R with that child at the slot.
void GatherSharing(std::vector<RELATION*>* list, CONCEPT* parent, CONCEPT* child, const RELATION_DATA_t& record,
                   int32_t slot)
{
    for (CONCEPT* other : ChildrenOf(parent)) {
        if (other == child)
            continue;
        RELATION_DATA_t pattern = WithEndAt(record, slot, other);
        CONCEPT* from = CONCEPT::Cast(pattern.S);
        if (!from)
            continue;
        RITER it(from, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            CONCEPT::SEARCH_RESULT found;
            CONCEPT::SearchRelations(from, &found, &pattern, &it, 0);
            RELATION* relation = found.entry->relation;
            if (!relation)
                break;
            if (found.entry->EndIndex() == slot && !Contains(*list, relation))
                list->push_back(relation);
        }
    }
}

// The concept the sharing children are grouped under: when the concept
// stands for a relation D, the face of a new relation <instance of D's S,
// the concept, instance of D's T, instance of D's P>; else a new instance of
// the concept.
CONCEPT* MakeGroupConcept(MEMORY* memory, CONCEPT* node)
{
    RELATION* face = RELATION::GetInterface(node);
    if (!face)
        return memory->CreateConcept(node, nullptr, kGroupConceptFlags, 1.0f);
    INTERFACEABLE* made[4] = {};
    for (int32_t i : {0, 2, 3}) {
        CONCEPT* end = CONCEPT::Cast(face->data.End(i));
        if (!end)
            continue;
        made[i] = memory->CreateConcept(end, nullptr, kGroupConceptFlags, 1.0f);
        if (!made[i])
            return nullptr;
    }
    CONCEPT* subject = CONCEPT::Cast(made[0]);
    if (!subject || !made[2])
        return nullptr;
    RELATION* relation = CONCEPT::CreateRelation(subject, node, made[2], made[3], 1.0f, 0);
    return relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
}

// The child leaves the concept for the group.
void MoveChildToGroup(CONCEPT* child, CONCEPT* parent, CONCEPT* group)
{
    if (!child)
        return;
    CONCEPT::RemoveParent(child, parent, nullptr);
    CONCEPT::AddParent(child, group, 1.0f);
}

// One relation of one child: gathered, generalised and moved. Answers true
// when the child left the concept for a group.
bool AggregateRelation(MEMORY* memory, CONCEPT* node, CONCEPT* child, RELATION* relation, int32_t slot,
                       int32_t instances, std::vector<CONCEPT*>* groups)
{
    const RELATION_DATA_t& record = relation->data;
    if (slot == 1)
        return false;
    if ((ConceptFlagsOf(record.S) & kConceptRoot) || (ConceptFlagsOf(record.T) & kConceptRoot))
        return false;
    if ((ConceptFlagsOf(record.L) & kConceptInheritanceLink) && record.FindSimilar(node, nullptr, nullptr) == node)
        return false;
    std::vector<RELATION*> sharing = {relation};
    GatherSharing(&sharing, node, child, record, slot);
    const int32_t shared = static_cast<int32_t>(sharing.size());
    if (shared <= 1)
        return false;
    const float ratio = instances > 0 ? static_cast<float>(shared) / static_cast<float>(instances) : 0.0f;
    const RELATION_DATA_t general = WithEndAt(record, slot, node);
    CONCEPT* s = CONCEPT::Cast(general.S);
    CONCEPT* t = CONCEPT::Cast(general.T);
    // A parent must not become a kind of its child.
    if (s && t && (s == t || CONCEPT::IsA(t, s)))
        return false;
    CONCEPT* link = CONCEPT::Cast(record.L);
    RELATION* defining = link ? CONCEPT::GetDefiningRelation(link) : nullptr;
    if (defining && general.Equals(defining->data))
        return false;
    if (MatchingRelationExists(general))
        return false;
    for (int32_t i = static_cast<int32_t>(sharing.size()) - 1; i >= 0; --i)
        if (!WithEndAt(sharing[i]->data, slot, node).Equals(general))
            sharing.erase(sharing.begin() + i);
    if (sharing.empty() || sharing[0] != relation)
        return false;
    if (ratio > kAggregationSharingRatio) {
        if (relation->data.SetEnd(slot, node, 1) < 0)
            return false;
        for (size_t i = sharing.size() - 1; i >= 1; --i) {
            if (!IsAlive(sharing[i]))
                continue;
            // Marked: the fold keeps the moved relation's truth as it is.
            sharing[i]->data.flags |= kRelationMarked;
            INTERFACEABLE::Attach(relation, sharing[i], 1);
        }
        return false;
    }
    if (static_cast<int32_t>(sharing.size()) < kAggregationGroupMinimum)
        return false;
    CONCEPT* group = MakeGroupConcept(memory, node);
    if (!group || !IsAlive(relation))
        return false;
    groups->push_back(group);
    CONCEPT* first = CONCEPT::Cast(relation->data.End(slot));
    if (relation->data.SetEnd(slot, group, 1) < 0)
        return false;
    MoveChildToGroup(first, node, group);
    for (size_t i = sharing.size() - 1; i >= 1; --i) {
        RELATION* other = sharing[i];
        if (!IsAlive(other))
            continue;
        CONCEPT* moved = CONCEPT::Cast(other->data.End(slot));
        other->data.flags |= kRelationMarked;
        INTERFACEABLE::Attach(relation, other, 1);
        MoveChildToGroup(moved, node, group);
    }
    return true;
}

} // namespace

void CONCEPT::AggregateChildRelations(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory)
        return;
    CS_GUARD guard(AggregationLock());
    const int32_t instances = CountInstances(node, 0);
    std::vector<CONCEPT*> groups;
    for (CONCEPT* child : ChildrenOf(node)) {
        // A child destroyed or moved by an earlier fold is no child any more;
        // a group made here is not one of the children that were read.
        bool made = false;
        for (CONCEPT* g : groups)
            made = made || g == child;
        if (made || !IsAlive(child) || !IsChildOf(child, node))
            continue;
        for (const END_REF& e : RelationsOf(child)) {
            if (!IsAlive(e.relation) || e.relation->data.End(e.slot) != child)
                continue;
            if (AggregateRelation(memory, node, child, e.relation, e.slot, instances, &groups))
                break;
            if (!IsAlive(child) || !IsChildOf(child, node))
                break;
        }
    }
}

void MergeRelations(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!table)
        return;
    // Read first: the aggregation adds group concepts to the table.
    std::vector<CONCEPT*> concepts;
    for (void* element : table->elements)
        concepts.push_back(static_cast<CONCEPT*>(element));
    for (CONCEPT* node : concepts)
        if (IsAlive(node))
            CONCEPT::AggregateChildRelations(node);
}
