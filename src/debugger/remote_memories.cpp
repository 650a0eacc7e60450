// Loading the target's types and memories: the target's type table matched
// with this program's by name, its memory-like objects copied into the
// process's list of memories, and the pieces of a memory's copy that are
// rebuilt locally (its per-type tables and its module registry).
//
// Index of this file:
// [SECTION] Types
// [SECTION] Registries and per-type tables
// [SECTION] Memories
#include "debugger/memory_watch_window.h"

#include "core/crc32.h"
#include "debugger/copy_fix_ups.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/owner_registry_entry.h"
#include "memory/model/static_types.h"
#include "shell/viewer/message_box.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Type lists and table lists of the target longer than this are corrupt.
constexpr int32_t kMaxRemoteTypes = 0x10000;
constexpr int32_t kMaxRemoteTables = 0x1000;
// The load boxes close by themselves.
constexpr uint32_t kLoadBoxTimeoutMs = 10000;

// The count element addresses of a remote DYN_ARRAY of pointers whose header
// lies at header; false when it cannot be read whole or is too long.
bool ReadRemoteAddressList(const REMOTE_PROCESS* process, uintptr_t header, int32_t limit,
                           std::vector<uintptr_t>* addresses)
{
    DYN_ARRAY<void*> image;
    bool read = process->ReadAll(header, static_cast<void*>(&image), sizeof image);
    const int32_t count = image.count, capacity = image.capacity;
    const uintptr_t data = AddressOf(image.data);
    image.InitEmpty(); // the target's block is not ours
    if (!read || count < 0 || capacity < count || count > limit)
        return false;
    addresses->assign(static_cast<size_t>(count), 0);
    return count == 0 || process->ReadAll(data, addresses->data(), static_cast<size_t>(count) * sizeof(uintptr_t));
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Types
//-------------------------------------------------------------------------

int32_t MEMORY_WATCH_WINDOW::LoadRemoteTypes()
{
    std::vector<uintptr_t> descriptors;
    remoteTypes.count = 0;
    if (!process || !ReadRemoteAddressList(process, memProcInfo.typeList, kMaxRemoteTypes, &descriptors)) {
        MessageBoxTimeout(nullptr, "Enable to load types", "Error : loading type", MB_OK, kLoadBoxTimeoutMs);
        return 0;
    }
    std::string mismatched;
    for (uintptr_t address : descriptors) {
        // The common part of every descriptor kind: name identifier, size, pool counters.
        alignas(TYPE_DESC_BASE) uint8_t bytes[sizeof(TYPE_DESC_BASE)];
        if (!process->ReadAll(address, bytes, sizeof bytes)) {
            MessageBoxTimeout(nullptr, "Enable to load types", "Error : loading type", MB_OK, kLoadBoxTimeoutMs);
            return 0;
        }
        const TYPE_DESC_BASE* image = reinterpret_cast<const TYPE_DESC_BASE*>(bytes);
        TYPE_DESC* local = TypeDescFindById(image->id);
        if (!local)
            continue; // a type this program does not know stays invisible
        // A type whose record size the target has not fixed yet has never
        // had an object there: nothing of it to copy or compare.
        if (image->objectSize == 0 && image->pool.liveCount == 0)
            continue;
        if (local->objectSize != image->objectSize) {
            mismatched += local->name ? local->name : "?";
            mismatched += ", ";
            continue; // its objects are not copied
        }
        remoteTypeToType[address] = local;
        *remoteTypes.Push() = REMOTE_TYPE_RECORD{local, address, image->objectSize,
                                                 POOL_COUNTS{image->pool.liveCount, image->pool.capacity}};
    }
    if (!mismatched.empty()) {
        const std::string text =
            "Difference in type size between debugger process and debugged process for types : " + mismatched;
        MessageBoxTimeout(nullptr, text.c_str(), "Error : loading type", MB_OK, kLoadBoxTimeoutMs);
        return 0;
    }
    return 1;
}

TYPE_DESC* MEMORY_WATCH_WINDOW::LocalTypeOfRemoteType(uintptr_t remoteType) const
{
    auto found = remoteTypeToType.find(remoteType);
    return found == remoteTypeToType.end() ? nullptr : found->second;
}

bool MEMORY_WATCH_WINDOW::IsTargetType(const TYPE_DESC* local) const
{
    for (const REMOTE_TYPE_RECORD& record : remoteTypes)
        if (record.local == local)
            return true;
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Registries and per-type tables
//-------------------------------------------------------------------------

OWNER_REGISTRY* MEMORY_WATCH_WINDOW::MapRemoteRegistry(uintptr_t remoteRegistry, vMEMORY* object)
{
    if (remoteRegistry == 0 || remoteRegistry == AddressOf(NotLiveRegistry()))
        return nullptr;
    OWNER_REGISTRY* registry = nullptr;
    auto found = remoteRegistryToRegistry.find(remoteRegistry);
    if (found != remoteRegistryToRegistry.end()) {
        registry = reinterpret_cast<OWNER_REGISTRY*>(found->second);
    } else {
        // It outlives the snapshot: the debugger's own viewer objects enter it.
        registry = new OWNER_REGISTRY();
        *registries.Push() = registry;
        remoteRegistryToRegistry[remoteRegistry] = AddressOf(registry);
    }
    const uint32_t typeId = object->GetTypeId();
    if (ID_TREE_NODE* node = registry->Find(typeId))
        node->value = AddressOf(object);
    else
        registry->Insert(typeId, AddressOf(object));
    return registry;
}

namespace {

TYPE_TABLE_SET_SLOT KnownSetSlot(uintptr_t local)
{
    const TYPE_TABLE_SET_SLOT known[] = {TableSetSlotFlags, TableSetSlotFirstWord, TableSetSlotSecondWord};
    for (TYPE_TABLE_SET_SLOT function : known)
        if (reinterpret_cast<uintptr_t>(function) == local)
            return function;
    return nullptr;
}

TYPE_TABLE_GET_SLOT KnownGetSlot(uintptr_t local)
{
    const TYPE_TABLE_GET_SLOT known[] = {TableGetSlotFlags, TableGetSlotFirstWord, TableGetSlotSecondWord};
    for (TYPE_TABLE_GET_SLOT function : known)
        if (reinterpret_cast<uintptr_t>(function) == local)
            return function;
    return nullptr;
}

} // namespace

bool MEMORY_WATCH_WINDOW::CopyRemoteTables(MEMORY* memory, int32_t count, int32_t capacity, uintptr_t remoteData)
{
    memory->tables.InitEmpty();
    std::vector<uintptr_t> addresses;
    if (count < 0 || count > kMaxRemoteTables || capacity < count)
        return false;
    addresses.assign(static_cast<size_t>(count), 0);
    if (count > 0 && !process->ReadAll(remoteData, addresses.data(), count * sizeof(uintptr_t)))
        return false;
    TYPE_TABLE** tables = count > 0 ? static_cast<TYPE_TABLE**>(copies.Alloc(count * sizeof(TYPE_TABLE*))) : nullptr;
    if (count > 0 && !tables)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        tables[i] = nullptr;
        // Every table of a live memory exists: one that cannot be read (the
        // target is ending, or moving its tables) refuses the whole copy.
        alignas(TYPE_TABLE) uint8_t bytes[sizeof(TYPE_TABLE)];
        if (addresses[i] == 0 || !process->ReadAll(addresses[i], bytes, sizeof bytes))
            return false;
        const TYPE_TABLE* image = reinterpret_cast<const TYPE_TABLE*>(bytes);
        TYPE_DESC* type = LocalTypeOfRemoteType(AddressOf(image->type));
        TYPE_TABLE* table = new (std::nothrow) TYPE_TABLE(
            type, KnownSetSlot(reinterpret_cast<uintptr_t>(image->setSlot) - classTableShift),
            KnownGetSlot(reinterpret_cast<uintptr_t>(image->getSlot) - classTableShift));
        if (!table)
            return false;
        *tableCopies.Push() = table;
        tables[i] = table;
        // The elements, converted by the table's type: interfaceable
        // elements, relation ends, clusters and updates; the elements of
        // any other type are not shown (the table stays empty).
        READER_KIND kind;
        if (!type)
            continue;
        if (type->AsElementType())
            kind = READER_KIND::Interfaceable;
        else if (type == StaticType(ST_COMPLETE_RELATION))
            kind = READER_KIND::RelationEnd;
        else if (type == StaticType(ST_CLUSTER))
            kind = READER_KIND::Cluster;
        else if (type == StaticType(ST_MEMORY_UPDATE))
            kind = READER_KIND::Update;
        else
            continue;
        int32_t n = image->elements.count, room = image->elements.capacity;
        void* data = image->elements.data;
        if (!ReadRemoteArray(&n, &room, &data, sizeof(void*)))
            continue;
        // A table holds copies only: an element that gives none leaves it.
        ConvertElements(static_cast<void**>(data), &n, kind, true);
        table->elements.Reserve(n);
        if (n > 0)
            std::memcpy(table->elements.data, data, static_cast<size_t>(n) * sizeof(void*));
        table->elements.count = n;
        // The name index of the table, for the look-ups by name.
        if (type->AsElementType())
            for (int32_t k = 0; k < n; ++k) {
                INTERFACEABLE* element = static_cast<INTERFACEABLE*>(table->elements[k]);
                if (element && element->cluster && element->cluster->nameId &&
                    !table->keyMap.Find(element->cluster->nameId))
                    table->keyMap.Insert(element->cluster->nameId, AddressOf(element));
            }
    }
    memory->tables.count = count;
    memory->tables.capacity = count;
    memory->tables.data = tables;
    RunPendingFixUps();
    return true;
}

void MEMORY_WATCH_WINDOW::DropTableCopies()
{
    for (TYPE_TABLE* table : tableCopies)
        delete table;
    tableCopies.count = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Memories
//-------------------------------------------------------------------------

MEMORYGUI* MEMORY_WATCH_WINDOW::AttachMemoryGui(MEMORY* memory)
{
    if (!memory)
        return nullptr;
    // One viewer per memory of the target for the window's life: the copy
    // a reload makes again gets the viewer of the copy before it, with its
    // windows, whether the memory has a module registry or not.
    const uintptr_t remote = RemoteOfCopy(memory);
    MEMORYGUI* viewer = nullptr;
    if (auto known = viewersOfMemories.find(remote); remote && known != viewersOfMemories.end()) {
        viewer = known->second;
    } else {
        // The registry may hand out the copy of the target's own viewer,
        // which is never shown: this window makes its own.
        MEMORYGUI* registered = FindMemoryGui(memory);
        if (registered && RemoteOfCopy(registered))
            viewer = new (std::nothrow) MEMORYGUI(memory, this);
        else
            viewer = GetOrCreateMemoryGui(memory, this);
        if (!viewer)
            return nullptr;
        if (remote)
            viewersOfMemories[remote] = viewer;
    }
    if (viewer->memory != memory) {
        // Back on its memory after a reload: the memory's registry (its own,
        // or the one the viewer made for it) hands out both again, and the
        // element list is built again from the new copies.
        OWNER_REGISTRY* registry = memory->ownerRegistry;
        if (!registry || registry == NotLiveRegistry())
            registry = viewer->ownerRegistry;
        if (registry && registry != NotLiveRegistry()) {
            EnterOwnerRegistry(memory, MEMORY::kTypeId, registry);
            EnterOwnerRegistry(viewer, MEMORYGUI::kTypeId, registry);
        }
        viewer->memory = memory;
        if (viewer->filterWindow) {
            viewer->filterWindow->memory = memory;
            viewer->filterWindow->results.count = 0;
            viewer->filterWindow->settings |= kFilterRebuild;
        }
    }
    MEMORIES_LIST* list = GetMemoriesList();
    if (list && list->IndexOf(viewer) < 0)
        *list->Push() = viewer;
    viewer->context.ui = GetViewerUiContext(this);
    return viewer;
}

void MEMORY_WATCH_WINDOW::LoadRemoteMemories()
{
    MEMORIES_LIST* list = GetMemoriesList();
    if (!list || !process)
        return;
    std::vector<uintptr_t> remote;
    if (!ReadRemoteAddressList(process, memProcInfo.memories, kMaxRemoteTypes, &remote))
        remote.clear();
    // The list shows the target from now on: this process's own entries
    // leave it (a debugger process has none but its viewers of copies).
    for (int32_t i = list->count - 1; i >= 0; --i)
        if (!IsOwnMemoryGui((*list)[i]))
            list->RemoveRangeOrdered(i, 1);
    std::vector<vMEMORY*> copied(remote.size(), nullptr);
    bool failedAny = false;
    for (size_t i = 0; i < remote.size(); ++i) {
        int32_t failed = 0;
        copied[i] = ReadRemoteVMemory(remote[i], &failed);
        failedAny = failedAny || failed;
    }
    RunPendingFixUps();
    if (failedAny)
        MessageBoxTimeout(nullptr, "At least one vMemory could not have been loaded!", "Error", MB_OK,
                          kLoadBoxTimeoutMs);
    // A memory whose copy could not be read whole is not shown; while the
    // target runs, the next quiet poll tries again (a few times in a row).
    for (size_t i = 0; i < remote.size(); ++i)
        if (copied[i] && refusedCopies.IndexOf(copied[i]) >= 0)
            copied[i] = nullptr;
    if (refusedCopies.count == 0)
        retriesLeft = kRetriesOfRefusedCopies;
    else if (retriesLeft > 0 && process->IsRunning()) {
        --retriesLeft;
        retryReload.store(1);
    }
    for (size_t i = 0; i < remote.size(); ++i) {
        vMEMORY* object = copied[i];
        // The target's own viewer objects are not shown (they are not copied).
        if (!object || object->GetTypeId() == MEMORYGUI::kTypeId)
            continue;
        if (object->ownerRegistry)
            remoteObjectToRegistry[remote[i]] = AddressOf(object->ownerRegistry);
        *list->Push() = object;
    }
    for (size_t i = 0; i < remote.size(); ++i)
        if (copied[i] && copied[i]->GetTypeId() == MEMORY::kTypeId)
            AttachMemoryGui(static_cast<MEMORY*>(copied[i]));
    // What was read ahead is as old as this snapshot: a later read (a watch
    // row added by the user) reads the target again.
    ForgetReadAhead();
}

bool MEMORY_WATCH_WINDOW::IsKeptMemoryCopy(const vMEMORY* object) const
{
    for (const auto& [remote, kept] : keptMemories)
        if (static_cast<const vMEMORY*>(kept) == object)
            return true;
    return false;
}

bool MEMORY_WATCH_WINDOW::IsOwnMemoryGui(const vMEMORY* object) const
{
    return object && object->GetTypeId() == MEMORYGUI::kTypeId &&
           static_cast<const MEMORYGUI*>(object)->viewer == static_cast<const GENERICVIEWER*>(this);
}
