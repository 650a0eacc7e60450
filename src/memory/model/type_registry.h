// Type registry: the descriptor kinds built on TYPE_DESC_BASE, registration by
// name into `TypeList`, per-type tables of an owner object and their id index.
//
// Index of this file:
// [SECTION] Descriptors
// [SECTION] Registration and lookup
// [SECTION] ID_INDEX
// [SECTION] TYPE_TABLE
//
// The program has no compiler type information: a descriptor is a type's
// identity. In place of a class table read from a temporary object, an
// element descriptor carries the factory that constructs an instance in a
// cell; an object's type is what its GetType answers. Nothing here locks:
// callers hold the memory lock; the type lock guards only the pool.
#pragma once

#include "core/array_block_heap.h"
#include "core/dyn_array.h"
#include "core/id_tree.h"
#include "core/type_list.h"

#include <cstdint>

struct INTERFACEABLE;
struct JSON_NODE;
struct vMEMORY;

//-------------------------------------------------------------------------
// [SECTION] Descriptors
//-------------------------------------------------------------------------

enum TYPE_KIND : int32_t {
    TYPE_KIND_SINGLETON = 0,      // heap-made objects, one or few per process
    TYPE_KIND_ELEMENT = 1,        // bare element descriptor (a handle's own)
    TYPE_KIND_RECORD_POOL = 2,    // plain pooled records
    TYPE_KIND_POOLED_ELEMENT = 3, // pooled classes derived from INTERFACEABLE
};

// Constructs one instance in storage with owner as its memory; answers the
// instance. Stands in for the class table of singleton and element kinds.
using TYPE_FACTORY = void* (*)(void* storage, vMEMORY* owner);
// Builds or finds the element a dump record names; null when none.
using TYPE_DUMP_READ_HOOK = INTERFACEABLE* (*)(vMEMORY* memory, const JSON_NODE* record);
using TYPE_OBJECT_HOOK = void (*)(void* object);

struct POOL_COUNTS {
    int32_t live;
    int32_t capacity;
};

struct TYPE_DESC : TYPE_DESC_BASE {
    TYPE_KIND kind;
    TYPE_OBJECT_HOOK copyHook = nullptr;    // set by no type of this program
    TYPE_OBJECT_HOOK displayHook = nullptr; // installed by the memory panels
    int32_t memoryOwned = 1;                // 0 only for the owner-access handle's type
    int32_t tableIndex = -1;                // meaningful only for ownerClassId's class
    uint32_t ownerClassId = 0;
    TYPE_FACTORY factory = nullptr; // singleton and element kinds
    int32_t baseOffset = 0;         // of the INTERFACEABLE part; 0 for every class here
    TYPE_DUMP_READ_HOOK dumpReadHook = nullptr;

    TYPE_DESC(TYPE_KIND typeKind, const char* typeName, int32_t recordSize, char* ownedLockName)
        : TYPE_DESC_BASE(typeName, recordSize, ownedLockName), kind(typeKind)
    {
    }

    // The five operations of a descriptor, answered by kind.
    int32_t HasClassTable() const { return kind == TYPE_KIND_SINGLETON || kind == TYPE_KIND_ELEMENT || kind == TYPE_KIND_POOLED_ELEMENT; }
    int32_t IsPooled() const { return kind == TYPE_KIND_RECORD_POOL || kind == TYPE_KIND_POOLED_ELEMENT; }
    POOL_COUNTS GetPoolCounts() const
    {
        if (!IsPooled())
            return {0, 0};
        return {pool.liveCount, pool.capacity};
    }
    TYPE_DESC* AsElementType() { return (kind == TYPE_KIND_ELEMENT || kind == TYPE_KIND_POOLED_ELEMENT) ? this : nullptr; }
    void ReservePool(int32_t n)
    {
        if (IsPooled())
            Reserve(n);
    }
};

//-------------------------------------------------------------------------
// [SECTION] Registration and lookup
//-------------------------------------------------------------------------

// What one registration states about its type.
struct TYPE_REGISTRATION {
    const char* name;
    TYPE_KIND kind;
    int32_t objectSize;
    TYPE_DESTROY_HOOK destroyHook;
    TYPE_FACTORY factory;
    TYPE_DUMP_READ_HOOK dumpReadHook;
    TYPE_FLAG_HOOK firstFlagHook;  // null: the default (answers 0)
    TYPE_FLAG_HOOK secondFlagHook; // null: the default (answers 0)
};

using TYPE_INIT_CALLBACK = void (*)(TYPE_DESC* desc);

// Registers a type by name: an already registered name answers its
// descriptor (nothing built, callback not called). Null when the descriptor
// cannot be allocated.
TYPE_DESC* RegisterType(TYPE_INIT_CALLBACK callback, const TYPE_REGISTRATION& registration);

// First descriptor of TypeList with that identifier, or null.
TYPE_DESC* TypeDescFindById(uint32_t id);
TYPE_DESC* TypeDescFindByName(const char* name);
// Makes a descriptor that was entered into TypeList by other means (a
// handle's own type, named at run time) known to the lookups above.
void AdoptTypeDesc(TYPE_DESC* desc);

// Flag hooks that answer 1 (the per-type constants).
int32_t TypeFlagHookOne();

//-------------------------------------------------------------------------
// [SECTION] ID_INDEX
//-------------------------------------------------------------------------

// Identifier -> element. Identifiers are handed out in rising order and a
// dump's come in runs, so most of them fill a range from 0 up: those live in
// a plain array indexed by the identifier (4 bytes each, a look-up one load),
// and only an identifier far past the others (at or above twice the index's
// entries plus kDenseSlack) goes to the tree. An identifier lives in one of
// the two, never both: a key the tree holds stays there when the array later
// grows past it. An entry a removed element left is a null slot (or a tree
// node of value 0), taken over by the next element of that identifier.
// The array holds an element as its distance from the index's base in 4-byte
// steps: the elements of a type come from its pool, whose chunks lie within
// a few gigabytes of each other, so that a 32-bit word reaches them all. An
// element it does not reach (farther than 16 GB past the base, below it, or
// not on a 4-byte bound) goes to the tree whatever its identifier.
struct ID_INDEX {
    // The highest identifier an element may ask for (a dump's record): the
    // identifiers above it stay for the elements made while the program
    // runs, and nextFree never passes the 32-bit range.
    static constexpr int32_t kMaxWantedId = 0x3FFFFFFF;
    // The array may reach twice the index's entries plus this many: when it
    // grows it holds at most 8 bytes an entry plus this many words, against
    // the tree's 24 bytes a node.
    static constexpr int32_t kDenseSlack = 4096;

    int32_t lowest = 0; // identifiers above it are shifted on lookup when asked
    int32_t offset = 0; // the shift; 0 = none
    int32_t nextFree = 0;
    // No base yet: the array's first element sets it.
    static constexpr uintptr_t kNoBase = ~uintptr_t{0};

    // Slot k: the element of identifier k as its word (DenseWord), 0 for
    // none; count is one past the highest identifier the array took. A
    // million identifiers take megabytes: the array heap keeps them for the
    // next memory as large.
    DYN_ARRAY<uint32_t, ARRAY_BLOCK_HEAP> dense;
    int32_t denseFilled = 0; // non-zero slots of dense
    ID_TREE tree;            // the identifiers the array did not take
    // The address the array's words count from: 8 GB below the first element
    // it took, so that the pool's later chunks, above or below it, are
    // reached alike.
    uintptr_t base = kNoBase;

    // The element's word in the array: its distance from the base in 4-byte
    // steps, plus one; 0 when the word cannot reach it (or there is no base).
    uint32_t DenseWord(const void* element) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(element);
        if (base == kNoBase || address < base || (address - base) % 4 != 0)
            return 0;
        const uintptr_t steps = (address - base) / 4;
        return steps < UINT32_MAX ? static_cast<uint32_t>(steps + 1) : 0;
    }
    // The element a non-zero word stands for.
    void* DenseElement(uint32_t word) const
    {
        return reinterpret_cast<void*>(base + static_cast<uintptr_t>(word - 1) * 4);
    }
    // The element of the array's slot key (below dense.count), or null.
    void* DenseAt(uint32_t key) const
    {
        const uint32_t word = dense.data[key];
        return word ? DenseElement(word) : nullptr;
    }

    int32_t ShiftedKey(int32_t id, int shift) const
    {
        // Computed in 64 bits: a shift past the range finds nothing rather
        // than wrapping onto another identifier.
        const int64_t shifted = static_cast<int64_t>(id) + offset;
        if (offset == 0 || id <= lowest || !shift)
            return id;
        return shifted > INT32_MAX || shifted < INT32_MIN ? -1 : static_cast<int32_t>(shifted);
    }
    // True when wanted, shifted by the offset, lies in 0..kMaxWantedId.
    bool IsWantedInRange(int32_t wanted) const
    {
        const int64_t shifted = static_cast<int64_t>(wanted) + offset;
        return wanted >= 0 && shifted >= 0 && shifted <= kMaxWantedId;
    }
    // The entry of the key as stored (no shift): the element, or null.
    void* EntryAt(uint32_t key) const
    {
        if (key < static_cast<uint32_t>(dense.count) && dense.data[key])
            return DenseElement(dense.data[key]);
        return tree.root ? reinterpret_cast<void*>(tree.FindValue(key)) : nullptr;
    }
    void* Find(int32_t id, int shift) const;
    // Gives the element an identifier (the wanted one when free and in range,
    // else the next free one), writes it to *outId and enters it. False, with
    // *outId -1, when no identifier is left or the storage cannot grow.
    // An element entered again leaves its former entry (*outId's) empty: the
    // entry would outlive it there.
    bool Insert(void* element, int32_t* outId, int32_t wanted);
    // Empties the entry of id when it names element.
    void ClearEntry(int32_t id, const void* element);
    // Sets the entry of id to element, making it when missing.
    void SetEntry(int32_t id, void* element);
    // Room in the array for the next more identifiers handed out in turn
    // (from nextFree), for a caller about to make that many elements: the
    // array then takes its room once instead of being copied as it grows by
    // half. Nothing when the next identifier would go to the tree.
    void ReserveMore(int32_t more);

private:
    // Whether key lies past the array and beyond its reach: it lives in the tree.
    bool GoesToTree(uint32_t key) const;
    // Writes the entry of the key where it lives or is to live; false when
    // the storage cannot grow.
    bool Place(uint32_t key, void* element);
};

//-------------------------------------------------------------------------
// [SECTION] TYPE_TABLE
//-------------------------------------------------------------------------

// A table's elements, on the array heap: a table of a million elements made
// again in the next memory finds its pages resident.
using TABLE_ELEMENTS = DYN_ARRAY<void*, ARRAY_BLOCK_HEAP>;

using TYPE_TABLE_SET_SLOT = void (*)(void* element, int32_t slot);
using TYPE_TABLE_GET_SLOT = int32_t (*)(const void* element);

// Slot stores: the element's flag bits 9-31, or a record's first or second word.
void TableSetSlotFlags(void* element, int32_t slot);
int32_t TableGetSlotFlags(const void* element);
void TableSetSlotFirstWord(void* record, int32_t slot);
int32_t TableGetSlotFirstWord(const void* record);
void TableSetSlotSecondWord(void* record, int32_t slot);
int32_t TableGetSlotSecondWord(const void* record);

struct TYPE_TABLE {
    ID_TREE keyMap;
    TABLE_ELEMENTS elements;
    TYPE_TABLE_SET_SLOT setSlot;
    TYPE_TABLE_GET_SLOT getSlot;
    TYPE_DESC* type;
    ID_INDEX* idIndex = nullptr;

    TYPE_TABLE(TYPE_DESC* desc, TYPE_TABLE_SET_SLOT set, TYPE_TABLE_GET_SLOT get)
        : setSlot(set), getSlot(get), type(desc)
    {
    }
    TYPE_TABLE(const TYPE_TABLE&) = delete;
    TYPE_TABLE& operator=(const TYPE_TABLE&) = delete;
    ~TYPE_TABLE();

    ID_INDEX* GetIdIndex();
    void* Add(void* object, uint32_t key);
    // Room for that many more elements at once, for a caller that is about
    // to add them: a table of millions grown element by element copies and
    // faults in its array again and again. Nothing when more is not
    // positive or the count would leave the 32-bit range.
    void ReserveMore(int32_t more);
    // Takes the object out (the last element fills its slot) and runs the
    // type's destroy hook on it.
    void Remove(void* object);
};

// Element of the table's id index whose own identifier is id (after the
// shift), or null.
INTERFACEABLE* IdIndexFindExact(TYPE_TABLE* table, int32_t id, int shift);
