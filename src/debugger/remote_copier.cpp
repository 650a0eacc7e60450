// The remote object copier: addresses of the target become local copies read
// once with process-memory reads, through the copy map and the copy
// allocator.
//
// Every copy obeys four rules. An address is read at most once per snapshot
// (the copy map ends cycles and shares shared objects). An object's size and
// class come from its class table when that names a type of this program
// (the target's table, moved by the difference of the load bases); a table of
// no registered class fails the read. A copy is made only whole: a short read
// refuses it. And a copy never keeps an address of the target: its type's
// fix-up converts the fields the program follows and clears the others; a
// type without a fix-up is not copied. Everything here runs under the window
// lock.
//
// Index of this file:
// [SECTION] Addresses, blocks and maps
// [SECTION] Typed readers
// [SECTION] Array readers
// [SECTION] Relation cores and pointer arrays
// [SECTION] Watch rows
#include "debugger/copy_fix_ups.h"
#include "debugger/memory_watch_window.h"

#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The bytes read at once at an object's address: most records and elements fit.
constexpr size_t kHeadBytes = READ_AHEAD::kBlockBytes;
// More elements than this in one array of the target is taken as corrupt data.
constexpr int32_t kMaxRemoteElements = 0x100000;
// Nor a text of this many bytes.
constexpr int32_t kMaxRemoteTextBytes = 0x100000;

// The byte image of an allocator-backed array (ALLOC_ARRAY).
struct ALLOC_ARRAY_IMAGE {
    int32_t count;
    int32_t destroyed;
    void* allocator;
    int32_t size;
    int32_t capacity;
    void* data;
};
static_assert(sizeof(ALLOC_ARRAY_IMAGE) == sizeof(ALLOC_ARRAY<char>), "the image of an ALLOC_ARRAY");

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Where a RELATION holds its core.
constexpr size_t kCoreOffsetInRelation = offsetof(RELATION, data);
// The words the read-ahead follows: an element's cluster, a concept's
// relation ends, a relation end's relation, a cluster's members and name.
constexpr size_t kClusterWord = offsetof(INTERFACEABLE, cluster);
constexpr size_t kRelationEndsData = offsetof(CONCEPT, relationEnds) + offsetof(DYN_ARRAY<void*>, data);
constexpr size_t kRelationWord = offsetof(COMPLETE_RELATION, relation);
// (A lone member sits in that word itself: reading ahead there reads the member.)
constexpr size_t kMembersData =
    offsetof(INTERFACEABLE::CLUSTER, members) + offsetof(CLUSTER_MEMBERS<INTERFACEABLE*>, data);
constexpr size_t kNameData = offsetof(INTERFACEABLE::CLUSTER, name) + offsetof(CLUSTER_NAME, text);
#pragma GCC diagnostic pop

enum class VARIANT { Interfaceable, MemoryLike, Record };

struct READER {
    STATIC_TYPE expected;
    size_t defaultSize;
    VARIANT variant;
};

READER ReaderOf(READER_KIND kind)
{
    switch (kind) {
    case READER_KIND::Interfaceable:
        return {ST_INTERFACEABLE, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
    case READER_KIND::Concept:
        return {ST_CONCEPT, sizeof(CONCEPT), VARIANT::Interfaceable};
    case READER_KIND::Relation:
        return {ST_RELATION, sizeof(RELATION), VARIANT::Interfaceable};
    case READER_KIND::Association:
        return {ST_ASSOCIATION, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
    case READER_KIND::WordPrefix:
        return {ST_WORD_PREFIX, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
    case READER_KIND::WordRoot:
        return {ST_WORD_ROOT, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
    case READER_KIND::WordSuffix:
        return {ST_WORD_SUFFIX, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
    case READER_KIND::VMemory:
        return {ST_vMEMORY, sizeof(vMEMORY), VARIANT::MemoryLike};
    case READER_KIND::Cluster:
        return {ST_CLUSTER, sizeof(INTERFACEABLE::CLUSTER), VARIANT::Record};
    case READER_KIND::RelationEnd:
        return {ST_COMPLETE_RELATION, sizeof(COMPLETE_RELATION), VARIANT::Record};
    case READER_KIND::Update:
        return {ST_MEMORY_UPDATE, sizeof(MEMORY_UPDATE), VARIANT::Record};
    case READER_KIND::HandleTypeRecord:
        return {ST_BASE_TYPE_t, sizeof(BASE_TYPE_t), VARIANT::Record};
    }
    return {ST_INTERFACEABLE, sizeof(INTERFACEABLE), VARIANT::Interfaceable};
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Addresses, blocks and maps
//-------------------------------------------------------------------------

// Addresses that are never read: none, all ones, and the fill patterns of a
// debugging heap (in their 32-bit and 64-bit forms).
bool IsRefusedAddress(uintptr_t a)
{
    static const uint32_t kPatterns[] = {0xFFFFFFFFu, 0xABABABABu, 0xBAADF00Du, 0xCCCCCCF8u, 0xCDCDCDCDu, 0xFEEEFEEEu};
    if (a == 0 || a == ~uintptr_t{0})
        return true;
    for (uint32_t pattern : kPatterns)
        if (a == pattern || a == (uintptr_t{pattern} << 32 | pattern))
            return true;
    return false;
}

void* MEMORY_WATCH_WINDOW::CopyRemoteBlock(uintptr_t remoteAddress, size_t size, bool read)
{
    void* block = copies.Alloc(size);
    if (!block)
        return nullptr;
    if (read && (!process || ReadRemote(remoteAddress, block, size) != size)) {
        copies.Free(block);
        return nullptr;
    }
    // Entered at once (its type once known): a cycle back to the address
    // meets this copy.
    copyMap[remoteAddress] = COPY_ENTRY{AddressOf(block), nullptr};
    return block;
}

void MEMORY_WATCH_WINDOW::RecordCopy(uintptr_t a, void* copy, TYPE_DESC* type)
{
    copyMap[a] = COPY_ENTRY{AddressOf(copy), type};
    copyOrigins[AddressOf(copy)] = COPY_ORIGIN{a, type};
}

void* MEMORY_WATCH_WINDOW::CopyAt(uintptr_t a) const
{
    const COPY_ENTRY* entry = copyMap.Find(a);
    return entry && entry->copy != 0 && entry->copy != kWrongType ? reinterpret_cast<void*>(entry->copy) : nullptr;
}

TYPE_DESC* MEMORY_WATCH_WINDOW::TypeOfCopy(const void* copy) const
{
    const COPY_ORIGIN* origin = copyOrigins.Find(AddressOf(copy));
    return origin ? origin->type : nullptr;
}

uintptr_t MEMORY_WATCH_WINDOW::RemoteOfCopy(const void* copy) const
{
    const COPY_ORIGIN* origin = copyOrigins.Find(AddressOf(copy));
    return origin ? origin->remote : 0;
}

TYPE_DESC* MEMORY_WATCH_WINDOW::TypeOfRemoteClassTable(uintptr_t remoteTable)
{
    if (remoteTable == 0 || remoteModuleBase == 0)
        return nullptr;
    if (TYPE_DESC* const* known = remoteClassTableToType.Find(remoteTable))
        return *known;
    TYPE_DESC* type = TypeOfClassTable(reinterpret_cast<const void*>(remoteTable - classTableShift));
    // Only a type the target registered with this program's size is copied.
    if (type && !IsTargetType(type))
        type = nullptr;
    remoteClassTableToType[remoteTable] = type;
    return type;
}

void MEMORY_WATCH_WINDOW::RunPendingFixUps()
{
    // A second pass may copy more objects, whose second passes join the list.
    for (int32_t i = 0; i < fixUpList.count; ++i)
        FixUpInterfaceableSecondPass(this, fixUpList[i].copy, fixUpList[i].type);
    fixUpList.count = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Typed readers
//-------------------------------------------------------------------------

void* MEMORY_WATCH_WINDOW::ReadRemoteTyped(READER_KIND kind, uintptr_t a, int32_t* failed)
{
    if (failed)
        *failed = 0;
    if (IsRefusedAddress(a) || !process)
        return nullptr;
    const READER reader = ReaderOf(kind);
    TYPE_DESC* expected = StaticType(reader.expected);
    if (!expected)
        return nullptr;
    if (const COPY_ENTRY* hit = copyMap.Find(a); hit && hit->copy != 0) {
        if (hit->copy == kWrongType)
            return nullptr;
        // A copy made by another reader is handed out only as what it is: a
        // concept is never taken for a cluster. (One still being made has no
        // type yet: it is handed out by no reader.)
        TYPE_DESC* type = hit->type;
        const bool fits = reader.variant == VARIANT::Record       ? type == expected
                          : reader.variant == VARIANT::MemoryLike ? type && type->kind == TYPE_KIND_SINGLETON
                                                                  : type && type->AsElementType();
        return fits ? reinterpret_cast<void*>(hit->copy) : nullptr;
    }
    // One read serves most objects whole: the class table first, then the
    // rest when the object is not larger.
    alignas(16) uint8_t head[kHeadBytes];
    const size_t got = ReadRemote(a, head, sizeof head);
    if (got < sizeof(uintptr_t))
        return nullptr;
    uintptr_t remoteTable = 0;
    std::memcpy(&remoteTable, head, sizeof remoteTable);
    TYPE_DESC* found = TypeOfRemoteClassTable(remoteTable);
    if (expected->HasClassTable() && !found) {
        if (failed)
            *failed = 1;
        return nullptr;
    }
    // An object's class must have a fix-up, or it is not copied at all, and
    // be of the reader's kind: a memory's class read as an element's (or an
    // element's as a memory's) would be copied and called with the layout of
    // another class.
    COPY_FIX_UP fixUp = reader.variant == VARIANT::Record ? nullptr : CopyFixUpOfType(found);
    const bool kindFits = reader.variant == VARIANT::MemoryLike ? found && found->kind == TYPE_KIND_SINGLETON
                                                                : found && found->AsElementType();
    const bool typeFits = reader.variant == VARIANT::Record ? (!found || found == expected) : fixUp != nullptr && kindFits;
    if (!typeFits) {
        copyMap[a] = COPY_ENTRY{kWrongType, nullptr};
        return nullptr;
    }
    const size_t size = found ? static_cast<size_t>(found->objectSize) : reader.defaultSize;
    void* copy = nullptr;
    std::vector<uint8_t> image;
    if (reader.variant == VARIANT::MemoryLike) {
        // A memory-like object is never a byte copy: it holds locks, atomics
        // and containers. A temporary of its class takes the image's fields.
        image.resize(size);
        if (!found->factory || ReadRemote(a, image.data(), size) != size)
            return nullptr;
        if (found == StaticType(ST_MEMORY)) {
            // A memory's copy keeps its place from one snapshot to the next
            // (renewed between them): its viewer and what was built on it
            // stay bound.
            MEMORY*& kept = keptMemories[a];
            if (!kept) {
                void* storage = ::operator new(size, std::align_val_t{alignof(MEMORY)}, std::nothrow);
                if (!storage) {
                    keptMemories.erase(a);
                    return nullptr;
                }
                kept = static_cast<MEMORY*>(found->factory(storage, nullptr));
                kept->internalFlags |= kMemoryNoLock;
            }
            copy = kept;
            copyMap[a] = COPY_ENTRY{AddressOf(copy), nullptr};
        } else {
            copy = CopyRemoteBlock(a, size, false);
            if (!copy)
                return nullptr;
            copy = found->factory(copy, nullptr);
        }
        *memoryLikeCopies.Push() = static_cast<vMEMORY*>(copy);
    } else {
        copy = CopyRemoteBlock(a, size, size > got);
        if (!copy)
            return nullptr;
        if (size <= got)
            std::memcpy(copy, head, size);
        if (found && found->HasClassTable()) {
            const void* localTable = ClassTableOfType(found);
            std::memcpy(copy, &localTable, sizeof localTable);
        }
    }
    // The class's own operation must name the type its table was found for.
    bool sameType = true;
    if (reader.variant == VARIANT::Interfaceable)
        sameType = SettleCopyType(found, static_cast<INTERFACEABLE*>(copy));
    else if (reader.variant == VARIANT::MemoryLike)
        sameType = static_cast<vMEMORY*>(copy)->GetType() == found;
    if (!sameType) {
        if (reader.variant == VARIANT::MemoryLike) {
            // Built here: it ends with the snapshot (a kept memory's copy,
            // always of its type, never comes here).
            copyMap[a] = COPY_ENTRY{kWrongType, nullptr};
            return nullptr;
        }
        copies.Free(copy);
        copyMap[a] = COPY_ENTRY{kWrongType, nullptr};
        return nullptr;
    }
    RecordCopy(a, copy, reader.variant == VARIANT::Record ? expected : found);
    switch (reader.variant) {
    case VARIANT::Interfaceable:
        FixUpInterfaceableFirstPass(static_cast<INTERFACEABLE*>(copy), found);
        fixUp(this, copy, copy);
        break;
    case VARIANT::MemoryLike:
        fixUp(this, copy, image.data());
        break;
    case VARIANT::Record:
        FixUpRecord(kind, copy, a);
        break;
    }
    return copy;
}

INTERFACEABLE* MEMORY_WATCH_WINDOW::ReadRemoteInterfaceable(uintptr_t a, int32_t* failed)
{
    return static_cast<INTERFACEABLE*>(ReadRemoteTyped(READER_KIND::Interfaceable, a, failed));
}

INTERFACEABLE* MEMORY_WATCH_WINDOW::ReadRemoteConcept(uintptr_t a, int32_t* failed)
{
    return static_cast<INTERFACEABLE*>(ReadRemoteTyped(READER_KIND::Concept, a, failed));
}

INTERFACEABLE* MEMORY_WATCH_WINDOW::ReadRemoteRelation(uintptr_t a, int32_t* failed)
{
    // Only a relation: a relation end's relation is read here and used as
    // one, and any other element would be read with a relation's layout.
    INTERFACEABLE* copy = static_cast<INTERFACEABLE*>(ReadRemoteTyped(READER_KIND::Relation, a, failed));
    return copy && TypeOfCopy(copy) == StaticType(ST_RELATION) ? copy : nullptr;
}

vMEMORY* MEMORY_WATCH_WINDOW::ReadRemoteVMemory(uintptr_t a, int32_t* failed)
{
    return static_cast<vMEMORY*>(ReadRemoteTyped(READER_KIND::VMemory, a, failed));
}

INTERFACEABLE::CLUSTER* MEMORY_WATCH_WINDOW::ReadRemoteCluster(uintptr_t a, int32_t* failed)
{
    return static_cast<INTERFACEABLE::CLUSTER*>(ReadRemoteTyped(READER_KIND::Cluster, a, failed));
}

COMPLETE_RELATION* MEMORY_WATCH_WINDOW::ReadRemoteRelationEnd(uintptr_t a, int32_t* failed)
{
    return static_cast<COMPLETE_RELATION*>(ReadRemoteTyped(READER_KIND::RelationEnd, a, failed));
}

MEMORY_UPDATE* MEMORY_WATCH_WINDOW::ReadRemoteUpdate(uintptr_t a, int32_t* failed)
{
    return static_cast<MEMORY_UPDATE*>(ReadRemoteTyped(READER_KIND::Update, a, failed));
}

namespace {

// The class table of a handle of this program, from a temporary one.
const void* LocalHandleClassTable()
{
    static const void* const table = [] {
        ACCESS_STRUCT_t temporary(nullptr);
        const void* words = nullptr;
        std::memcpy(&words, static_cast<const void*>(&temporary), sizeof words);
        return words;
    }();
    return table;
}

} // namespace

ACCESS_STRUCT_t* MEMORY_WATCH_WINDOW::ReadRemoteHandle(uintptr_t a)
{
    if (IsRefusedAddress(a) || !process)
        return nullptr;
    TYPE_DESC* handleType = StaticType(ST_ACCESS_STRUCT_t);
    if (const COPY_ENTRY* hit = copyMap.Find(a); hit && hit->copy != 0)
        return hit->copy != kWrongType && hit->type == handleType ? reinterpret_cast<ACCESS_STRUCT_t*>(hit->copy)
                                                                  : nullptr;
    void* copy = CopyRemoteBlock(a, sizeof(ACCESS_STRUCT_t), true);
    if (!copy)
        return nullptr;
    uintptr_t remoteTable = 0;
    std::memcpy(&remoteTable, copy, sizeof remoteTable);
    const void* localTable = LocalHandleClassTable();
    if (remoteModuleBase == 0 || reinterpret_cast<const void*>(remoteTable - classTableShift) != localTable) {
        copies.Free(copy);
        copyMap[a] = COPY_ENTRY{kWrongType, nullptr};
        return nullptr;
    }
    std::memcpy(copy, &localTable, sizeof localTable);
    ACCESS_STRUCT_t* handle = static_cast<ACCESS_STRUCT_t*>(copy);
    RecordCopy(a, copy, handleType);
    FixUpInterfaceableFirstPass(handle, handleType);
    FixUpHandle(this, handle);
    return handle;
}

//-------------------------------------------------------------------------
// [SECTION] Array readers
//-------------------------------------------------------------------------

void* MEMORY_WATCH_WINDOW::ReadRemoteInto(uintptr_t remote, size_t bytes, size_t room)
{
    void* block = copies.Alloc(room);
    if (!block)
        return nullptr;
    if (bytes > 0 && (IsRefusedAddress(remote) || ReadRemote(remote, block, bytes) != bytes)) {
        copies.Free(block);
        return nullptr;
    }
    return block;
}

bool MEMORY_WATCH_WINDOW::ReadRemoteArray(int32_t* count, int32_t* capacity, void** data, size_t elementSize)
{
    const int32_t n = *count, room = *capacity;
    const uintptr_t remote = AddressOf(*data);
    *count = 0;
    *capacity = 0;
    *data = nullptr;
    if (n < 0 || room < n || room >= kMaxRemoteElements || elementSize == 0 || elementSize > 64)
        return false;
    if (room == 0)
        return true;
    // At most 0xFFFFF elements of at most 64 bytes: no overflow.
    void* block = ReadRemoteInto(remote, static_cast<size_t>(n) * elementSize, static_cast<size_t>(room) * elementSize);
    if (!block)
        return false;
    *count = n;
    *capacity = room;
    *data = block;
    return true;
}

bool MEMORY_WATCH_WINDOW::ReadRemoteBytes(ALLOC_ARRAY<char>* text)
{
    ALLOC_ARRAY_IMAGE image;
    std::memcpy(&image, static_cast<void*>(text), sizeof image);
    const uintptr_t remote = AddressOf(image.data);
    ALLOC_ARRAY_IMAGE empty = {0, image.destroyed, static_cast<ALLOCATOR*>(&copies), 0, 0, nullptr};
    std::memcpy(static_cast<void*>(text), &empty, sizeof empty);
    if (image.size < 0 || image.capacity < image.size || image.capacity >= kMaxRemoteTextBytes ||
        image.count < 0 || image.count > image.size)
        return false;
    if (image.capacity == 0)
        return true;
    char* block = static_cast<char*>(ReadRemoteInto(remote, static_cast<size_t>(image.size), static_cast<size_t>(image.capacity)));
    if (!block)
        return false;
    ALLOC_ARRAY_IMAGE copied = {image.count, image.destroyed, static_cast<ALLOCATOR*>(&copies), image.size,
                                image.capacity, block};
    std::memcpy(static_cast<void*>(text), &copied, sizeof copied);
    return true;
}

bool MEMORY_WATCH_WINDOW::ReadRemoteClusterName(CLUSTER_NAME* name)
{
    // The copy's fields are the target's: its address and length, which
    // the copy must never give to this process's pool.
    const uintptr_t remote = AddressOf(name->text);
    const uint32_t length = name->lengthBits & ~CLUSTER_NAME::kBorrowed;
    name->text = nullptr;
    name->lengthBits = 0;
    if (remote == 0 && length == 0)
        return true;
    if (length == 0 || length >= static_cast<uint32_t>(kMaxRemoteTextBytes))
        return false;
    char* block = static_cast<char*>(ReadRemoteInto(remote, length, length + 1));
    if (!block)
        return false;
    block[length] = 0;
    name->Borrow(block, static_cast<int32_t>(std::strlen(block)));
    return true;
}

namespace {

// What a block read ahead is, for the blocks it leads to.
enum class AHEAD_KIND : uint8_t { Element, Cluster, RelationEnd, Bytes };

struct AHEAD_ITEM {
    uintptr_t address;
    AHEAD_KIND kind;
};

} // namespace

void MEMORY_WATCH_WINDOW::ReadAheadOfElements(void* const* elements, int32_t count, READER_KIND kind)
{
    // Three rounds: the elements, what they point at, and what that points
    // at (a relation end's relation's cluster). Objects copied already lead
    // nowhere: they are not read again.
    const AHEAD_KIND first = kind == READER_KIND::RelationEnd ? AHEAD_KIND::RelationEnd
                             : kind == READER_KIND::Cluster   ? AHEAD_KIND::Cluster
                             : kind == READER_KIND::Update || kind == READER_KIND::VMemory ||
                                     kind == READER_KIND::HandleTypeRecord
                                 ? AHEAD_KIND::Bytes
                                 : AHEAD_KIND::Element;
    std::vector<AHEAD_ITEM> items, next;
    std::vector<uintptr_t> addresses;
    for (int32_t i = 0; i < count; ++i)
        items.push_back({AddressOf(elements[i]), first});
    for (int32_t round = 0; round < 4 && !items.empty(); ++round) {
        addresses.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            const COPY_ENTRY* known = items[i].kind == AHEAD_KIND::Bytes ? nullptr : copyMap.Find(items[i].address);
            if (known && known->copy != 0)
                items[i].address = 0;
            else
                addresses.push_back(items[i].address);
        }
        ReadAhead(addresses.data(), static_cast<int32_t>(addresses.size()));
        next.clear();
        for (const AHEAD_ITEM& item : items) {
            const int32_t* slot = item.address ? readAhead.slotOf.Find(item.address) : nullptr;
            if (!slot || item.kind == AHEAD_KIND::Bytes)
                continue;
            const uint8_t* block = &readAhead.bytes[static_cast<size_t>(*slot) * READ_AHEAD::kBlockBytes];
            const size_t got = readAhead.got[static_cast<size_t>(*slot)];
            auto word = [&](size_t offset) {
                uintptr_t value = 0;
                if (offset + sizeof value <= got)
                    std::memcpy(&value, block + offset, sizeof value);
                return value;
            };
            switch (item.kind) {
            case AHEAD_KIND::Element:
                next.push_back({word(kClusterWord), AHEAD_KIND::Cluster});
                if (TypeOfRemoteClassTable(word(0)) == StaticType(ST_CONCEPT))
                    next.push_back({word(kRelationEndsData), AHEAD_KIND::Bytes});
                break;
            case AHEAD_KIND::RelationEnd: {
                uint32_t compact = 0;
                if (kRelationWord + sizeof compact <= got)
                    std::memcpy(&compact, block + kRelationWord, sizeof compact);
                next.push_back({RemoteAddressOfCompact(compact), AHEAD_KIND::Element});
                break;
            }
                break;
            case AHEAD_KIND::Cluster:
                next.push_back({word(kMembersData), AHEAD_KIND::Bytes});
                next.push_back({word(kNameData), AHEAD_KIND::Bytes});
                break;
            case AHEAD_KIND::Bytes:
                break;
            }
        }
        items.swap(next);
    }
}

int32_t MEMORY_WATCH_WINDOW::ConvertElements(void** elements, int32_t* count, READER_KIND kind, bool dropNulls)
{
    // What a stretch of elements leads to is read ahead, a stretch at a
    // time from the end (the order of the conversion).
    constexpr int32_t kStretch = 64;
    int32_t ok = 1;
    int32_t nextStretch = *count - 1;
    for (int32_t i = *count - 1; i >= 0; --i) {
        if (i == nextStretch) {
            const int32_t first = i + 1 >= kStretch ? i + 1 - kStretch : 0;
            ReadAheadOfElements(elements + first, i + 1 - first, kind);
            nextStretch = first - 1;
        }
        int32_t failed = 0;
        void* copy = ReadRemoteTyped(kind, AddressOf(elements[i]), &failed);
        elements[i] = copy;
        if (!copy && dropNulls) {
            elements[i] = elements[*count - 1];
            *count -= 1;
            continue;
        }
        if (failed)
            ok = 0;
    }
    return ok;
}

//-------------------------------------------------------------------------
// [SECTION] Relation cores and pointer arrays
//-------------------------------------------------------------------------

namespace {

bool IsActionConcept(MEMORY_WATCH_WINDOW* window, INTERFACEABLE* element)
{
    return window->TypeOfCopy(element) == StaticType(ST_CONCEPT) &&
           (static_cast<CONCEPT*>(element)->conceptFlags & kConceptAction) != 0;
}

// A relation core that could be one: truth in range, a sane level and kind,
// and a link that is an action (or none).
bool PassesRelationCoreTest(MEMORY_WATCH_WINDOW* window, const RELATION_DATA_t& core)
{
    uint16_t level = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (INTERFACEABLE* end = core.End(i))
            if (INTERFACEABLE::GetInstanceLevel(end) > level)
                level = INTERFACEABLE::GetInstanceLevel(end);
    const int32_t kind = static_cast<int32_t>(core.flags << 19) >> 28; // signed bits 9 to 12
    return core.fTruth >= -1.0001f && core.fTruth <= 1.0001f && kind >= -1 && core.level >= level &&
           (!core.L || IsActionConcept(window, core.L));
}

} // namespace

void* MEMORY_WATCH_WINDOW::CopyRemoteRelation(uintptr_t a, bool* isElement)
{
    *isElement = false;
    if (IsRefusedAddress(a))
        return nullptr;
    REL_CORE_PTR* copy = static_cast<REL_CORE_PTR*>(CopyRemoteBlock(a, sizeof(REL_CORE_PTR), true));
    if (!copy) {
        copyMap[a] = COPY_ENTRY{0, nullptr};
        return nullptr;
    }
    RELATION_DATA_t& core = copy->core;
    INTERFACEABLE** ends[4] = {&core.S, &core.L, &core.T, &core.P};
    bool ok = true;
    for (INTERFACEABLE** end : ends) {
        int32_t failed = 0;
        *end = ReadRemoteConcept(AddressOf(*end), &failed);
        ok = ok && !failed;
    }
    RunPendingFixUps();
    if (ok && PassesRelationCoreTest(this, core)) {
        if (!(core.flags & kRelationHeld)) {
            RecordCopy(a, copy, RelCorePtrType());
            return copy;
        }
        if (void* element = CopyAt(a - kCoreOffsetInRelation)) {
            copies.Free(copy);
            copyMap[a] = COPY_ENTRY{0, nullptr};
            *isElement = true;
            return element;
        }
    }
    copies.Free(copy);
    copyMap[a] = COPY_ENTRY{0, nullptr};
    return nullptr;
}

bool MEMORY_WATCH_WINDOW::PassesPointerArrayTest(PTR_ARRAY* array, uintptr_t a)
{
    const bool consistent = (array->elements != nullptr) == (array->capacity != 0);
    if (consistent && array->capacity < kMaxRemoteElements &&
        ReadRemoteArray(&array->count, &array->capacity, reinterpret_cast<void**>(&array->elements),
                        sizeof(INTERFACEABLE*))) {
        ConvertElements(reinterpret_cast<void**>(array->elements), &array->count, READER_KIND::Interfaceable, false);
        RunPendingFixUps();
        RecordCopy(a, array, PtrArrayType());
        return true;
    }
    copies.Free(array);
    if (COPY_ENTRY* entry = copyMap.Find(a))
        *entry = COPY_ENTRY{0, nullptr};
    return false;
}

PTR_ARRAY* MEMORY_WATCH_WINDOW::CopyRemotePtrArray(uintptr_t a)
{
    if (IsRefusedAddress(a) || !process)
        return nullptr;
    PTR_ARRAY header;
    if (process->ReadAll(a, &header, sizeof header) && header.capacity > header.count) {
        PTR_ARRAY* array = static_cast<PTR_ARRAY*>(CopyRemoteBlock(a, sizeof(PTR_ARRAY), false));
        if (array) {
            *array = header;
            if (PassesPointerArrayTest(array, a))
                return array;
        }
    }
    ALLOC_ARRAY_IMAGE image;
    if (process->ReadAll(a, &image, sizeof image)) {
        PTR_ARRAY* array = static_cast<PTR_ARRAY*>(CopyRemoteBlock(a, sizeof(PTR_ARRAY), false));
        if (array) {
            *array = PTR_ARRAY{image.count, image.capacity / static_cast<int32_t>(sizeof(void*)),
                               static_cast<INTERFACEABLE**>(image.data)};
            if (PassesPointerArrayTest(array, a))
                return array;
        }
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Watch rows
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::ResolveWatchRow(WATCH_ROW* row, uintptr_t a)
{
    row->remoteAddress = a;
    row->copy = nullptr;
    row->type = nullptr;
    // An address already copied (a memory of the list, whose button adds it)
    // shows that copy, whatever its kind.
    if (void* known = CopyAt(a); known && !(TypeOfCopy(known) && TypeOfCopy(known)->AsElementType())) {
        row->copy = known;
        row->type = TypeOfCopy(known);
        return;
    }
    if (INTERFACEABLE* element = ReadRemoteInterfaceable(a)) {
        RunPendingFixUps();
        row->copy = element;
        row->type = TypeOfCopy(element);
        // Its display colour, on its copied cluster: a copy never gets a
        // cluster of its own, which would outlive the snapshot.
        if (row->type && row->type->AsElementType() && element->cluster)
            element->cluster->colour = INTERFACEABLE::ComputeColor(element, 0.0f, 0.36f);
        return;
    }
    bool isElement = false;
    if (void* core = CopyRemoteRelation(a, &isElement)) {
        row->copy = core;
        row->type = isElement ? StaticType(ST_RELATION) : RelCorePtrType();
        return;
    }
    uintptr_t word = 0;
    if (!IsRefusedAddress(a) && process && process->ReadAll(a, &word, sizeof word)) {
        if (void* behind = CopyAt(word)) {
            row->copy = behind;
            row->type = TypeOfCopy(behind);
            return;
        }
    }
    if (PTR_ARRAY* array = CopyRemotePtrArray(a)) {
        row->copy = array;
        row->type = PtrArrayType();
    }
}
