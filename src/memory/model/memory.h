// MEMORY: the knowledge memory's owner object, as far as the object model
// needs it: its 33 per-type tables in their fixed order, the list of pending
// clusters, its internal flags and its current update record. The memory's
// services (construction road, lock, load and save, update step) complete it.
#pragma once

#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct IEMOTION;
struct IFLOAT;
struct RELATION;

// Internal flags of a memory.
constexpr uint32_t kMemoryStopping = 0x4;
constexpr uint32_t kMemoryClearing = 0x40;
constexpr uint32_t kMemoryNoLock = 0x80;

struct MEMORY : vMEMORY {
    static constexpr uint32_t kTypeId = 0x1A95F3B3; // Crc32("MEMORY")
    static constexpr int32_t kTableCount = 33;

    DYN_ARRAY<TYPE_TABLE*> tables;
    DYN_ARRAY<INTERFACEABLE::CLUSTER*> pendingClusters;
    uint32_t internalFlags = 0;
    MEMORY_UPDATE* currentUpdate = nullptr;
    int32_t highestLevel = 0; // highest concept level met

    // Builds the tables and stamps their descriptors.
    MEMORY();
    ~MEMORY() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    MEMORY* GetMemorySelf() override { return this; }
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetTableByIndex(int32_t index) override;
    int32_t GetTableCount() const override { return tables.count; }

    // Creates the table list in the fixed order and stamps each descriptor with
    // its table index and this class's identifier.
    void BuildTypeTables();
    // Destroys every element of every table, element types first.
    void ClearTables();
    // Factories: the new element, entered in this memory's table of its type
    // (when it has one) without a key; null when the pool cannot supply it.
    IFLOAT* ConstructIFloat(float value);
    CONCEPT* ConstructConcept();
    RELATION* ConstructRelation();
    IEMOTION* ConstructEmotion();

    // The concept whose name identifier is the CRC-32 of name; null for
    // "#NULL", a null name or no such concept.
    CONCEPT* FindConceptByName(const char* name);
};

// Table index of each type in a memory (the fixed order of the table list).
enum MEMORY_TABLE : int32_t {
    MT_CLUSTER,
    MT_COMPLETE_RELATION,
    MT_MEMORY_UPDATE,
    MT_TAL_MODEL,
    MT_DIALOG_SCENARIO,
    MT_DIALOG_SITUATION,
    MT_ENDING_TAB,
    MT_GENERATED_WORD,
    MT_NLG_TEST,
    MT_TEST,
    MT_ACCESS_STRUCT_t,
    MT_NLG_HARDCODE,
    MT_INFO_SOURCE,
    MT_CONCEPT,
    MT_RELATION,
    MT_WORD_SUFFIX,
    MT_WORD_ROOT,
    MT_WORD_PREFIX,
    MT_ASSOCIATION,
    MT_USER,
    MT_WORD_TYPE,
    MT_IGARBAGE_COLLECTOR,
    MT_TAL_INSTANCE,
    MT_TAL_MODEL_STRUCTURE,
    MT_DOUBLOON_t,
    MT_SENSOR,
    MT_ACTUATOR,
    MT_IFLOAT,
    MT_IPOSITION3D,
    MT_ITIME,
    MT_GENERATED_WORD_GROUP,
    MT_GENERATED_SENTENCE,
    MT_ILINK,
    MT_COUNT
};
static_assert(MT_COUNT == MEMORY::kTableCount, "33 tables");
