// The program's own exports: the registry of the callbacks, panels and data
// that other parts bind by name at run time (actuator callbacks named in the
// memory dump, demo panels named in notes, the memory-UI object, the
// debugger's entry and "MemProcInfo"), and the record of the program's own
// module that answers from it.
//
// A name read from a file or the network can only ever reach an entry of this
// registry, never an arbitrary symbol of the program or of a library: the
// registry is filled at static initialisation by one BREVANTA_EXPORT per
// entry and nothing else adds to it.
//
// Index of this file:
// [SECTION] Export entries
// [SECTION] Registry
// [SECTION] MODULE_RECORD
#pragma once

#include "core/dyn_array.h"

#include <cstdint>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] Export entries
//-------------------------------------------------------------------------

// Where a name is expected, a value up to this one is an export's ordinal
// index instead (its position in the export list), as with MakeExportOrdinal.
constexpr uintptr_t kMaxExportOrdinal = 0xFFFE;
// Ordinal index of an export that cannot be reached by index.
constexpr uint16_t kNoExportOrdinal = 0xFFFF;

// Flag bit: the export lies in the module's ".text" section.
constexpr uint32_t kExportInText = 0x1;

struct EXPORT_ENTRY {
    const char* name;      // not owned: in the registration or the mapped module file
    uint16_t ordinalIndex; // position in the export list, kNoExportOrdinal past 0xFFFE
    uintptr_t address;     // absolute for the registry, relative to the module for a module file
    uint32_t nameId;       // Crc32 of the name, 0 for an empty name
    uint32_t flags;
};

// The name-or-index argument that asks for the export at index.
inline const char* MakeExportOrdinal(uint16_t index)
{
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(index));
}

inline bool IsExportOrdinal(const char* nameOrOrdinal)
{
    return reinterpret_cast<uintptr_t>(nameOrOrdinal) <= kMaxExportOrdinal;
}

//-------------------------------------------------------------------------
// [SECTION] Registry
//-------------------------------------------------------------------------

// One registry entry. Made only by BREVANTA_EXPORT, at static
// initialisation: the constructor appends the entry to the registry, whose
// order is the order of the ordinal indices.
struct EXPORT_REGISTRATION {
    const char* name;
    uintptr_t address;
    const EXPORT_REGISTRATION* next = nullptr;

    EXPORT_REGISTRATION(const char* exportName, uintptr_t exportAddress);
    EXPORT_REGISTRATION(const EXPORT_REGISTRATION&) = delete;
    EXPORT_REGISTRATION& operator=(const EXPORT_REGISTRATION&) = delete;
};

// The first entry of the registry (null when it is empty); entries follow by next.
const EXPORT_REGISTRATION* FirstExportRegistration();

// Registers a function or data object under the name of the identifier
// `name`, at namespace scope in the file that defines it:
//     BREVANTA_EXPORT(Actuator_SayAction, &Actuator_SayAction);
// A definition that other processes or plug-ins look up in the module file
// ("MemProcInfo") is also declared extern "C", so that the file's dynamic
// symbol carries the plain name. The registering file must be linked into the
// program: in a static library, a file that nothing else references is left out.
#define BREVANTA_EXPORT(name, address)                                                                     \
    static EXPORT_REGISTRATION brevantaExport_##name(#name, reinterpret_cast<uintptr_t>(address))

//-------------------------------------------------------------------------
// [SECTION] MODULE_RECORD
//-------------------------------------------------------------------------

// The program's own module with its exports, resolved from the registry. The
// export cache grows as names are looked up (it holds registry entries in
// registry order, up to the last one resolved) and never shrinks.
struct MODULE_RECORD {
    uintptr_t module;   // base address of the module that holds this code
    uint32_t processId;
    DYN_ARRAY<EXPORT_ENTRY> exports;
    const EXPORT_REGISTRATION* lastResolved = nullptr;
    // The registry may still grow after the record is built (registrations of
    // files initialised later), and any thread may look up: the cache is
    // guarded.
    std::mutex lock;

    // resolveAll: every export of the registry is cached at once.
    explicit MODULE_RECORD(bool resolveAll);
    MODULE_RECORD(const MODULE_RECORD&) = delete;
    MODULE_RECORD& operator=(const MODULE_RECORD&) = delete;

    // The record of the program's own module, built at start-up with every
    // export resolved.
    static MODULE_RECORD& Own();

    // Address of the export named nameOrOrdinal, or of the export at that
    // ordinal index when the value is 1 to kMaxExportOrdinal (MakeExportOrdinal);
    // null for an unknown name, an index past the registry, or a null or
    // empty name. The cache answers first.
    void* FindExport(const char* nameOrOrdinal);

    // Resolves registry entries after the cached ones, appending each to the
    // cache, until one matches (by ordinal index when nameOrOrdinal is one, else
    // by nameId and name); returns it. A null nameOrOrdinal resolves every
    // entry and returns null. The lock is held by the caller.
    const EXPORT_ENTRY* ResolveExports(const char* nameOrOrdinal, uint32_t nameId);
};
