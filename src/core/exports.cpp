// The program's own exports: the registry and the own module's record.
#include "core/exports.h"

#include "core/crc32.h"
#include "core/log.h"
#include "platform/modules.h"

#include <cstring>

namespace {

// Constant-initialised, so that registrations made by the static initialisers
// of any file, in any order, find a valid list.
constinit EXPORT_REGISTRATION* g_firstExport = nullptr;
constinit EXPORT_REGISTRATION* g_lastExport = nullptr;

bool Matches(const EXPORT_ENTRY& entry, const char* nameOrOrdinal, uint32_t nameId)
{
    if (IsExportOrdinal(nameOrOrdinal))
        return entry.ordinalIndex == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nameOrOrdinal));
    // The identifier finds the entry; the text guards against two names that
    // share one, since the caller will call what it gets.
    return entry.nameId == nameId && std::strcmp(entry.name, nameOrOrdinal) == 0;
}

// The entry that answers nameOrOrdinal when its kind is the one asked for;
// null, and one log line naming the entry, when it is of another kind.
void* AddressOfKind(const EXPORT_ENTRY* entry, EXPORT_KIND kind, bool* refused)
{
    if (refused)
        *refused = false;
    if (!entry)
        return nullptr;
    if (entry->kind != kind || kind == EXPORT_KIND::NONE) {
        if (refused)
            *refused = true;
        LogPrintf("Export \"%s\" refused: its kind is \"%s\", the caller binds \"%s\"\n", entry->name,
                  ExportKindName(entry->kind), ExportKindName(kind));
        return nullptr;
    }
    return reinterpret_cast<void*>(entry->address);
}

} // namespace

const char* ExportKindName(EXPORT_KIND kind)
{
    switch (kind) {
    case EXPORT_KIND::ACTUATOR_CALLBACK:
        return "actuator callback";
    case EXPORT_KIND::SIDE_ACTION_CHECK:
        return "side-action check";
    case EXPORT_KIND::DEMO_PANEL:
        return "demo panel";
    case EXPORT_KIND::MEMORY_UI_OBJECT:
        return "memory-UI object";
    case EXPORT_KIND::DEBUGGER_ENTRY:
        return "debugger entry";
    case EXPORT_KIND::DATA:
        return "data block";
    case EXPORT_KIND::MEMORY_PLUGIN_LOADER:
        return "memory plug-in loader";
    case EXPORT_KIND::NONE:
        break;
    }
    return "untyped symbol";
}

EXPORT_REGISTRATION::EXPORT_REGISTRATION(const char* exportName, EXPORT_KIND exportKind, uintptr_t exportAddress)
    : name(exportName), kind(exportKind), address(exportAddress)
{
    if (g_lastExport)
        g_lastExport->next = this;
    else
        g_firstExport = this;
    g_lastExport = this;
}

const EXPORT_REGISTRATION* FirstExportRegistration()
{
    return g_firstExport;
}

MODULE_RECORD::MODULE_RECORD(bool resolveAll)
{
    platform::PROCESS_MODULE own;
    module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&FirstExportRegistration), &own) ? own.base : 0;
    processId = platform::CurrentProcessId();
    if (resolveAll) {
        std::lock_guard<std::mutex> guard(lock);
        ResolveExports(nullptr, 0);
    }
}

MODULE_RECORD& MODULE_RECORD::Own()
{
    static MODULE_RECORD own(true);
    return own;
}

const EXPORT_ENTRY* MODULE_RECORD::ResolveExports(const char* nameOrOrdinal, uint32_t nameId)
{
    const EXPORT_REGISTRATION* next = lastResolved ? lastResolved->next : FirstExportRegistration();
    for (; next; next = next->next) {
        int32_t index = exports.count;
        EXPORT_ENTRY* entry = exports.Push();
        entry->name = next->name;
        entry->ordinalIndex = index <= static_cast<int32_t>(kMaxExportOrdinal) ? static_cast<uint16_t>(index)
                                                                              : kNoExportOrdinal;
        entry->address = next->address;
        entry->nameId = next->name && next->name[0] ? Crc32(next->name) : 0;
        entry->flags = 0;
        entry->kind = next->kind;
        lastResolved = next;
        if (nameOrOrdinal && Matches(*entry, nameOrOrdinal, nameId))
            return entry;
    }
    return nullptr;
}

void* MODULE_RECORD::FindExport(const char* nameOrOrdinal, EXPORT_KIND kind, bool* refused)
{
    if (!nameOrOrdinal || (!IsExportOrdinal(nameOrOrdinal) && !nameOrOrdinal[0]))
        return AddressOfKind(nullptr, kind, refused);
    uint32_t nameId = IsExportOrdinal(nameOrOrdinal) ? 0 : Crc32(nameOrOrdinal);
    std::lock_guard<std::mutex> guard(lock);
    for (const EXPORT_ENTRY& entry : exports)
        if (Matches(entry, nameOrOrdinal, nameId))
            return AddressOfKind(&entry, kind, refused);
    return AddressOfKind(ResolveExports(nameOrOrdinal, nameId), kind, refused);
}

// The own module's record is built during start-up with everything
// registered so far; exports of files initialised later join it on first look-up.
[[maybe_unused]] static const bool g_ownModuleBuilt = (MODULE_RECORD::Own(), true);
