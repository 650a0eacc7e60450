// The process-wide object store: objects named by a 32-bit identifier that
// exist once per process whichever module asks for them ("TypeList",
// "Memories", the "pAlloc%d" slots). The attach protocol of the common heap is
// in heap_attach.h.
//
// 64-bit: the system's records were first laid out for a 32-bit build.
// Pointers are native here, and a field that holds "a pointer or an integer"
// is pointer-sized (the named slots, tree values, thread words); file and wire
// formats keep their stated sizes.
#pragma once

#include <cstdint>

// Returns the object stored under id, creating it (size bytes from the common
// heap, not cleared) when absent. *created is 1 when this call made it, else 0;
// a second caller gets the first object whatever size it asks. Serialised: any
// thread may call it.
void* GetOrAllocateGlobalModuleObject_INTERNAL(uint32_t id, int32_t size, int32_t* created);

// How code of any module reaches the store.
void* GetOrAllocateGlobalModuleObject(uint32_t id, int32_t size, int32_t* created);

// A pointer-sized process-wide slot named by the CRC-32 of text; 0 when new.
uintptr_t* GetNamedGlobalSlot(const char* text);
