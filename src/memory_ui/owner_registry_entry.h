// An object's entry in its memory's owner registry, which maps a type
// identifier to the one object of that type beside the memory.
#pragma once

#include "memory/model/interfaceable.h"

#include <cstdint>

// With a live registry, maps typeId to the object (in place of an earlier
// object of the type) and makes the registry the object's; a null or
// not-live registry leaves the object outside any.
void EnterOwnerRegistry(vMEMORY* object, uint32_t typeId, OWNER_REGISTRY* registry);

// Takes the object out of its registry's entry for typeId when the entry
// still holds it (a later object of the type keeps its own entry).
void LeaveOwnerRegistry(vMEMORY* object, uint32_t typeId);
