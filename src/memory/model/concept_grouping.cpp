// Generalising two concepts: grouping them under a new instance of their
// nearest common ancestor, and the duplicate marker that the sibling search
// reads. Callers hold the memory lock.
#include "memory/model/concept_merge.h"

#include "memory/model/core_types.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"

CONCEPT* CONCEPT::GroupUnderCommonAncestor(CONCEPT* first, CONCEPT* second, INTERFACEABLE* ignored)
{
    (void)ignored;
    MEMORY* memory = first ? INTERFACEABLE::GetMemory(first) : nullptr;
    if (!memory || !second)
        return nullptr;
    CONCEPT* ancestor = FindNearestCommonAncestor(first, second, nullptr, 0, nullptr);
    // Without a common ancestor there is nothing to make an instance of: a
    // parentless group would cut both concepts off from their classes.
    if (!ancestor)
        return nullptr;
    if (ancestor == first || ancestor == second)
        return ancestor;
    CONCEPT* group = memory->CreateConcept(ancestor, nullptr, kGroupConceptFlags, 1.0f);
    if (!group)
        return nullptr;
    AddParent(first, group, 1.0f);
    AddParent(second, group, 1.0f);
    return group;
}

DOUBLOON_t* CONCEPT::AddDuplicateMarker(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    DOUBLOON_t* marker = memory ? DOUBLOON_t::Create(memory) : nullptr;
    if (!marker)
        return nullptr;
    INTERFACEABLE::Attach(node, marker, 1);
    return marker;
}
