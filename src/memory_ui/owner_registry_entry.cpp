// EnterOwnerRegistry: an object's entry in its memory's owner registry.
#include "memory_ui/owner_registry_entry.h"

void EnterOwnerRegistry(vMEMORY* object, uint32_t typeId, OWNER_REGISTRY* registry)
{
    if (!registry || registry == NotLiveRegistry())
        return;
    // One entry per type: a second object overwrites the value in the existing node, including one
    // that LeaveOwnerRegistry set to zero.
    if (ID_TREE_NODE* node = registry->Find(typeId))
        node->value = reinterpret_cast<uintptr_t>(object);
    else
        registry->Insert(typeId, reinterpret_cast<uintptr_t>(object));
    object->ownerRegistry = registry;
}

void LeaveOwnerRegistry(vMEMORY* object, uint32_t typeId)
{
    OWNER_REGISTRY* registry = object->ownerRegistry;
    if (!registry || registry == NotLiveRegistry())
        return;
    // If A entered, then B under the same typeId, A's leaving finds B's address and changes
    // nothing.
    if (ID_TREE_NODE* node = registry->Find(typeId); node && node->value == reinterpret_cast<uintptr_t>(object))
        node->value = 0;
}
