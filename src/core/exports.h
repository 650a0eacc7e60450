// The program's own exports: the registry of the callbacks, panels and data
// that other parts bind by name at run time (actuator callbacks named in the
// memory dump, demo panels named in notes, the memory-UI object, the
// debugger's entry and "MemProcInfo"), and the record of the program's own
// module that answers from it.
//
// A name read from a file or the network can only ever reach an entry of this
// registry, never an arbitrary symbol of the program or of a library: the
// registry is filled at static initialisation by one BREVANTA_EXPORT per
// entry and nothing else adds to it. Each entry has a kind, checked against
// the entry's signature when it is registered, and every look-up names the
// kind its caller will use the entry as: a name of another kind (a data block
// named where a callback is bound) is refused and logged, never called.
//
// Index of this file:
// [SECTION] Export kinds and their signatures
// [SECTION] Export entries
// [SECTION] Registry
// [SECTION] MODULE_RECORD
#pragma once

#include "core/dyn_array.h"

#include <concepts>
#include <cstdint>
#include <mutex>

struct GX_DEVICE;
struct ImGuiContext;
struct INTERFACEABLE;
struct MEMORY;
struct RELATION;

//-------------------------------------------------------------------------
// [SECTION] Export kinds and their signatures
//-------------------------------------------------------------------------

// What a registry entry is, and so how a caller that binds it may use it.
enum class EXPORT_KIND : uint8_t {
    NONE,              // a symbol read from a module file: no typed look-up reaches it
    ACTUATOR_CALLBACK, // run by a triggered actuator, with the action's relation
    SIDE_ACTION_CHECK, // scores two positioned elements
    DEMO_PANEL,        // drawn by a note's card, once per frame
    MEMORY_UI_OBJECT,  // gives the module's memory-UI object
    DEBUGGER_ENTRY,    // opens the watch window on another running instance
    DATA,              // a data block, never called
    MEMORY_PLUGIN_LOADER, // gives a memory tool window a panel of its module
};

// The kind's name as the log writes it ("actuator callback").
const char* ExportKindName(EXPORT_KIND kind);

using ACTUATOR_CALLBACK = float (*)(RELATION* action);
using SIDE_ACTION_CHECK = float (*)(INTERFACEABLE* first, INTERFACEABLE* second);
using DEMO_PANEL = void (*)(MEMORY* memory);
using GET_MEMORY_UI_OBJECT = void* (*)();
// (the tool window's UI context, its graphics device, the memory) -> the
// module's panel (its class belongs to the memory viewer), or null.
using MEMORY_PLUGIN_LOADER = void* (*)(ImGuiContext* ui, GX_DEVICE* device, MEMORY* memory);
// (process id, offset of the target's "MemProcInfo" from its module's base,
// text of an object address to watch or null) -> 0 when the window closes.
using DEBUGGER_ENTRY = int32_t (*)(uint32_t processId, uint32_t memProcInfoOffset, const char* watchAddress);

// The pointer type of each kind: what its registrations must be and what its
// look-ups answer. A data block is any object (never a function).
template <EXPORT_KIND Kind>
struct EXPORT_SIGNATURE;
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::ACTUATOR_CALLBACK> {
    using type = ACTUATOR_CALLBACK;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::SIDE_ACTION_CHECK> {
    using type = SIDE_ACTION_CHECK;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::DEMO_PANEL> {
    using type = DEMO_PANEL;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::MEMORY_UI_OBJECT> {
    using type = GET_MEMORY_UI_OBJECT;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::DEBUGGER_ENTRY> {
    using type = DEBUGGER_ENTRY;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::MEMORY_PLUGIN_LOADER> {
    using type = MEMORY_PLUGIN_LOADER;
};
template <>
struct EXPORT_SIGNATURE<EXPORT_KIND::DATA> {
    using type = const void*;
};

// True when address may be registered as an entry of that kind: exactly the
// kind's function type (no conversion exists between function pointers), or
// any object pointer for a data block.
template <EXPORT_KIND Kind, typename Address>
concept EXPORTABLE_AS = std::convertible_to<Address, typename EXPORT_SIGNATURE<Kind>::type> &&
                        (Kind == EXPORT_KIND::DATA || std::same_as<Address, typename EXPORT_SIGNATURE<Kind>::type>);

template <EXPORT_KIND Kind, typename Address>
    requires EXPORTABLE_AS<Kind, Address>
uintptr_t ExportAddress(Address address)
{
    return reinterpret_cast<uintptr_t>(static_cast<typename EXPORT_SIGNATURE<Kind>::type>(address));
}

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
    EXPORT_KIND kind;      // NONE for a module file's symbol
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
    EXPORT_KIND kind;
    uintptr_t address;
    const EXPORT_REGISTRATION* next = nullptr;

    EXPORT_REGISTRATION(const char* exportName, EXPORT_KIND exportKind, uintptr_t exportAddress);
    EXPORT_REGISTRATION(const EXPORT_REGISTRATION&) = delete;
    EXPORT_REGISTRATION& operator=(const EXPORT_REGISTRATION&) = delete;
};

// The first entry of the registry (null when it is empty); entries follow by next.
const EXPORT_REGISTRATION* FirstExportRegistration();

// Registers a function or data object of the given kind under the name of the
// identifier `name`, at namespace scope in the file that defines it:
//     BREVANTA_EXPORT(Actuator_SayAction, ACTUATOR_CALLBACK);
//     BREVANTA_EXPORT(MemProcInfo, DATA);
// An address whose type is not the kind's signature does not compile.
// BREVANTA_EXPORT_AS registers another address under that name (a test's
// stand-in). A definition that other processes or plug-ins look up in the
// module file ("MemProcInfo") is also declared extern "C", so that the file's
// dynamic symbol carries the plain name. The registering file must be linked
// into the program: in a static library, a file that nothing else references
// is left out.
#define BREVANTA_EXPORT(name, kind) BREVANTA_EXPORT_AS(name, kind, &name)
#define BREVANTA_EXPORT_AS(name, kind, address)                                                            \
    static EXPORT_REGISTRATION brevantaExport_##name(#name, EXPORT_KIND::kind,                             \
                                                     ExportAddress<EXPORT_KIND::kind>(address))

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
    // ordinal index when the value is 1 to kMaxExportOrdinal (MakeExportOrdinal),
    // when that export is of the kind asked for; null for an unknown name, an
    // index past the registry, or a null or empty name. An export of another
    // kind is refused with one log line naming it, and *refused (when given)
    // tells the caller so. The cache answers first.
    void* FindExport(const char* nameOrOrdinal, EXPORT_KIND kind, bool* refused = nullptr);

    // The same look-up, answering the kind's pointer type.
    template <EXPORT_KIND Kind>
    typename EXPORT_SIGNATURE<Kind>::type Find(const char* nameOrOrdinal, bool* refused = nullptr)
    {
        return reinterpret_cast<typename EXPORT_SIGNATURE<Kind>::type>(FindExport(nameOrOrdinal, Kind, refused));
    }

    // Resolves registry entries after the cached ones, appending each to the
    // cache, until one matches (by ordinal index when nameOrOrdinal is one, else
    // by nameId and name); returns it. A null nameOrOrdinal resolves every
    // entry and returns null. The lock is held by the caller.
    const EXPORT_ENTRY* ResolveExports(const char* nameOrOrdinal, uint32_t nameId);
};
