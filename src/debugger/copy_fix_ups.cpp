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
// A graph record's graph is cleared before the copy's type is asked: until
// then it holds a target address, which the type operation follows.
//
// Index of this file:
// [SECTION] Fix-ups of classes
// [SECTION] Interfaceable passes
// [SECTION] Records
#include "debugger/copy_fix_ups.h"

#include "debugger/memory_watch_window.h"
#include "core/compact_address.h"
#include "core/thread_record.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/override_lists_table.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

template <typename T>
void EmptyArray(DYN_ARRAY<T>* array)
{
    // The target's block is not ours to free: forget it.
    array->count = 0;
    array->capacity = 0;
    array->data = nullptr;
}

// The copy at remote address a when it is of the type, else null: a field
// typed as a word piece must never point at a concept.
template <typename T>
T* ReadRemoteOfType(MEMORY_WATCH_WINDOW* window, READER_KIND kind, const void* a, STATIC_TYPE type)
{
    void* copy = window->ReadRemoteTyped(kind, AddressOf(a));
    return copy && window->TypeOfCopy(copy) == StaticType(type) ? static_cast<T*>(copy) : nullptr;
}

// Converts a copied array of elements of one type; the elements that give
// null or another type leave it.
template <typename T>
void ConvertElementsOfType(MEMORY_WATCH_WINDOW* window, DYN_ARRAY<T*>* array, READER_KIND kind, STATIC_TYPE type)
{
    if (!window->ReadRemotePointerArray(array))
        return;
    window->ConvertElements(reinterpret_cast<void**>(array->data), &array->count, kind, true);
    for (int32_t i = array->count - 1; i >= 0; --i)
        if (window->TypeOfCopy((*array)[i]) != StaticType(type)) {
            (*array)[i] = (*array)[array->count - 1];
            array->count -= 1;
        }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Fix-ups of classes
//-------------------------------------------------------------------------

namespace {

// A class that adds no pointer to its base (or whose pointers wait for the
// second pass or were settled before).
void FixUpBareElement(MEMORY_WATCH_WINDOW*, void*, const void*) {}

void FixUpConcept(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    CONCEPT* node = static_cast<CONCEPT*>(copy);
    // relationEnds waits for the second pass; the walks' and merges' scratch
    // pointers and the end indexes mean nothing here.
    node->ownerKnowledge = nullptr;
    node->walkPredecessor = nullptr;
    node->subjectEnds = nullptr;
    node->subjectIndexed = 0;
    node->nonLinkEnds = nullptr;
}

void FixUpRelation(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    RELATION* relation = static_cast<RELATION*>(copy);
    // The ends wait for the second pass; the known places of the end
    // records are dropped (none known means "search").
    for (int32_t i = 0; i < 4; ++i)
        relation->ForgetEndEntry(i);
}

} // namespace

void FixUpHandle(MEMORY_WATCH_WINDOW* window, ACCESS_STRUCT_t* handle)
{
    // Its own descriptor: the local one of the same name, else none (then
    // the registered type answers). A byte copy of the target's would keep
    // its hooks and name as target addresses.
    handle->descriptor = window->LocalTypeOfRemoteType(AddressOf(handle->descriptor));
    handle->element = window->ReadRemoteInterfaceable(AddressOf(handle->element));
    handle->targetType = window->LocalTypeOfRemoteType(AddressOf(handle->targetType));
    // A miss it kept names the target's key map: the copy looks again.
    handle->missedMap = nullptr;
    // Its place among its cluster's members waits for the second pass: the
    // cluster may still be converting its members.
}

namespace {

void FixUpAffix(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    EmptyArray(&static_cast<WORD_AFFIX*>(copy)->aConcepts);
}

void FixUpRoot(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    WORD_ROOT* root = static_cast<WORD_ROOT*>(copy);
    EmptyArray(&root->aForms);
    EmptyArray(&root->aDerived);
    root->pParent = nullptr;
}

void FixUpActuator(MEMORY_WATCH_WINDOW* window, void* copy, const void*)
{
    ACTUATOR* actuator = static_cast<ACTUATOR*>(copy);
    // A function of the target: the copy keeps only the name it is bound by.
    actuator->callback = nullptr;
    window->ReadRemoteBytes(&actuator->name.text);
}

void FixUpGraphElement(MEMORY_WATCH_WINDOW*, void* copy, const void*)
{
    // The embedded node of the relation is no element of the memory: it
    // takes this program's class and keeps nothing of the target's.
    CONCEPT_GRAPH::C& node = static_cast<CONCEPT_GRAPH::ELEM*>(copy)->ownNode;
    const void* localTable = ClassTableOfType(StaticType(ST_CONCEPT_GRAPH_C));
    std::memcpy(static_cast<void*>(&node), &localTable, sizeof localTable);
    node.cluster = nullptr;
    node.owner = nullptr;
    node.currentUpdate = nullptr;
    node.graph = nullptr;
}

// The image's bytes at the place of one member of the copy (the two have one
// layout): a field of the target's object, read without treating its bytes
// as an object.
const void* ImageBytesOf(const void* copy, const void* member, const void* image)
{
    const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(member) - static_cast<const uint8_t*>(copy));
    return static_cast<const uint8_t*>(image) + offset;
}

void LayImageBytes(const void* copy, void* member, size_t size, const void* image)
{
    std::memcpy(member, ImageBytesOf(copy, member, image), size);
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
    // The types under construction, as local descriptors; the list is the
    // copy's own (on the heap), its destructor frees it.
    DYN_ARRAY<TYPE_DESC*> constructing;
    std::memcpy(static_cast<void*>(&constructing), ImageBytesOf(copy, &copy->constructionStack, image),
                sizeof constructing);
    if (window->ReadRemotePointerArray(&constructing))
        for (TYPE_DESC* remoteType : constructing)
            if (TYPE_DESC* local = window->LocalTypeOfRemoteType(AddressOf(remoteType)))
                *copy->constructionStack.Push() = local;
    constructing.InitEmpty(); // its block is the snapshot's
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
    if (!window->CopyRemoteTables(memory, tableCount, tableCapacity, tableData))
        *window->refusedCopies.Push() = memory;
    // The memory's lock owners: their thread ids only.
    DYN_ARRAY<THREAD_RECORD_t>& owners = memory->lockOwners;
    LayImageBytes(copy, &owners, sizeof owners, image);
    if (window->ReadRemoteArray(&owners.count, &owners.capacity, reinterpret_cast<void**>(&owners.data),
                                sizeof(THREAD_RECORD_t)))
        for (THREAD_RECORD_t& owner : owners)
            owner = THREAD_RECORD_t{owner.threadId, nullptr, nullptr, 0, nullptr, nullptr};
    vMEMORY::IndexTypeTables(memory);
    // The handles on the base vocabulary and the three bound by attachment
    // (the grammar block is built on first use, never on a copy).
    LayImageField(copy, &memory->accesses, image);
    for (ACCESS_STRUCT_t*& handle : memory->accesses)
        handle = window->ReadRemoteHandle(AddressOf(handle));
    ACCESS_STRUCT_t** singles[3] = {&memory->ownerAccess, &memory->userAccess, &memory->lockHolderAccess};
    for (ACCESS_STRUCT_t** single : singles) {
        LayImageBytes(copy, single, sizeof *single, image);
        *single = window->ReadRemoteHandle(AddressOf(*single));
    }
}

} // namespace

namespace {

// What the fix-up of a memory's copy gave it from the snapshot: let go (the
// blocks are the snapshot's, the copy allocator's).
void LetGoOfSnapshot(MEMORY* memory)
{
    memory->tables.InitEmpty();
    memory->lockOwners.InitEmpty();
    for (ACCESS_STRUCT_t*& handle : memory->accesses)
        handle = nullptr;
    memory->ownerAccess = memory->userAccess = memory->lockHolderAccess = nullptr;
    struct {
        int32_t count, destroyed;
        void* allocator;
        int32_t size, capacity;
        void* data;
    } emptyText = {0, 1, nullptr, 0, 0, nullptr};
    static_assert(sizeof emptyText == sizeof memory->name.text, "the image of an ALLOC_ARRAY");
    std::memcpy(static_cast<void*>(&memory->name.text), &emptyText, sizeof emptyText);
}

} // namespace

void RenewMemoryCopy(MEMORY* memory)
{
    TYPE_DESC* type = StaticType(ST_MEMORY);
    ReleaseMemoryLikeCopy(memory);
    // The same place, a fresh temporary: nothing a panel cached in the old
    // one (its similarity caches, walk tags, deferred changes) survives. It
    // is a copy from the start: taking its lock does nothing (a viewer that
    // outlives its memory's last snapshot still locks it when it ends).
    static_cast<MEMORY*>(type->factory(static_cast<void*>(memory), nullptr))->internalFlags |= kMemoryNoLock;
}

void ReleaseMemoryLikeCopy(vMEMORY* copy)
{
    if (!copy)
        return;
    copy->ownerRegistry = NotLiveRegistry();
    copy->stampCounter = 0xFFFFFFFFu;
    if (copy->GetTypeId() == MEMORY::kTypeId)
        LetGoOfSnapshot(static_cast<MEMORY*>(copy));
    copy->~vMEMORY();
}

COPY_FIX_UP CopyFixUpOfType(const TYPE_DESC* desc)
{
    static const struct {
        STATIC_TYPE type;
        COPY_FIX_UP fixUp;
    } kFixUps[] = {
        {ST_INTERFACEABLE, FixUpBareElement},
        {ST_CONCEPT, FixUpConcept},
        {ST_RELATION, FixUpRelation},
        // A word form's pieces and neighbour forms wait for the second pass.
        {ST_ASSOCIATION, FixUpBareElement},
        {ST_WORD_SNIPPET, FixUpBareElement},
        {ST_WORD_PREFIX, FixUpAffix},
        {ST_WORD_SUFFIX, FixUpAffix},
        {ST_WORD_ROOT, FixUpRoot},
        {ST_ACTUATOR, FixUpActuator},
        // A graph node's graph was cleared before its type was asked.
        {ST_CONCEPT_GRAPH_C, FixUpBareElement},
        {ST_CONCEPT_GRAPH_ELEM, FixUpGraphElement},
        {ST_MEMORY, FixUpMemory},
        {ST_vMEMORY, FixUpPlainMemoryLike},
        {ST_TODO_PANEL, FixUpPlainMemoryLike},
    };
    if (!desc)
        return nullptr;
    for (const auto& entry : kFixUps)
        if (desc == StaticType(entry.type))
            return entry.fixUp;
    return nullptr;
}

bool SettleCopyType(TYPE_DESC* found, INTERFACEABLE* copy)
{
    if (found == StaticType(ST_CONCEPT_GRAPH_C))
        static_cast<CONCEPT_GRAPH::C*>(copy)->graph = nullptr;
    else if (found == StaticType(ST_CONCEPT_GRAPH_ELEM))
        static_cast<CONCEPT_GRAPH::ELEM*>(copy)->graph = nullptr;
    return copy->GetType() == found;
}

//-------------------------------------------------------------------------
// [SECTION] Interfaceable passes
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::FixUpInterfaceableFirstPass(INTERFACEABLE* copy, TYPE_DESC* type)
{
    // The target's header names its memory and update by compact addresses
    // of the target's; the copy names their copies by ones of ours.
    copy->owner = ReadRemoteVMemory(RemoteAddressOfCompact(copy->owner.compact));
    copy->cluster = ReadRemoteCluster(AddressOf(copy->cluster));
    copy->currentUpdate = ReadRemoteUpdate(RemoteAddressOfCompact(copy->currentUpdate.compact));
    *fixUpList.Push() = PENDING_FIX_UP{copy, type};
}

namespace {

// A concept's list of end records: the target's compact references name the
// target's records (read through its table of region bases); the copies of
// those records are named in this process's table.
void CopyRelationEnds(MEMORY_WATCH_WINDOW* window, END_LIST* ends)
{
    if (!window->ReadRemoteArray(&ends->count, &ends->capacity, reinterpret_cast<void**>(&ends->data), sizeof(END_RECORD_REF)))
        return;
    std::vector<void*> records(static_cast<size_t>(ends->count));
    for (int32_t k = 0; k < ends->count; ++k)
        records[static_cast<size_t>(k)] = reinterpret_cast<void*>(window->RemoteAddressOfCompact(ends->data[k].compact));
    int32_t count = ends->count;
    window->ConvertElements(records.data(), &count, READER_KIND::RelationEnd, false);
    for (int32_t k = 0; k < count; ++k)
        ends->data[k] = static_cast<COMPLETE_RELATION*>(records[static_cast<size_t>(k)]);
}

} // namespace

void FixUpInterfaceableSecondPass(MEMORY_WATCH_WINDOW* window, void* copy, TYPE_DESC* type)
{
    INTERFACEABLE* element = static_cast<INTERFACEABLE*>(copy);
    if (type == StaticType(ST_CONCEPT)) {
        CONCEPT* node = static_cast<CONCEPT*>(element);
        CopyRelationEnds(window, &node->relationEnds);
    } else if (type == StaticType(ST_RELATION)) {
        RELATION_DATA_t& core = static_cast<RELATION*>(element)->data;
        INTERFACEABLE** ends[4] = {&core.S, &core.L, &core.T, &core.P};
        for (INTERFACEABLE** end : ends)
            *end = window->ReadRemoteConcept(AddressOf(*end));
    } else if (type == StaticType(ST_ACCESS_STRUCT_t)) {
        // A resolved handle is a member of its element's cluster (Get drops
        // a cached element whose handle has none).
        if (INTERFACEABLE::CLUSTER* cluster = element->cluster)
            if (cluster->members.IndexOf(element) < 0)
                *cluster->members.Push() = element;
    } else if (type == StaticType(ST_ASSOCIATION)) {
        ASSOCIATION* form = static_cast<ASSOCIATION*>(element);
        form->pPrefix = ReadRemoteOfType<WORD_PREFIX>(window, READER_KIND::WordPrefix, form->pPrefix, ST_WORD_PREFIX);
        form->pRoot = ReadRemoteOfType<WORD_ROOT>(window, READER_KIND::WordRoot, form->pRoot, ST_WORD_ROOT);
        form->pSuffix = ReadRemoteOfType<WORD_SUFFIX>(window, READER_KIND::WordSuffix, form->pSuffix, ST_WORD_SUFFIX);
        ConvertElementsOfType(window, &form->aSources, READER_KIND::Association, ST_ASSOCIATION);
        ConvertElementsOfType(window, &form->aTargets, READER_KIND::Association, ST_ASSOCIATION);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

uintptr_t MEMORY_WATCH_WINDOW::RemoteOverrideListsAddress(uintptr_t remoteEntry)
{
    // The target's table lies where ours does, moved by the difference of
    // the two load bases: its slots, then the entry's probe through them.
    if (remoteEntry == 0 || remoteModuleBase == 0)
        return 0;
    OVERRIDE_LISTS_TABLE table = {};
    const uintptr_t tableAddress = reinterpret_cast<uintptr_t>(&g_OverrideListsTable) + classTableShift;
    if (ReadRemote(tableAddress, &table, sizeof table) != sizeof table || !table.slots ||
        IsRefusedAddress(AddressOf(table.slots)) || ((table.mask + 1) & table.mask) != 0)
        return 0;
    // A table changing under the read ends the probe: it is bounded by the
    // slots there are.
    uint32_t i = OverrideListsHome(remoteEntry, table.mask);
    for (uint32_t probes = 0; probes <= table.mask; ++probes) {
        OVERRIDE_LISTS_SLOT slot = {};
        if (ReadRemote(AddressOf(table.slots) + i * sizeof slot, &slot, sizeof slot) != sizeof slot ||
            slot.entry == nullptr)
            return 0;
        if (AddressOf(slot.entry) == remoteEntry)
            return AddressOf(slot.lists);
        i = (i + 1) & table.mask;
    }
    return 0;
}

uintptr_t MEMORY_WATCH_WINDOW::RemoteAddressOfCompact(uint32_t compact)
{
    if (compact == 0 || remoteModuleBase == 0)
        return 0;
    const uint32_t index = compact >> COMPACT_ADDRESS_TABLE::kOffsetBits;
    uintptr_t base = 0;
    if (auto known = remoteRegionBases.find(index); known != remoteRegionBases.end()) {
        base = known->second;
    } else {
        const uintptr_t word = reinterpret_cast<uintptr_t>(&g_CompactAddresses.bases[index]) + classTableShift;
        if (ReadRemote(word, &base, sizeof base) != sizeof base)
            return 0;
        // A region not yet named reads 0 and is asked again next time.
        if (base != 0)
            remoteRegionBases[index] = base;
    }
    if (base == 0)
        return 0;
    return base + (static_cast<uintptr_t>(compact & ((1u << COMPACT_ADDRESS_TABLE::kOffsetBits) - 1))
                   << COMPACT_ADDRESS_TABLE::kStepShift);
}

void MEMORY_WATCH_WINDOW::FixUpRecord(READER_KIND kind, void* copy, uintptr_t remote)
{
    switch (kind) {
    case READER_KIND::Cluster: {
        INTERFACEABLE::CLUSTER* cluster = static_cast<INTERFACEABLE::CLUSTER*>(copy);
        cluster->memory = ReadRemoteVMemory(AddressOf(cluster->memory));
        if (ReadRemoteClusterMembers(&cluster->members))
            ConvertElements(reinterpret_cast<void**>(cluster->members.Data()), &cluster->members.count,
                            READER_KIND::Interfaceable, true);
        // The members move to the heap: the viewer's UI data joins the
        // clusters of the copies it shows, and the array grows there. A lone
        // member is held in the header that InitEmpty clears: kept aside.
        const int32_t n = cluster->members.count;
        INTERFACEABLE* lone = n == 1 ? cluster->members[0] : nullptr;
        INTERFACEABLE** members = n == 1 ? &lone : cluster->members.Data();
        cluster->members.InitEmpty();
        if (n > 0) {
            cluster->members.Reserve(n);
            std::memcpy(static_cast<void*>(cluster->members.Data()), members, static_cast<size_t>(n) * sizeof(void*));
            cluster->members.count = n;
        }
        *copiedClusters.Push() = cluster;
        ReadRemoteClusterName(&cluster->name);
        break;
    }
    case READER_KIND::RelationEnd: {
        COMPLETE_RELATION* end = static_cast<COMPLETE_RELATION*>(copy);
        // The target's record names its relation by a compact address of
        // the target's; the copy names the relation's copy by one of ours.
        end->relation = static_cast<RELATION*>(ReadRemoteRelation(RemoteAddressOfCompact(end->relation.compact)));
        // The override lists hang off the target's side table in a block of
        // their own: a copy reads it into the copy allocator and enters it in
        // this process's table, or keeps no lists.
        const uintptr_t remoteLists = end->HasOverrideLists() ? RemoteOverrideListsAddress(remote) : 0;
        end->slotWord &= ~kEndOverrides;
        if (remoteLists != 0 && !IsRefusedAddress(remoteLists)) {
            auto* lists = static_cast<RELATION_OVERRIDES*>(copies.Alloc(sizeof(RELATION_OVERRIDES)));
            if (lists && ReadRemote(remoteLists, lists, sizeof *lists) != sizeof *lists) {
                copies.Free(lists);
                lists = nullptr;
            }
            if (lists) {
                DYN_ARRAY<COMPLETE_RELATION*>* both[2] = {&lists->overriddenBy, &lists->overrides};
                for (DYN_ARRAY<COMPLETE_RELATION*>* list : both)
                    if (ReadRemotePointerArray(list))
                        ConvertElements(reinterpret_cast<void**>(list->data), &list->count, READER_KIND::RelationEnd,
                                        true);
                if (AddOverrideLists(end, lists)) {
                    end->slotWord |= kEndOverrides;
                    *copiedOverrideEntries.Push() = end;
                }
            }
        }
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
