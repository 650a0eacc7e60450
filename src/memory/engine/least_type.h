// Completing a type that the object model registered in its least form (no
// record size): the engine gives it its record, pool cells and hooks when the
// program starts.
#pragma once

#include "memory/model/type_registry.h"

#include <cstdint>

// A descriptor that already has a size is left alone (registering twice
// answers the same descriptor), and so is one whose pool already handed out
// cells of the least size.
void CompleteLeastType(TYPE_DESC* desc, int32_t objectSize, TYPE_DESTROY_HOOK destroyHook, TYPE_FACTORY factory,
                       TYPE_DUMP_READ_HOOK readHook);
