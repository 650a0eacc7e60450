// MEMORY: the knowledge memory as one object: its 33 per-type tables in their
// fixed order, the well-known concept handles, the lock and its owners, the
// processing pipeline, the client identity, the options and block state, the
// deferred relation changes; its construction road (MakeMemoryOptions, the
// constructor, MEMORY::InitSemantic) and its end (MEMORY::Shutdown, Clear).
// The engine's services (load and save, repair passes, update step) are
// reached through the table of memory_services.h.
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"
#include "core/text.h"
#include "core/thread_record.h"
#include "memory/model/access_names.h"
#include "memory/model/activity_history.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_output.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"
#include "memory/model/relation_reactivations.h"
#include "memory/model/similarity_state.h"
// The concept comparison's context (memory/engine/concept_comparison.h).
#include "memory/model/comparison_context.h"
#include "platform/event.h"

#include <atomic>

#include <cstdint>

struct ACCESS_STRUCT_t;
struct CONCEPT;
struct IEMOTION;
struct IFLOAT;
struct LOCK_HOLDER; // memory/engine/service_lock_client.h
struct RELATION;
struct RELATION_DATA_t;
struct RITER;
struct ROLE_SLOTS_t;

struct MODULE_RECORD;
struct ASSOCIATION;  // memory/engine/word_meanings.h
struct WORD_SNIPPET; // language/understanding/word_pieces.h

// One index of a memory's word pieces of one kind (root, prefix or suffix):
// bucket n holds the pieces whose text has n characters. Buckets are made
// as needed and never removed. The lexicon fills and reads it and defines
// its two operations.
struct WORD_INDEX {
    DYN_ARRAY<DYN_ARRAY<WORD_SNIPPET*>> buckets;

    // Appends the piece to the bucket of its length, making the buckets up
    // to that length first.
    static void Add(WORD_INDEX* index, WORD_SNIPPET* piece);
    // Takes the piece out of its bucket (the last one fills its place).
    static void Remove(WORD_INDEX* index, WORD_SNIPPET* piece);
};

// Internal flags of a memory.
constexpr uint32_t kMemoryStopping = 0x4;
constexpr uint32_t kMemoryRunning = 0x8;        // cleared while paused: no update step, no active time
constexpr uint32_t kMemoryExtraLookup = 0x10;   // set at construction, never cleared
constexpr uint32_t kMemoryClearing = 0x40;
constexpr uint32_t kMemoryNoLock = 0x80;
constexpr uint32_t kMemoryProcessAtOnce = 0x2;  // new relations are processed at once, not queued
constexpr uint32_t kMemoryNoDerivation = 0x20;  // no derivation after creation, no inheritance reinforcing
constexpr uint32_t kMemoryNoQueueing = 0x400;   // new relations are stamped but not queued
constexpr uint32_t kMemoryReady = 0x200;        // initialised: searches may report their hits
// Set by the destructor before the memory's end: its elements go with it, and
// the keys its tables keep of them go at once, not one by one.
constexpr uint32_t kMemoryEnding = 0x1000;
// Option bits of a memory (bits 6-10 hold the block kind, memory_api.h).
constexpr uint32_t kMemoryOptionPipeline = 0x001;     // new relations go through the pipeline queue
constexpr uint32_t kMemoryOptionUpdateThread = 0x002; // start "%s - Memory Update"
constexpr uint32_t kMemoryOptionOffline = 0x004;      // no exchange with the memory service
constexpr uint32_t kMemoryOptionConceptPasses = 0x008; // the update step runs its concept passes
constexpr uint32_t kMemoryOptionWritePermission = 0x010; // granted by the memory service
constexpr uint32_t kMemoryOptionAudio = 0x020;        // audio recorder and listening loop
constexpr uint32_t kMemoryOptionUdpLink = 0x800;      // "MEM - Listening Viewer Thread"

// The options record handed to the constructor.
struct MEMORY_OPTIONS_t {
    uint32_t options = 0;
    const char* reason = nullptr; // static text, not copied
    // Optional, not owned, alive while the constructor runs: once set, the
    // load ends at its next step (between the dump's records and sections)
    // and leaves the memory unready, to be deleted unused.
    const std::atomic<bool>* loadStop = nullptr;
};

// Fills the record (cleared first) from the program entry's option bits:
// 0x01 clear: update thread; 0x02 clear: concept passes; 0x04 set: block kind
// 2 with the reason "le client est bloqu\xE9 par d\xE9faut"; 0x08 set: offline;
// 0x10 clear: pipeline queueing; 0x20 clear: audio; 0x40 clear: UDP link.
// The entry passes 0x6c, which gives the options word 0x08F.
void MakeMemoryOptions(MEMORY_OPTIONS_t* out, uint32_t entryBits);
inline constexpr uint32_t kEntryMemoryOptions = 0x6c;

// Who this process is to the memory service.
struct CLIENT_IDENTITY_t {
    uint64_t userKey;
    uint32_t processId;
    uint32_t reserved; // always 0
};

// Periods and resume positions of the update step; the update thread reads
// the period and the minimum pause again at every cycle.
struct MEMORY_UPDATE_BUDGETS_t {
    uint32_t periodMs = 100;
    uint16_t updateBudgetMs = 50;
    uint16_t minPauseMs = 10;
    uint32_t resumePositions[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    uint32_t passFlags = 0x6; // bit 0 clear, bits 1 and 2 set: the timed passes that run
};

// A timed concept pass's lap over an unchanged memory: the change serial it
// counts under, the steps completed in a row under it, the table's size then,
// and whether a whole lap is done.
struct CONCEPT_PASS_REST_t {
    uint64_t serial = 0;
    int32_t cleanSteps = 0;
    int32_t tableCount = -1;
    bool resting = false;
};

// The plug-in interface is the second base: its pointer is the memory seen
// through it (memory_interface.h).
struct MEMORY : vMEMORY, MEMORY_PLUGIN_INTERFACE {
    static constexpr uint32_t kTypeId = 0x1A95F3B3; // Crc32("MEMORY")
    static constexpr int32_t kTableCount = 33;

    DYN_ARRAY<TYPE_TABLE*> tables;
    DYN_ARRAY<INTERFACEABLE::CLUSTER*> pendingClusters;
    uint32_t internalFlags = 0;
    MEMORY_UPDATE* currentUpdate = nullptr;
    int32_t highestLevel = 0; // highest concept level met
    uint32_t options = 0;
    int32_t reactivationCounter = 0;
    // The relations' reactivation counts and stamps, for those that have one.
    RELATION_REACTIVATIONS reactivations;
    // Deferred relation changes: applied only while no relation iterator of
    // this memory is alive (the last one to end flushes them).
    DYN_ARRAY<RELATION_CHANGE_t> deferredChanges;
    // The change context that new change records take: the reactivation
    // wave and the step of the next change within it. A reactivation walk
    // numbers its changes by step; the memory lapse test starts a wave for
    // every word it reads.
    int32_t changeContext[2] = {0, 0};
    static constexpr int kChangeWave = 0;
    static constexpr int kChangeStep = 1;
    // A new wave: its first change takes step 0.
    void NextReactivationWave()
    {
        changeContext[kChangeWave] += 1;
        changeContext[kChangeStep] = 0;
    }
    std::atomic<int32_t> liveIterators{0};
    NAMED_CS changeLock{"MEMORY Changes"};
    void (*reactivationCallback)(COMPLETE_RELATION* entry, const RELATION_CHANGE_t* change) = nullptr;
    // The pipeline step that processes a new relation at once; null: none.
    INTERFACEABLE* (*processRelation)(MEMORY* memory, RELATION* relation, int32_t creationFlags) = nullptr;

    // The one lock all subsystems share (MEMORY_LOCK), re-entrant.
    // Named "Memory CS" while the constructor initialises it, "MEMORY.CS" from
    // then on ("FakeCS" in the registry temporary).
    NAMED_CS cs{"Memory CS"};
    // The construction's stop request (MEMORY_OPTIONS_t::loadStop), or null;
    // cleared when the constructor ends.
    const std::atomic<bool>* loadStop = nullptr;
    // Every thread that ever took the lock, in the order of its first lock;
    // each entry holds its own reference on the thread handle (released when
    // the memory ends), so the record stays usable after the thread is gone.
    DYN_ARRAY<THREAD_RECORD_t> lockOwners;
    MEMORY_UPDATE_BUDGETS_t updateBudgets;
    // Ends the update thread's pause between two cycles at once: set when the
    // memory is resumed or stopped (WakeMemoryUpdateThread).
    platform::EVENT updateWake{false};
    // The update step run by the update thread under the lock; null: none yet.
    void (*updateHook)(MEMORY* memory) = nullptr;
    // Asked before every pass of a relation search after the first (the
    // searched element's cluster id, the pass number); 1 runs the pass. The
    // program installs none, so its searches run one pass.
    int32_t (*searchHook)(int32_t clusterWord, int32_t pass) = nullptr;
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
    char updateThreadName[256] = {0};
    // The update thread this memory started (handle: one reference), or none.
    THREAD_RECORD_t updateThread{kThreadIdNotFilled, nullptr, nullptr, 0, nullptr, nullptr};
    STRING name;
    CLIENT_IDENTITY_t clientIdentity{0, 0, 0};
    MODULE_RECORD* moduleRecord = nullptr;
    // Memory time = clock + timeOffset (seconds).
    int32_t clock = 0;
    int32_t timeOffset = 0;
    int64_t activeTime = 0;   // performance-counter ticks while running
    int64_t activeStamp = 0;  // counter at the last accumulation
    int64_t updateDeadline = 0; // counter deadline of the current update step
    float similarityThreshold = 0.0f;
    // Similarity cache, merge context and distance cache (similarity.cpp).
    SIMILARITY_STATE similarityState;
    PIPELINE pipeline;
    POSTCREATION_LOOP* postCreationLoop = nullptr;
    BEHAVIOUR_LOOP* behaviourLoop = nullptr;
    // The lexicon's pieces by length, one index per kind (0 root, 1 prefix,
    // 2 suffix), and its word forms made as articles.
    WORD_INDEX wordIndexes[3];
    DYN_ARRAY<ASSOCIATION*> articles;
    // How long MEMORY::Shutdown waits for each other thread that took the
    // lock; a thread still running after it is logged and left running.
    uint32_t shutdownWaitMs = 2000;
    int32_t shutDown = 0; // 1 once MEMORY::Shutdown ran
    // The recogniser's context of the last sentence, owned by the language
    // services, which made it and free it through the hook with the memory.
    void* recognitionContext = nullptr;
    void (*freeRecognitionContext)(void* context) = nullptr;
    // Moves at every first writing take of the lock by a thread (whatever it
    // then changes is made under it), at a writing take nested in a reading
    // one, when a reading hold ends with other shape words (MEMORY_LOCK), and
    // at every change the update cycle makes: equal values mean an unchanged
    // memory.
    std::atomic<uint64_t> changeSerial{1};
    void NoteChange() { changeSerial.fetch_add(1, std::memory_order_acq_rel); }
    // Set while the update thread's cycle runs under a take of the lock of
    // its own (RunMemoryUpdateCycle), whose work notes its changes.
    bool inUpdateCycle = false;
    // Set while the outermost take of the lock's holder only reads (MT_READ).
    bool readingHold = false;
    // Where each timed concept pass stands in its lap (resting: a whole lap
    // changed nothing). Off: every cycle runs each pass for its whole budget.
    CONCEPT_PASS_REST_t passRest[3];
    bool conceptPassRest = true;

    // A bare memory: the construction road without a name, options or
    // MEMORY::InitSemantic (nothing loaded, no thread started, not ready).
    MEMORY();
    // The memory as the program builds it: the construction road, then
    // MEMORY::InitSemantic under the lock taken by the constructing thread,
    // which leaves it at the end. The name is copied unchanged.
    MEMORY(const char* memoryName, const MEMORY_OPTIONS_t& startOptions);
    // The registry's temporary: owner registry and stamp counter -1, no
    // tables, handles, name, identity or pipeline; lock "FakeCS", never in
    // "Memories", never locked; its destruction neither saves nor waits.
    explicit MEMORY(vMEMORY::TEMPORARY_TAG tag);
    ~MEMORY() override;

    // Loads the memory and makes it ready, under its lock: stamp counter 0,
    // the engine's load, the owner access, the update thread when asked
    // (once), the handles, the repair passes, the current user's element,
    // then the ready flag.
    void InitSemantic();
    // True once the construction's load was asked to stop.
    bool LoadStopAsked() const { return loadStop && loadStop->load(std::memory_order_relaxed); }
    // Empties the memory: every table but the handles' (the handles stay,
    // unbound), the pipeline's queues. A memory that ends (kMemoryEnding)
    // drops its tables' key maps first: each element destroyed after that
    // has no key left to take out.
    void Clear();
    // True once the destructor runs: what only this memory holds goes with it.
    bool Ending() const { return (__atomic_load_n(&internalFlags, __ATOMIC_ACQUIRE) & kMemoryEnding) != 0; }
    // Clear and InitSemantic again, under the lock.
    void Reset();
    // The orderly end: stop flag, save when the service granted write
    // permission, the other lock-taking threads joined (each wait bounded by
    // shutdownWaitMs), then Clear. Run by the destructor; runs once (a
    // second run would save the emptied memory over the saved one). ending:
    // the destructor's run, which marks the memory ending (kMemoryEnding)
    // before it empties it.
    void Shutdown(bool ending = false);
    // The construction shared by the bare and the named memory, in its fixed
    // order (tables, handles, options, containers, lock, pipeline, identity);
    // returns with the lock taken by the constructing thread (left by the
    // caller).
    void BuildMembers(const char* memoryName, const MEMORY_OPTIONS_t* startOptions);
    // Waits (bounded) for the update thread and every other thread that ever
    // took the lock; clears their records.
    void JoinLockOwners();
    // One update step: the engine's, when it is linked in.
    void Update();
    void UpdateStep() override { Update(); }
    // Clock := now; offset := seconds - clock, so that clock + offset is the
    // given memory time.
    void SetTime(int32_t seconds);
    // Adds the ticks since the active stamp while running; takes a new stamp.
    void AccumulateActiveTime();
    // Attaches the user handle to the USER element of the client's user key
    // (the first in table order with that key). The element, or null for a
    // key that is 0 or negative or has no element.
    INTERFACEABLE* AttachCurrentUser();
    // The current update thread state: 1 while started and not yet joined.
    int32_t HasUpdateThread() const { return updateThread.handle != nullptr; }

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
    // A relation from the pool, its record held (bit 0), created at the
    // memory time; registered: entered in the relation table with a new id.
    RELATION* AllocRelation(int registered);
    // Enters a relation made unregistered in the relation table with a new
    // id (once its ends are known to be registered).
    void RegisterRelation(RELATION* relation);
    // Destroys the concept through the concept table; the relations that end
    // at it go with it.
    void DeleteConcept(CONCEPT* node);
    // Pass control of the relation searches: 1 when the pass runs (the
    // counter is then advanced), 0 when the search stops. The first pass
    // always runs; a later one only when noMore is 0 and the search hook agrees.
    int32_t ContinueSearch(INTERFACEABLE* element, int32_t* passCounter, int32_t noMore);
    // Among the children of "dayPart" with an ITIME of their own that are
    // instances or classes with children, the one whose time of day (hours +
    // minutes / 60) is the latest not after hour; else the latest of them;
    // null when none qualifies. Defined by the relation engine, which holds
    // the time attachments (memory/engine/day_part.cpp).
    CONCEPT* FindDayPart(float hour);
    // Clock plus time offset, in seconds.
    int32_t GetMemoryTime() const { return clock + timeOffset; }

    // Creates the table list in the fixed order and stamps each descriptor with
    // its table index and this class's identifier.
    void BuildTypeTables();
    // Destroys every element of every table, element types first.
    void ClearTables();
    // Destroys the elements of the tables of one kind: element types
    // (elementTypes set) or the others; the handles' table is never touched.
    void ClearTablePass(bool elementTypes);
    // Every handle leaves its cluster and drops its cached element.
    void ResetAccesses();
    // Resolves the handles after a load (unresolved ones first, then the
    // link, language, role, wh-word, dialog and time groups once more).
    void ResolveAccesses();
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
    // cannot supply one or a record of it cannot be made at one of its ends
    // (nothing of it then stays).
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
    // Well-known accessors, defined by the relation engine
    // (memory/engine/structure/accessors.cpp): the concepts "day" and
    // "wantAction", and this memory's default situation ("defaultSituation"
    // under "Action", made on first request). SetDefaultSituation answers the
    // reference it replaces.
    CONCEPT* GetDayClass();
    CONCEPT* GetWantAction();
    CONCEPT* GetDefaultSituation();
    CONCEPT* SetDefaultSituation(CONCEPT* situation);
    // Time, day, duration and place concepts, defined by the relation engine
    // (memory/engine/time_concepts.cpp, time_concepts.h).
    CONCEPT* GetOwnerPlace();
    // A concept of the time class, named when name is given.
    CONCEPT* CreateTimeConcept(const char* name = nullptr);
    CONCEPT* GetNowConcept();
    CONCEPT* FindNearestTime(int64_t value, float* score);
    CONCEPT* GetOrCreateDay(int32_t day, int32_t month, int32_t year);
    CONCEPT* GetTodayConcept();
    CONCEPT* CreateDuration(int32_t minutes);
    // Action instantiation and naming, defined by the relation engine
    // (memory/engine/structure/action_instantiation.cpp): one concept per role
    // of an action, the role concepts named from the action's name.
    RELATION* InstantiateAction(CONCEPT* action, const ROLE_SLOTS_t* initial);
    CONCEPT* DeriveActionConcept(CONCEPT* node, int32_t index);
    CONCEPT* CreateSubElementConcept(CONCEPT* action, int32_t index);
    RELATION* CreateResultAction(CONCEPT* result);
    // A new instance of parent named name (flags 0x200, truth 1.0), then
    // instantiated; the concept, null when it could not be made.
    CONCEPT* CreateAndInstantiate(CONCEPT* parent, const char* name);
    // Defined with the naming helpers (memory/model/action_naming.cpp).
    CONCEPT* FindNamedChild(uint32_t nameId, const char* childName);
    CONCEPT* CreateConceptTimed(CONCEPT* parent, const char* conceptName, uint32_t flags);
    RELATION* CreateRelationTimed(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, int32_t creationFlags);
    // The element becomes the fourth end of the concept's defining relation;
    // 1 when the end was recorded.
    int32_t SetFourthEnd(CONCEPT* node, INTERFACEABLE* element);
    // The concept that stands for the relation, its S or its T, or null
    // (memory_utilities.cpp).
    CONCEPT* PickRelationEnd(RELATION* relation);
    // The action concept the relation implies: the action subject of a
    // position link, the subject of a situation that is a use, the target of
    // a result relation; null otherwise (implied_action.cpp).
    CONCEPT* GetImpliedAction(RELATION* relation);
    static constexpr int32_t kDeferredChangesReserved = 20000;
    // Update step (memory/engine/update_step.cpp): the activity history it
    // appends to, its timing, its concept passes and the owner's desires.
    MEMORY_ACTIVITY_HISTORY activity;
    static void InitUpdateBudgets(MEMORY_UPDATE_BUDGETS_t* budgets, MEMORY* memory);
    int32_t GetTimeLeft();
    // Runs the step over the table from the cursor for budgetMs. With a rest
    // record, the pass stops once it has walked one whole lap over a memory
    // that did not change meanwhile (its own steps included), and walks no
    // more while the change serial stays where it rested.
    float RunConceptPass(TYPE_TABLE* table, uint32_t cursor[2], int32_t (*step)(CONCEPT* node, int32_t timeLeftMs),
                         int32_t budgetMs, CONCEPT_PASS_REST_t* rest = nullptr);
    RELATION* AddOwnerRelation(INTERFACEABLE* element, float truth);
    // Memory-service lock client and write permission, defined by the
    // relation engine (memory/engine/service_lock_client.cpp).
    void AskLock();
    void PollLock();
    void ApplyLockHolder(const LOCK_HOLDER& holder);
    bool IsLockHolder(const LOCK_HOLDER& holder);
    bool HoldsLock();
    bool IsLockFree();
    int32_t AskPermission();
    static uint32_t LockPollThread(uintptr_t argument);

    // Output list, bracket stack, plug-in callbacks (memory_output.cpp,
    // memory_interface.cpp).
    MEMORY_IO_STATE io;
    // The outcome of the last concept comparison (CONCEPT::Compare, defined by
    // the relation engine in memory/engine/concept_comparison.cpp).
    COMPARISON_CONTEXT comparison;
    // The actions a user asked to see ("Show Action" of the concept window),
    // in the order asked; nothing of the memory reads them yet.
    DYN_ARRAY<CONCEPT*> actionsToShow;
    // Hands an utterance to the output list; without a relation, the
    // utterance relation from the owner to the user is made first.
    void Output(const char* text, RELATION* relation);
    // Parses the text into a new top bracket entry and builds it: 1 when a
    // relation was built (it stays in the top entry), else 0 (entry popped).
    int32_t CreateRelationFromText(const char* text);
    // Builds another entry's pattern through a new top entry.
    int32_t CreateRelationFromBracket(const BRACKET_ENTRY* entry);
    BRACKET_ENTRY* GetTopBracket();
    void PopBracket();
    // Registers a typed or spoken text: 0 for an empty text or one that
    // begins with a line feed; relation notation as a relation sentence,
    // anything else as a dialog event, from the user to the owner.
    int32_t InputText(const char* text) override;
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
