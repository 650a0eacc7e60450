// Core registered types of the memory: update records, the user element, the
// float and link attachments, the mutual-ownership attachment, the heap-copy
// fallback type, the distribution merge, and the exported block through which
// another process finds the type list and the memories.
//
// Index of this file:
// [SECTION] MEMORY_UPDATE
// [SECTION] USER
// [SECTION] DOUBLOON_t
// [SECTION] IFLOAT
// [SECTION] ILINK
// [SECTION] IGARBAGE_COLLECTOR
// [SECTION] BASE_TYPE_t and MergeDistribution
// [SECTION] MemProcInfo
#pragma once

#include "core/text.h"
#include "memory/model/access_struct.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] MEMORY_UPDATE
//-------------------------------------------------------------------------

constexpr uint32_t kUpdateReferenced = 0x1;
constexpr uint32_t kUpdateUserResolved = 0x4;

struct MEMORY_UPDATE {
    int32_t slot = -1; // first word: the table's slot store
    INTERFACEABLE* user;
    int32_t userConcept = 0;
    int32_t id = -1;
    int32_t time;
    vMEMORY* memory;
    uint32_t flags = 0;
    STRING text;
    DYN_ARRAY<INTERFACEABLE*>* elementList = nullptr; // owned

    MEMORY_UPDATE(vMEMORY* updateMemory, INTERFACEABLE* updateUser);
    MEMORY_UPDATE(const MEMORY_UPDATE&) = delete;
    MEMORY_UPDATE& operator=(const MEMORY_UPDATE&) = delete;
    ~MEMORY_UPDATE();

    static MEMORY_UPDATE* Create(vMEMORY* memory);
    // Gives a record without user the element cached by the memory's user
    // handle and the id of that entity's concept (flag kUpdateUserResolved).
    // Nothing without memory, with a user already set, or while the handle
    // is unresolved. Answers the record.
    static MEMORY_UPDATE* ResolveUser(MEMORY* memory, MEMORY_UPDATE* record);
};

// The memory's current update record, or the process-wide default record.
MEMORY_UPDATE* GetCurrentUpdate(vMEMORY* object);
// Record of that identifier in the memory's update table, or null.
MEMORY_UPDATE* FindUpdateRecord(MEMORY* memory, int32_t id);

//-------------------------------------------------------------------------
// [SECTION] USER
//-------------------------------------------------------------------------

struct USER : INTERFACEABLE {
    int64_t key = 0;

    explicit USER(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    static USER* Create(vMEMORY* memory);
    // Whether the user's name still holds its key in hexadecimal, the name a
    // new user is given before it says who it is.
    static bool HasDefaultName(USER* user);
};
USER* AsUser(INTERFACEABLE* element);

//-------------------------------------------------------------------------
// [SECTION] DOUBLOON_t
//-------------------------------------------------------------------------

// The duplicate marker merges attach to a duplicated concept: a plain handle
// of the same owner. It never reaches the dump and never pins its cluster.
// Members go in reverse order: the handle's destructor runs first.
struct DOUBLOON_t : INTERFACEABLE {
    ACCESS_STRUCT_t handle;

    explicit DOUBLOON_t(vMEMORY* owner) : INTERFACEABLE(owner), handle(owner) {}
    TYPE_DESC* GetType() const override;
    int32_t IsWrittenWithCluster() const override { return 0; }
    int32_t PinsCluster() const override { return 0; }

    // Null while the type's registration gives no cell of this size.
    static DOUBLOON_t* Create(vMEMORY* memory);
};

//-------------------------------------------------------------------------
// [SECTION] IFLOAT
//-------------------------------------------------------------------------

struct IFLOAT : INTERFACEABLE {
    float value = 0.0f;

    explicit IFLOAT(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
    void MergeFrom(INTERFACEABLE* other) override;
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    float Compare(INTERFACEABLE* other, uint32_t mode) override;
    int32_t WriteDumpFields(char* buffer, int32_t size) override;

    static IFLOAT* Create(vMEMORY* memory, float value);
    static IFLOAT* GetInterface(INTERFACEABLE* element);
    static IFLOAT* Cast(INTERFACEABLE* element) { return GetInterface(element); }
};

//-------------------------------------------------------------------------
// [SECTION] ILINK
//-------------------------------------------------------------------------

constexpr int32_t kLinkReadFromDump = 0x1;

struct LINK_RECORD {
    STRING text{48}; // room for 48 characters, empty
    int32_t flags = 0;

    LINK_RECORD() { text.Assign("", 0); }
};

struct ILINK : INTERFACEABLE {
    DYN_ARRAY<LINK_RECORD*> links;

    explicit ILINK(vMEMORY* owner) : INTERFACEABLE(owner) {}
    ~ILINK() override;
    TYPE_DESC* GetType() const override;
    int32_t WriteDumpFields(char* buffer, int32_t size) override;

    static ILINK* Create(vMEMORY* memory);
    LINK_RECORD* AddLink();
    // Reads the "D" list of a dump record into a new ILINK of the memory.
    static INTERFACEABLE* ReadDump(vMEMORY* memory, const JSON_NODE* record);
};

// Starts the desktop's opener on the link's text; false when nothing was
// started (no text, not an http(s) address nor an existing file, or the start
// failed).
bool OpenLink(const LINK_RECORD* link);

//-------------------------------------------------------------------------
// [SECTION] IGARBAGE_COLLECTOR
//-------------------------------------------------------------------------

struct IGARBAGE_COLLECTOR : INTERFACEABLE {
    struct ENTRY {
        int32_t role; // -1: back link (the partner owns this collector)
        IGARBAGE_COLLECTOR* partner;
    };
    DYN_ARRAY<ENTRY> links;

    explicit IGARBAGE_COLLECTOR(vMEMORY* owner) : INTERFACEABLE(owner) {}
    // Unties every pair and destroys the partners this collector owns.
    ~IGARBAGE_COLLECTOR() override;
    TYPE_DESC* GetType() const override;

    static IGARBAGE_COLLECTOR* Create(vMEMORY* memory);
};

//-------------------------------------------------------------------------
// [SECTION] BASE_TYPE_t and MergeDistribution
//-------------------------------------------------------------------------

// The debugger's type for a copied object of unresolved type: a heap copy.
struct BASE_TYPE_t {
    uint8_t bytes[1];
};

struct DISTRIBUTION {
    float mean;
    float deviation;
};
// Marks a field that was never set.
constexpr uint32_t kUnsetFieldPattern = 0xCDCDCDCDu;

void MergeDistribution(DISTRIBUTION* value, const DISTRIBUTION* other, float ownCount, float otherCount);

//-------------------------------------------------------------------------
// [SECTION] MemProcInfo
//-------------------------------------------------------------------------

// 64-bit: three pointer-sized words {TypeList, Memories, plug-in file name}.
struct MEM_PROC_INFO {
    uintptr_t typeList;
    uintptr_t memories;
    uintptr_t pluginName;
};
extern "C" __attribute__((visibility("default"))) MEM_PROC_INFO MemProcInfo;
