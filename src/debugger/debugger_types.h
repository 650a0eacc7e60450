// The debugger's registered types and the class tables of every registered
// type.
//
// `PTR_ARRAY` and `REL_CORE_PTR` give a type to two kinds of data of another
// process that are not interfaceable objects: a pointer array and a
// stand-alone relation core. The watch window never takes their records
// from their pools (its copies live in its own allocator): the descriptors
// serve as type tags. `MEMORY_DEBUGGER` is completed by the memory viewer's
// main tool window.
//
// The class table of a type is the first word of an object of its class, read
// from a temporary object built and destroyed for the purpose; an object of
// another instance of this program carries the same table moved by the
// difference of the two load bases.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Registration
// [SECTION] Class tables
#pragma once

#include "memory/model/relation.h"
#include "memory/model/type_registry.h"

#include <cstdint>

struct INTERFACEABLE;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

// A pointer array {count, capacity, elements} whose elements are
// interfaceable objects: the layout of DYN_ARRAY<INTERFACEABLE*>.
struct PTR_ARRAY {
    int32_t count;
    int32_t capacity;
    INTERFACEABLE** elements;
};

// A relation core record as it lies in memory (bit 0 of its flags set when
// an element embeds it).
struct REL_CORE_PTR {
    RELATION_DATA_t core;
};

constexpr uint32_t kPtrArrayTypeId = 0x9CDF3142;  // Crc32("PTR_ARRAY")
constexpr uint32_t kRelCorePtrTypeId = 0x4583F94F; // Crc32("REL_CORE_PTR")

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

// Completes the debugger's types; runs at start-up, and again harmlessly.
void CompleteDebuggerTypes();

TYPE_DESC* PtrArrayType();
TYPE_DESC* RelCorePtrType();

//-------------------------------------------------------------------------
// [SECTION] Class tables
//-------------------------------------------------------------------------

// The class table of the type's objects, or null for a type without one
// (records) or without a factory yet.
const void* ClassTableOfType(const TYPE_DESC* desc);

// The registered type whose objects carry that class table, or null.
TYPE_DESC* TypeOfClassTable(const void* classTable);
