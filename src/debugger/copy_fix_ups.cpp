// The copier's fix-ups per type: after a reader has copied an object, its
// pointer fields still hold addresses of the target. The fields the program
// follows are converted with the typed reader of what they point to (which
// recurses through the copy map); every other pointer member is cleared, and
// arrays the program does not follow are emptied onto the copy allocator.
//
// An interfaceable copy is completed in two passes: the first converts its
// owner, cluster and pending update at once; the second, which leads to the
// rest of the memory's graph (a concept's relation ends, a relation's ends),
// waits in the window's fix-up list, so that copying a large memory never
// recurses deeper than one element.
//
// Index of this file:
// [SECTION] Fix-ups of classes
// [SECTION] Interfaceable passes
// [SECTION] Records
#include "debugger/copy_fix_ups.h"

#include "debugger/memory_watch_window.h"
#include "core/thread_record.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <type_traits>

namespace {

template <typename T>
void EmptyArray(DYN_ARRAY<T>* array)
{
    // The target's block is not ours to free: forget it.
    array->count = 0;
    array->capacity = 0;
    array->data = nullptr;
}

uintptr_t AddressOf(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Fix-ups of classes
//-------------------------------------------------------------------------

namespace {

// A bare interfaceable element adds nothing to its base.
void FixUpBareElement(MEMORY_WATCH_WINDOW*, void*, const void*) {}

void FixUpConcept(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    CONCEPT* node = static_cast<CONCEPT*>(copy);
    // relationEnds waits for the second pass; the walks' and merges' scratch
    // pointers and the subject index mean nothing here.
    node->ownerKnowledge = nullptr;
    node->walkPredecessor = nullptr;
    EmptyArray(&node->subjectEnds);
    node->subjectIndexed = 0;
}

void FixUpRelation(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    RELATION* relation = static_cast<RELATION*>(copy);
    // The ends wait for the second pass; the end-record cache is dropped
    // (no cache entry means "search").
    std::memset(relation->endEntries, 0, sizeof relation->endEntries);
}

// The image's bytes at the place of one member of the copy (the two have one
// layout): a field of the target's object, read without treating its bytes
// as an object.
void LayImageBytes(const void* copy, void* member, size_t size, const void* image)
{
    const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(member) - static_cast<const uint8_t*>(copy));
    std::memcpy(member, static_cast<const uint8_t*>(image) + offset, size);
}

template <typename FIELD>
void LayImageField(const void* copy, FIELD* member, const void* image)
{
    static_assert(std::is_trivially_copyable_v<FIELD>, "only plain fields are laid as they are");
    LayImageBytes(copy, member, sizeof(FIELD), image);
}

// The vMEMORY part of a memory-like copy: its module registry, and its
// counter (which makes it live).
void FixUpMemoryLikeBase(MEMORY_WATCH_WINDOW* window, vMEMORY* copy, const void* image)
{
    LayImageField(copy, &copy->stampCounter, image);
    OWNER_REGISTRY* remoteRegistry = nullptr;
    LayImageField(copy, &copy->ownerRegistry, image);
    remoteRegistry = copy->ownerRegistry;
    copy->ownerRegistry = nullptr;
    copy->ownerRegistry = window->MapRemoteRegistry(AddressOf(remoteRegistry), copy);
    if (!copy->ownerRegistry) {
        // Another object of the same module brought its registry earlier.
        auto found = window->remoteObjectToRegistry.find(window->RemoteOfCopy(copy));
        if (found != window->remoteObjectToRegistry.end())
            copy->ownerRegistry = reinterpret_cast<OWNER_REGISTRY*>(found->second);
    }
}

void FixUpPlainMemoryLike(MEMORY_WATCH_WINDOW* window, void* copy, const void* image)
{
    FixUpMemoryLikeBase(window, static_cast<vMEMORY*>(copy), image);
}

void FixUpMemory(MEMORY_WATCH_WINDOW* window, void* copy, const void* image)
{
    MEMORY* memory = static_cast<MEMORY*>(copy);
    FixUpMemoryLikeBase(window, memory, image);
    LayImageField(copy, &memory->internalFlags, image);
    LayImageField(copy, &memory->highestLevel, image);
    LayImageField(copy, &memory->options, image);
    LayImageField(copy, &memory->clock, image);
    LayImageField(copy, &memory->timeOffset, image);
    // Taking the lock of a copy does nothing, and every control that would
    // change a memory refuses one with this flag.
    memory->internalFlags |= kMemoryNoLock;
    LayImageBytes(copy, &memory->name.text, sizeof memory->name.text, image);
    window->ReadRemoteBytes(&memory->name.text);
    // The target's table list, as its bytes: count, capacity, data address.
    DYN_ARRAY<TYPE_TABLE*>& tables = memory->tables;
    LayImageBytes(copy, &tables, sizeof tables, image);
    const int32_t tableCount = tables.count, tableCapacity = tables.capacity;
    const uintptr_t tableData = AddressOf(tables.data);
    tables.InitEmpty();
    window->CopyRemoteTables(memory, tableCount, tableCapacity, tableData);
    // The memory's lock owners: their thread ids only.
    DYN_ARRAY<THREAD_RECORD_t>& owners = memory->lockOwners;
    LayImageBytes(copy, &owners, sizeof owners, image);
    if (window->ReadRemoteArray(&owners.count, &owners.capacity, reinterpret_cast<void**>(&owners.data),
                                sizeof(THREAD_RECORD_t)))
        for (THREAD_RECORD_t& owner : owners)
            owner = THREAD_RECORD_t{owner.threadId, nullptr, nullptr, 0, nullptr, nullptr};
    vMEMORY::IndexTypeTables(memory);
    // The first look at the lock owners' activity: later tests compare with it.
    window->HasTargetThreadChanged(memory);
}

} // namespace

void ReleaseMemoryLikeCopy(vMEMORY* copy)
{
    if (!copy)
        return;
    copy->ownerRegistry = NotLiveRegistry();
    copy->stampCounter = 0xFFFFFFFFu;
    if (copy->GetTypeId() == MEMORY::kTypeId) {
        MEMORY* memory = static_cast<MEMORY*>(copy);
        // Their blocks are the snapshot's (the copy allocator).
        memory->tables.InitEmpty();
        memory->lockOwners.InitEmpty();
        struct {
            int32_t count, destroyed;
            void* allocator;
            int32_t size, capacity;
            void* data;
        } emptyText = {0, 1, nullptr, 0, 0, nullptr};
        static_assert(sizeof emptyText == sizeof memory->name.text, "the image of an ALLOC_ARRAY");
        std::memcpy(static_cast<void*>(&memory->name.text), &emptyText, sizeof emptyText);
    }
    copy->~vMEMORY();
}

COPY_FIX_UP CopyFixUpOfType(const TYPE_DESC* desc)
{
    if (!desc)
        return nullptr;
    if (desc == StaticType(ST_INTERFACEABLE))
        return FixUpBareElement;
    if (desc == StaticType(ST_CONCEPT))
        return FixUpConcept;
    if (desc == StaticType(ST_RELATION))
        return FixUpRelation;
    if (desc == StaticType(ST_MEMORY))
        return FixUpMemory;
    if (desc == StaticType(ST_vMEMORY) || desc == StaticType(ST_TODO_PANEL))
        return FixUpPlainMemoryLike;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Interfaceable passes
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::FixUpInterfaceableFirstPass(INTERFACEABLE* copy)
{
    copy->owner = ReadRemoteVMemory(AddressOf(copy->owner));
    copy->cluster = ReadRemoteCluster(AddressOf(copy->cluster));
    copy->currentUpdate = ReadRemoteUpdate(AddressOf(copy->currentUpdate));
    *fixUpList.Push() = copy;
}

void FixUpInterfaceableSecondPass(MEMORY_WATCH_WINDOW* window, void* copy)
{
    INTERFACEABLE* element = static_cast<INTERFACEABLE*>(copy);
    TYPE_DESC* type = window->TypeOfCopy(copy);
    if (type == StaticType(ST_CONCEPT)) {
        CONCEPT* node = static_cast<CONCEPT*>(element);
        if (window->ReadRemotePointerArray(&node->relationEnds))
            window->ConvertElements(reinterpret_cast<void**>(node->relationEnds.data), &node->relationEnds.count,
                                    READER_KIND::RelationEnd, false);
    } else if (type == StaticType(ST_RELATION)) {
        RELATION_DATA_t& core = static_cast<RELATION*>(element)->data;
        INTERFACEABLE** ends[4] = {&core.S, &core.L, &core.T, &core.P};
        for (INTERFACEABLE** end : ends)
            *end = window->ReadRemoteConcept(AddressOf(*end));
    }
}

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::FixUpRecord(READER_KIND kind, void* copy)
{
    switch (kind) {
    case READER_KIND::Cluster: {
        INTERFACEABLE::CLUSTER* cluster = static_cast<INTERFACEABLE::CLUSTER*>(copy);
        cluster->memory = ReadRemoteVMemory(AddressOf(cluster->memory));
        if (ReadRemotePointerArray(&cluster->members))
            ConvertElements(reinterpret_cast<void**>(cluster->members.data), &cluster->members.count,
                            READER_KIND::Interfaceable, true);
        // The members move to the heap: the viewer's UI data joins the
        // clusters of the copies it shows, and the array grows there.
        const int32_t n = cluster->members.count;
        INTERFACEABLE** members = cluster->members.data;
        cluster->members.InitEmpty();
        if (n > 0) {
            cluster->members.Reserve(n);
            std::memcpy(static_cast<void*>(cluster->members.data), members, static_cast<size_t>(n) * sizeof(void*));
            cluster->members.count = n;
        }
        *copiedClusters.Push() = cluster;
        ReadRemoteBytes(&cluster->name.text);
        break;
    }
    case READER_KIND::RelationEnd: {
        COMPLETE_RELATION* end = static_cast<COMPLETE_RELATION*>(copy);
        end->relation = static_cast<RELATION*>(ReadRemoteRelation(AddressOf(end->relation)));
        DYN_ARRAY<COMPLETE_RELATION*>* lists[2] = {&end->overriddenBy, &end->overrides};
        for (DYN_ARRAY<COMPLETE_RELATION*>* list : lists)
            if (ReadRemotePointerArray(list))
                ConvertElements(reinterpret_cast<void**>(list->data), &list->count, READER_KIND::RelationEnd, true);
        break;
    }
    case READER_KIND::Update: {
        MEMORY_UPDATE* update = static_cast<MEMORY_UPDATE*>(copy);
        update->memory = ReadRemoteVMemory(AddressOf(update->memory));
        ReadRemoteBytes(&update->text.text);
        update->user = ReadRemoteInterfaceable(AddressOf(update->user));
        update->elementList = nullptr; // the target's own list of the update's elements
        break;
    }
    default:
        // The handle's type record holds no pointer the program follows; it
        // is a byte image (BASE_TYPE_t).
        break;
    }
}
