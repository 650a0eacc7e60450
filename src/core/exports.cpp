// The program's own exports: the registry and the own module's record.
#include "core/exports.h"

#include "core/crc32.h"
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

} // namespace

EXPORT_REGISTRATION::EXPORT_REGISTRATION(const char* exportName, uintptr_t exportAddress)
    : name(exportName), address(exportAddress)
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
        lastResolved = next;
        if (nameOrOrdinal && Matches(*entry, nameOrOrdinal, nameId))
            return entry;
    }
    return nullptr;
}

void* MODULE_RECORD::FindExport(const char* nameOrOrdinal)
{
    if (!nameOrOrdinal || (!IsExportOrdinal(nameOrOrdinal) && !nameOrOrdinal[0]))
        return nullptr;
    uint32_t nameId = IsExportOrdinal(nameOrOrdinal) ? 0 : Crc32(nameOrOrdinal);
    std::lock_guard<std::mutex> guard(lock);
    for (const EXPORT_ENTRY& entry : exports)
        if (Matches(entry, nameOrOrdinal, nameId))
            return reinterpret_cast<void*>(entry.address);
    const EXPORT_ENTRY* found = ResolveExports(nameOrOrdinal, nameId);
    return found ? reinterpret_cast<void*>(found->address) : nullptr;
}

// The own module's record is built during start-up with everything
// registered so far; exports of files initialised later join it on first look-up.
[[maybe_unused]] static const bool g_ownModuleBuilt = (MODULE_RECORD::Own(), true);
