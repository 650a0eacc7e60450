// Completing a type that the object model registered in its least form (no
// record size): the engine gives it its record, pool cells and hooks when the
// program starts.
#pragma once

#include "memory/model/element_create.h"
#include "memory/model/type_registry.h"

#include <cstdint>

// A descriptor that already has a size is left alone (registering twice
// answers the same descriptor), and so is one whose pool already handed out
// cells of the least size.
void CompleteLeastType(TYPE_DESC* desc, int32_t objectSize, TYPE_DESTROY_HOOK destroyHook, TYPE_FACTORY factory,
                       TYPE_DUMP_READ_HOOK readHook);

// The descriptor when it holds records of T's size, else null (a registration
// that kept another size).
template <typename T>
TYPE_DESC* DescOfSize(TYPE_DESC* desc)
{
    return desc && desc->objectSize == static_cast<int32_t>(sizeof(T)) ? desc : nullptr;
}

// Completes a pooled element type with T's record, destroy hook and factory;
// its descriptor, or null when it holds records of another size.
template <typename T>
TYPE_DESC* CompleteElementType(TYPE_DESC* desc, TYPE_DUMP_READ_HOOK readHook = nullptr)
{
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(T)), DestroyPooled<T>, ConstructInStorage<T>, readHook);
    return DescOfSize<T>(desc);
}
