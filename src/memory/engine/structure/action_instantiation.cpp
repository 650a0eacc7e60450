// Action instantiation and naming: an action concept becomes an action
// relation with one concept per role (roles of one slot group share one
// instance), role concepts are derived from the action's name ("eatAction"
// gives "eatActor", "eatTarget" ...), and a result gets the action that makes it.
//
// Index of this file:
// [SECTION] Role concepts
// [SECTION] Instantiation
//
// Callers hold the memory lock. Relies on the sub-elements and slot groups
// of sub_elements.cpp and the naming helpers of memory/model/action_naming.h.
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/sub_elements.h"
#include "memory/model/action_naming.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cstdio>

namespace {

// Room for a derived name; CONCEPT::SetName keeps fewer characters anyway.
constexpr int32_t kRoleNameSize = 256;
// MEMORY::CreateConcept flag: the new concept is an instance (instance level 1).
constexpr uint32_t kCreateInstance = 0x200;

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Role concepts
//-------------------------------------------------------------------------

CONCEPT* MEMORY::DeriveActionConcept(CONCEPT* node, int32_t index)
{
    if (!node || index < 0 || index >= kRoleCount)
        return nullptr;
    char prefix[kRoleNameSize];
    ActionNamePrefix("Action", node, prefix, kRoleNameSize);
    char role[kRoleNameSize];
    std::snprintf(role, sizeof role, "%s", RoleConceptName(this, index));
    // A role name ends a compound name: its first letter is a capital.
    const unsigned char first = static_cast<unsigned char>(role[0]);
    if (first >= 97 && first <= 127)
        role[0] = static_cast<char>(first - 32);
    char name[2 * kRoleNameSize];
    std::snprintf(name, sizeof name, "%s%s", prefix, role);

    if (IsInstanceConcept(node) || CONCEPT::HasChild(node))
        if (CONCEPT* existing = FindConceptByName(name))
            return existing;
    CONCEPT* made = CreateConcept(nullptr, name, kCreateInstance, 1.0f);
    if (!made)
        return nullptr;
    if (WEIGHT_RECORD* weight = INTERFACEABLE::GetWeightRecord(node))
        INTERFACEABLE::SetWeightRecord(made, *weight);
    // The parents are read first: adding parents to the new concept does not
    // change them, but an iterator alive meanwhile would defer the changes.
    DYN_ARRAY<CONCEPT*> roles;
    {
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* parent = CONCEPT::NextParentConcept(node, &it)) {
            if (!(parent->conceptFlags & kConceptAction))
                continue;
            // The parents' roles are read, never made: asking a role of an
            // instance must not create roles up the whole action hierarchy.
            if (CONCEPT* parentRole = CONCEPT::GetSubElement(parent, index, 0))
                *roles.Push() = parentRole;
        }
    }
    for (CONCEPT* parentRole : roles)
        if (parentRole != made && !CONCEPT::IsA(made, parentRole))
            CONCEPT::AddParent(made, parentRole, 1.0f, 0);
    return made;
}

CONCEPT* MEMORY::CreateSubElementConcept(CONCEPT* action, int32_t index)
{
    return DeriveActionConcept(action, index);
}

//-------------------------------------------------------------------------
// [SECTION] Instantiation
//-------------------------------------------------------------------------

CONCEPT* MEMORY::CreateAndInstantiate(CONCEPT* parent, const char* name)
{
    CONCEPT* node = CreateConcept(parent, name, 0x200, 1.0f);
    if (node)
        InstantiateAction(node, nullptr);
    return node;
}

RELATION* MEMORY::InstantiateAction(CONCEPT* action, const ROLE_SLOTS_t* initial)
{
    if (!action)
        return nullptr;
    SLOT_GROUPS_t groups = CONCEPT::GetSlotGroups(action);
    if (!CONCEPT::HasParent(action)) {
        groups.word[3] |= 0xFFFF0000u;
        groups.word[4] |= 0xFFFF0000u;
    }
    char prefix[kRoleNameSize];
    ActionNamePrefix("Action", action, prefix, kRoleNameSize);
    CONCEPT* modelConcept = (action->conceptFlags & kConceptAction) ? action : GetAccessConcept(AX_Action);
    const ROLE_SLOTS_t model = modelConcept ? CONCEPT::GetRoleSlots(modelConcept) : ROLE_SLOTS_t{};

    ROLE_SLOTS_t values;
    if (initial)
        values = *initial;
    else
        values.slot[1] = action;

    for (int32_t i = 0; i < kRoleCount; ++i) {
        CONCEPT* element = model.slot[i];
        if (values.slot[i] || !groups.HasGroup(i) || !element || element == action)
            continue;
        CONCEPT* value = element;
        if (!IsInstanceConcept(element)) {
            value = CreateConcept(element, nullptr, kCreateInstance, 1.0f);
            if (!value)
                continue;
            value->SetName("%s%s", prefix, RoleConceptName(this, i));
        }
        values.slot[i] = value;
        for (int32_t j = i + 1; j < kRoleCount; ++j) {
            if (!groups.HasGroup(j) || groups.Group(j) != groups.Group(i))
                continue;
            values.slot[j] = value;
            // A value that already is a kind of the element gets no second
            // parent relation to it (nor one to itself).
            CONCEPT* further = model.slot[j];
            if (further && further != value && !CONCEPT::IsA(value, further))
                CONCEPT::AddParent(value, further, 1.0f, 0);
        }
    }

    action->conceptFlags |= kConceptAction;
    RELATION* relation =
        NewRelation(RELATION_DATA_t(values.slot[0], action, values.slot[2], values.slot[3], 1.0f, 0), 0);
    if (!relation)
        return nullptr;
    if (RELATION::GetInterface(action)) {
        // The action already stands for a relation and a cluster holds one
        // relation: the new one merges into it and goes back to its pool, so
        // the survivor is the action relation. (Done here rather than through
        // GetOrCreateRelationConcept, which reads the relation after the merge.)
        INTERFACEABLE::Attach(action, relation, 1);
        relation = RELATION::GetInterface(action);
    } else {
        GetOrCreateRelationConcept(relation, action);
    }
    if (!relation)
        return nullptr;
    if (CONCEPT* result = values.slot[5]) {
        if (CONCEPT* link = GetAccessConcept(AX_resultAction))
            RELATION_DATA_t(result, link, action, nullptr, 1.0f, 0).CreateRelation(0, kTruthUnset);
    }
    if (CONCEPT* tool = values.slot[4]) {
        CONCEPT* use = GetAccessConcept(AX_useAction);
        if (use && values.slot[0])
            RELATION_DATA_t(values.slot[0], use, tool, nullptr, 1.0f, 0).CreateRelation(0, kTruthUnset);
    }
    return relation;
}

RELATION* MEMORY::CreateResultAction(CONCEPT* result)
{
    if (!result)
        return nullptr;
    CONCEPT* owner = CONCEPT::FindResultOwner(result);
    if (!owner)
        owner = GetAccessConcept(AX_Action);
    if (!owner)
        return nullptr;
    char prefix[kRoleNameSize];
    ActionNamePrefix("Result", result, prefix, kRoleNameSize);
    CONCEPT* instance = CreateConcept(owner, nullptr, kCreateInstance, 1.0f);
    if (!instance)
        return nullptr;
    instance->SetName("%sAction", prefix);
    ROLE_SLOTS_t initial;
    initial.slot[1] = instance;
    initial.slot[5] = result;
    return InstantiateAction(instance, &initial);
}
