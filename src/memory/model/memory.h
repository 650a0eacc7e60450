// MEMORY: the knowledge memory's owner object, as far as the object model
// needs it: its 33 per-type tables in their fixed order, the list of pending
// clusters, its internal flags and its current update record; the well-known
// concepts and the deferred relation changes that the relation engine needs.
// The memory's services (construction road, lock, load and save, update step)
// complete it.
#pragma once

#include "core/named_cs.h"
#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"

#include <atomic>

#include <cstdint>

struct CONCEPT;
struct IEMOTION;
struct IFLOAT;
struct RELATION;
struct RELATION_DATA_t;
struct RITER;

// Internal flags of a memory.
constexpr uint32_t kMemoryStopping = 0x4;
constexpr uint32_t kMemoryClearing = 0x40;
constexpr uint32_t kMemoryNoLock = 0x80;
constexpr uint32_t kMemoryProcessAtOnce = 0x2;  // new relations are processed at once, not queued
constexpr uint32_t kMemoryNoDerivation = 0x20;  // no derivation after creation, no inheritance reinforcing
constexpr uint32_t kMemoryNoQueueing = 0x400;   // new relations are stamped but not queued
constexpr uint32_t kMemoryReady = 0x200;        // initialised: searches may report their hits
// Option bits of a memory.
constexpr uint32_t kMemoryOptionPipeline = 0x001; // new relations go through the pipeline queue

struct MEMORY : vMEMORY {
    static constexpr uint32_t kTypeId = 0x1A95F3B3; // Crc32("MEMORY")
    static constexpr int32_t kTableCount = 33;

    DYN_ARRAY<TYPE_TABLE*> tables;
    DYN_ARRAY<INTERFACEABLE::CLUSTER*> pendingClusters;
    uint32_t internalFlags = 0;
    MEMORY_UPDATE* currentUpdate = nullptr;
    int32_t highestLevel = 0; // highest concept level met
    uint32_t options = 0;
    int32_t reactivationCounter = 0;
    int32_t walkTagCounter = 0; // 0: no tag given yet (the first clears the concepts' walk words)
    // Well-known concepts the relation engine needs; the memory's handle table
    // fills them (tests set them by hand). Null: the rules that need them are off.
    CONCEPT* inheriteAction = nullptr;
    CONCEPT* resultAction = nullptr;
    CONCEPT* genericAction = nullptr; // "Action"
    CONCEPT* timePosAction = nullptr;
    CONCEPT* geoPosAction = nullptr;
    CONCEPT* attributeAction = nullptr;
    CONCEPT* situationAction = nullptr;
    CONCEPT* followAction = nullptr;
    CONCEPT* positionAction = nullptr;
    CONCEPT* knowledgeAction = nullptr;
    CONCEPT* actorConcept = nullptr; // "Actor": the default role of action relations
    CONCEPT* ownerConcept = nullptr; // the concept of the owner access
    // Deferred relation changes: applied only while no relation iterator of
    // this memory is alive (the last one to end flushes them).
    DYN_ARRAY<RELATION_CHANGE_t> deferredChanges;
    int32_t changeContext[2] = {0, 0}; // current values new change records take
    std::atomic<int32_t> liveIterators{0};
    NAMED_CS changeLock{"MEMORY Changes"};
    void (*reactivationCallback)(COMPLETE_RELATION* entry, const RELATION_CHANGE_t* change) = nullptr;
    // The pipeline step that processes a new relation at once; null: none.
    INTERFACEABLE* (*processRelation)(MEMORY* memory, RELATION* relation, int32_t creationFlags) = nullptr;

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

    // Relation creation without the checks of CONCEPT::CreateRelation: a
    // relation made from the record, its ends recorded; null when the pool
    // cannot supply one.
    RELATION* NewRelation(const RELATION_DATA_t& record, int32_t creationFlags);
    // Destroys the relation through the relation table; its end entries go with it.
    void DeleteRelation(RELATION* relation);
    // Reinforcing instead of creating an inheritance to a universal parent or
    // to S itself. 1 reinforced (*out set), 0 applied with nothing to
    // reinforce, -1 does not apply.
    int32_t ReinforceInheritance(const RELATION_DATA_t& pattern, RELATION** out);

    // Queues a reactivation (energy 20) of the iterator's current record and
    // of the records it came through; flushed at once (forced) when the
    // iterator asks for it.
    void DeferRelationChanges(RITER* iterator);
    // Appends a change to the deferred queue.
    void QueueRelationChange(const RELATION_CHANGE_t& change);
    // Applies the queued changes first .. end - 1 (end -1: all). 1 when the
    // queue was empty or applied, 0 when postponed (an iterator is alive or
    // the memory runs without locking) unless forced.
    int32_t FlushDeferredChanges(int32_t first, int32_t end, int force);
    void ApplyRelationChange(const RELATION_CHANGE_t& change);
    // Forgets the queued changes of an end entry that is going away: applied
    // later they would reach a record given back to its pool.
    void DropDeferredChanges(const COMPLETE_RELATION* entry);
    // The next walk tag of the breadth-first walks (the first is 1).
    int32_t NewWalkTag();
    static constexpr int32_t kDeferredChangesReserved = 20000;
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
