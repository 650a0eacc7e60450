// Type registry: registration into TypeList, lookups, id index and per-type tables.
#include "memory/model/type_registry.h"

#include "core/crc32.h"
#include "core/format.h"
#include "core/pool_chunk_heap.h"
#include "memory/model/interfaceable.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Registration and lookup
//-------------------------------------------------------------------------

int32_t TypeFlagHookOne()
{
    return 1;
}

namespace {

// The descriptors this registry built, by identifier: TypeList also holds the
// plain record-pool descriptors of the core, which are not TYPE_DESCs.
ID_TREE& OwnDescriptors()
{
    static ID_TREE* tree = new ID_TREE();
    return *tree;
}

} // namespace

TYPE_DESC* TypeDescFindById(uint32_t id)
{
    TYPE_DESC_BASE* found = TypeListFind(id);
    if (!found)
        return nullptr;
    uintptr_t own = OwnDescriptors().FindValue(id);
    return own == reinterpret_cast<uintptr_t>(found) ? static_cast<TYPE_DESC*>(found) : nullptr;
}

void AdoptTypeDesc(TYPE_DESC* desc)
{
    if (desc && desc->id != 0 && TypeListFind(desc->id) == desc)
        OwnDescriptors().Insert(desc->id, reinterpret_cast<uintptr_t>(desc));
}

TYPE_DESC* TypeDescFindByName(const char* name)
{
    return name ? TypeDescFindById(Crc32(name, -1, 0)) : nullptr;
}

TYPE_DESC* RegisterType(TYPE_INIT_CALLBACK callback, const TYPE_REGISTRATION& registration)
{
    if (registration.name) {
        uint32_t id = Crc32(registration.name, -1, 0);
        if (TYPE_DESC* found = TypeDescFindById(id))
            return found;
        // The name belongs to a descriptor of another kind (a core record
        // pool): a second descriptor of the same name would never be found.
        if (TypeListFind(id))
            return nullptr;
    }
    bool pooled = registration.kind == TYPE_KIND_RECORD_POOL || registration.kind == TYPE_KIND_POOLED_ELEMENT;
    char* lockName = nullptr;
    if (pooled) {
        lockName = FormatAlloc("%s CS", registration.name ? registration.name : "");
        if (!lockName)
            return nullptr;
    }
    TYPE_DESC* desc = new (std::nothrow) TYPE_DESC(registration.kind, registration.name, registration.objectSize, lockName);
    if (!desc) {
        std::free(lockName);
        return nullptr;
    }
    if (registration.firstFlagHook)
        desc->firstFlagHook = registration.firstFlagHook;
    if (registration.secondFlagHook)
        desc->secondFlagHook = registration.secondFlagHook;
    desc->destroyHook = registration.destroyHook;
    if (callback)
        callback(desc);
    TypeListPush(desc);
    if (desc->id != 0)
        OwnDescriptors().Insert(desc->id, reinterpret_cast<uintptr_t>(desc));
    if (desc->HasClassTable())
        desc->factory = registration.factory;
    if (desc->AsElementType()) {
        desc->baseOffset = 0;
        desc->dumpReadHook = registration.dumpReadHook;
    }
    return desc;
}

//-------------------------------------------------------------------------
// [SECTION] ID_INDEX
//-------------------------------------------------------------------------

bool ID_INDEX::GoesToTree(uint32_t key) const
{
    // Past the array, a key it may not reach goes to the tree: the array
    // never grows past twice the index's entries plus kDenseSlack. (The
    // tree's count too: identifiers that start high reach the array once
    // there are enough of them.)
    const uint64_t entries = static_cast<uint64_t>(denseFilled) + static_cast<uint64_t>(tree.pool.live);
    return key >= static_cast<uint32_t>(dense.count) && static_cast<uint64_t>(key) >= 2 * entries + kDenseSlack;
}

bool ID_INDEX::Place(uint32_t key, void* element)
{
    if (tree.root) {
        if (ID_TREE_NODE* node = tree.Find(key)) {
            node->value = reinterpret_cast<uintptr_t>(element);
            return true;
        }
    }
    const uint32_t count = static_cast<uint32_t>(dense.count);
    if (element && base == kNoBase && !GoesToTree(key)) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(element);
        constexpr uintptr_t kBelow = uintptr_t{1} << 33;
        base = (address > kBelow ? address - kBelow : 0) & ~uintptr_t{3};
    }
    const uint32_t word = element ? DenseWord(element) : 0;
    if (GoesToTree(key) || (element && !word)) {
        if (!element)
            return true; // nothing to clear
        // An element the array's word does not reach leaves the array's
        // slot of its key empty: the key lives in the tree alone.
        if (key < count && dense.data[key]) {
            dense.data[key] = 0;
            --denseFilled;
        }
        return tree.Insert(key, reinterpret_cast<uintptr_t>(element)) != nullptr;
    }
    if (key >= count) {
        if (!element)
            return true; // nothing to clear
        const int32_t wanted = static_cast<int32_t>(key) + 1;
        if (dense.capacity < wanted) {
            // Grown by half again, so that identifiers handed out one by one
            // copy the array a logarithmic number of times.
            const int64_t grown = static_cast<int64_t>(dense.capacity) + dense.capacity / 2 + 16;
            const int32_t room = static_cast<int32_t>(grown > wanted && grown <= INT32_MAX ? grown : wanted);
            if (!dense.TryReserve(room))
                return false;
        }
        std::memset(static_cast<void*>(dense.data + count), 0, (static_cast<size_t>(wanted) - count) * sizeof(uint32_t));
        dense.count = wanted;
    }
    uint32_t& slot = dense.data[key];
    denseFilled += (word != 0) - (slot != 0);
    slot = word;
    return true;
}

void* ID_INDEX::Find(int32_t id, int shift) const
{
    return EntryAt(static_cast<uint32_t>(ShiftedKey(id, shift)));
}

bool ID_INDEX::Insert(void* element, int32_t* outId, int32_t wanted)
{
    if (outId && *outId >= 0)
        ClearEntry(*outId, element);
    int32_t id;
    // The taken test uses the identifier as given, without the shift. An
    // identifier out of range is refused like a taken one: id + 1 must stay
    // a 32-bit number.
    if (!IsWantedInRange(wanted) || EntryAt(static_cast<uint32_t>(wanted))) {
        if (nextFree < 0 || nextFree == INT32_MAX) {
            if (outId)
                *outId = -1;
            return false;
        }
        id = nextFree;
        nextFree += 1;
    } else {
        id = wanted + offset;
        if (nextFree <= id)
            nextFree = id + 1;
    }
    if (outId)
        *outId = id;
    // The entry a removed element left (null) is taken over, not doubled.
    return Place(static_cast<uint32_t>(id), element);
}

void ID_INDEX::ClearEntry(int32_t id, const void* element)
{
    if (element && EntryAt(static_cast<uint32_t>(id)) == element)
        Place(static_cast<uint32_t>(id), nullptr);
}

void ID_INDEX::SetEntry(int32_t id, void* element)
{
    Place(static_cast<uint32_t>(id), element);
}

void ID_INDEX::ReserveMore(int32_t more)
{
    if (more <= 0 || nextFree < 0)
        return;
    const int64_t end = static_cast<int64_t>(nextFree) + more;
    if (end > INT32_MAX || GoesToTree(static_cast<uint32_t>(nextFree)) || dense.capacity >= end)
        return;
    if (dense.TryReserve(static_cast<int32_t>(end)))
        PoolChunkWarmRange(dense.data + dense.count, static_cast<size_t>(end - dense.count) * sizeof(uint32_t));
}

//-------------------------------------------------------------------------
// [SECTION] TYPE_TABLE
//-------------------------------------------------------------------------

void TableSetSlotFlags(void* element, int32_t slot)
{
    auto* e = static_cast<INTERFACEABLE*>(element);
    e->flags = (e->flags & ((1u << kElementSlotShift) - 1)) | (static_cast<uint32_t>(slot) << kElementSlotShift);
}

int32_t TableGetSlotFlags(const void* element)
{
    return static_cast<int32_t>(static_cast<const INTERFACEABLE*>(element)->flags >> kElementSlotShift);
}

void TableSetSlotFirstWord(void* record, int32_t slot)
{
    static_cast<int32_t*>(record)[0] = slot;
}

int32_t TableGetSlotFirstWord(const void* record)
{
    return static_cast<const int32_t*>(record)[0];
}

void TableSetSlotSecondWord(void* record, int32_t slot)
{
    static_cast<int32_t*>(record)[1] = slot;
}

int32_t TableGetSlotSecondWord(const void* record)
{
    return static_cast<const int32_t*>(record)[1];
}

TYPE_TABLE::~TYPE_TABLE()
{
    delete idIndex;
}

ID_INDEX* TYPE_TABLE::GetIdIndex()
{
    if (!idIndex)
        idIndex = new ID_INDEX();
    return idIndex;
}

void* TYPE_TABLE::Add(void* object, uint32_t key)
{
    *elements.Push() = object;
    setSlot(object, elements.count - 1);
    if (key != 0)
        keyMap.Insert(key, reinterpret_cast<uintptr_t>(object));
    return object;
}

void TYPE_TABLE::ReserveMore(int32_t more)
{
    if (more <= 0 || elements.count > INT32_MAX - more)
        return;
    elements.EnsureCapacity(elements.count + more);
    // The room is filled next: its pages are made resident beside the filling.
    PoolChunkWarmRange(elements.data + elements.count, static_cast<size_t>(more) * sizeof(void*));
}

void TYPE_TABLE::Remove(void* object)
{
    // An element leaves the id index with the table: an entry left behind
    // would hand the destroyed element to every look-up of its identifier.
    if (idIndex && object && type && type->AsElementType())
        idIndex->ClearEntry(static_cast<INTERFACEABLE*>(object)->id, object);
    int32_t slot = getSlot(object);
    // The slot must name this very object: a stale slot would take another
    // element out of the table.
    if (slot >= 0 && slot < elements.count && elements[slot] == object) {
        elements.RemoveAtSwap(slot);
        if (slot < elements.count)
            setSlot(elements[slot], slot);
    }
    if (type && type->destroyHook)
        type->destroyHook(type, object);
}

INTERFACEABLE* IdIndexFindExact(TYPE_TABLE* table, int32_t id, int shift)
{
    if (!table || !table->idIndex)
        return nullptr;
    auto* element = static_cast<INTERFACEABLE*>(table->idIndex->Find(id, shift));
    if (!element)
        return nullptr;
    return element->id == table->idIndex->ShiftedKey(id, shift) ? element : nullptr;
}
