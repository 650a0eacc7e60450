// The group base: the subject role of "groupAction", under which every
// concept that stands for a group is placed.
#include "memory/model/concept.h"
#include "memory/model/memory.h"

namespace {

CONCEPT* GroupBase(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* groupAction = memory ? memory->GetAccessConcept(AX_groupAction) : nullptr;
    return groupAction ? CONCEPT::GetSubElement(groupAction, 0, 0) : nullptr;
}

} // namespace

RELATION* CONCEPT::AddParentToGroupBase(CONCEPT* node)
{
    CONCEPT* base = GroupBase(node);
    return base ? AddParent(node, base, 1.0f) : nullptr;
}

int32_t CONCEPT::IsGroupMember(CONCEPT* node)
{
    CONCEPT* base = GroupBase(node);
    return base && IsA(node, base) ? 1 : 0;
}
