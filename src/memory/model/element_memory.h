// The memory an element lives in, and one of that memory's well-known
// concepts, for code that holds an element rather than its memory. Both
// answer null without an element or without a memory.
#pragma once

#include "memory/model/memory.h"

inline MEMORY* MemoryOf(const INTERFACEABLE* element)
{
    return element ? INTERFACEABLE::GetMemory(element) : nullptr;
}

inline CONCEPT* Handle(const INTERFACEABLE* element, ACCESS_INDEX index)
{
    MEMORY* memory = MemoryOf(element);
    return memory ? memory->GetAccessConcept(index) : nullptr;
}
