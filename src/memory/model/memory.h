// MEMORY: the knowledge memory's owner object, as far as the object model
// needs it: its 33 per-type tables in their fixed order, the list of pending
// clusters, its internal flags and its current update record; the well-known
// concepts and the deferred relation changes that the relation engine needs.
// The memory's services (construction road, lock, load and save, update step)
// complete it.
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"
#include "core/thread_record.h"
#include "memory/model/access_names.h"
#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"

#include <atomic>

#include <cstdint>

struct ACCESS_STRUCT_t;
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

// Periods and resume positions of the update step; the update thread reads
// the period and the minimum pause again at every cycle.
struct MEMORY_UPDATE_BUDGETS_t {
    uint32_t periodMs = 100;
    uint16_t updateBudgetMs = 50;
    uint16_t minPauseMs = 10;
    uint32_t resumePositions[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    uint32_t passFlags = 0x6; // bit 0 clear, bits 1 and 2 set: the timed passes that run
};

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
    // Deferred relation changes: applied only while no relation iterator of
    // this memory is alive (the last one to end flushes them).
    DYN_ARRAY<RELATION_CHANGE_t> deferredChanges;
    int32_t changeContext[2] = {0, 0}; // current values new change records take
    std::atomic<int32_t> liveIterators{0};
    NAMED_CS changeLock{"MEMORY Changes"};
    void (*reactivationCallback)(COMPLETE_RELATION* entry, const RELATION_CHANGE_t* change) = nullptr;
    // The pipeline step that processes a new relation at once; null: none.
    INTERFACEABLE* (*processRelation)(MEMORY* memory, RELATION* relation, int32_t creationFlags) = nullptr;

    // The one lock all subsystems share (MEMORY_LOCK), re-entrant.
    NAMED_CS cs{"MEMORY.CS"};
    // Every thread that ever took the lock, in the order of its first lock;
    // each entry holds its own reference on the thread handle (released when
    // the memory ends), so the record stays usable after the thread is gone.
    DYN_ARRAY<THREAD_RECORD_t> lockOwners;
    MEMORY_UPDATE_BUDGETS_t updateBudgets;
    // The update step run by the update thread under the lock; null: none yet.
    void (*updateHook)(MEMORY* memory) = nullptr;
    // Handles on the base vocabulary: the 75 named ones by ACCESS_INDEX, the
    // three bound by attachment, and the grammar block (built on first use).
    // Made by the constructor, destroyed first by the destructor (while the
    // clusters they belong to still live).
    ACCESS_STRUCT_t* accesses[AX_COUNT] = {};
    ACCESS_STRUCT_t* ownerAccess = nullptr;
    ACCESS_STRUCT_t* userAccess = nullptr;
    ACCESS_STRUCT_t* lockHolderAccess = nullptr;
    ACCESS_STRUCT_t** grammarAccesses = nullptr;
    // Why the memory must not be written back (with the block kind, bits 6-10
    // of options); not owned: callers pass static texts.
    const char* blockReason = nullptr;
    // Name of the update thread: the thread keeps a pointer to it.
    char updateThreadName[96] = {0};

    // Builds the tables and stamps their descriptors.
    MEMORY();
    ~MEMORY() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    MEMORY* GetMemorySelf() override { return this; }
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetTableByIndex(int32_t index) override;
    int32_t GetTableCount() const override { return tables.count; }

    // Handle groups, in construction order.
    void InitLinkAccesses();
    void InitRoleAccesses();
    void InitWhAccesses();
    void InitLanguageAccesses();
    void InitDialogAccesses();
    void InitTimeAccesses();
    void InitMathAccesses();
    void InitPlanningAccesses();
    void DestroyAccesses();
    // The grammar block of GX_COUNT handles; built by the first call (null
    // when it cannot be allocated).
    ACCESS_STRUCT_t** GetGrammarAccesses();
    // The concept a named handle designates, resolved when needed; null when
    // the memory holds no concept of that name.
    CONCEPT* GetAccessConcept(ACCESS_INDEX index);
    CONCEPT* GetGrammarConcept(GRAMMAR_ACCESS_INDEX index);
    // The block kind, sign-extended (negative: the memory service's refusal codes).
    int32_t GetBlockKind() const;
    // Records kind & 0x1F and the reason text when no kind is set yet; the
    // first reason wins for the memory's life. 1 when recorded, else 0.
    int32_t SetBlockReason(int32_t kind, const char* reason);
    // Concept creation by name: flags 0x200 instance, 0x400 not registered
    // (the flags also go to the inheritance relation). Null when the pool
    // cannot supply a concept.
    CONCEPT* AllocConcept(int registered);
    CONCEPT* CreateConcept(CONCEPT* parent, const char* name, uint32_t flags, float truth);
    // The concept of a name id: the owner's and the user's for their fixed ids.
    CONCEPT* FindConceptByNameId(uint32_t nameId);
    // Finds or makes the concept a pattern token names; null for "#NULL".
    CONCEPT* ResolveConceptName(const char* token);
    // The concept named name; when absent, made: under the concept named
    // parentName (created set to 1), or unknown to the owner without parent
    // when no parent name is given.
    CONCEPT* FindOrCreateConcept(const char* name, const char* parentName, int32_t* created);
    // A concept the owner does not know yet: without parent (or under a
    // parent with concept flag 0x10000) a registered concept of that name,
    // else an instance of the parent.
    CONCEPT* CreateUnknownConcept(const char* name, CONCEPT* parent);
    // The concept "figure:%g" of a number, made under "numberResult" when new.
    CONCEPT* GetNumberConcept(float value);
    // The concept of the owner access (bound by attachment); null while unbound.
    CONCEPT* GetOwnerConcept();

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
