// MEMORY: the construction road, InitSemantic, Clear, Shutdown, the table
// list in its fixed order and the teardown of its elements.
#include "memory/model/memory.h"

#include "core/crc32.h"
#include "memory/model/access_struct.h"
#include "memory/model/memory_lock.h"
#include "memory/model/type_registry.h"
#include "memory/model/concept.h"
#include "memory/model/emotion.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/static_types.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_services.h"
#include "memory/model/memory_speech.h"
#include "memory/model/core_types.h"
#include "memory/model/update_deadline.h"
#include "core/exports.h"
#include "core/log.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/large_block.h"
#include "platform/thread.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace {

enum SLOT_STORE { SLOT_FLAGS, SLOT_FIRST_WORD, SLOT_SECOND_WORD };

struct TABLE_ROW {
    STATIC_TYPE type;
    SLOT_STORE store;
};

// The fixed order of the memory's tables: indices appear in files and in the debugger.
constexpr TABLE_ROW kTableRows[MEMORY::kTableCount] = {
    {ST_CLUSTER, SLOT_FIRST_WORD},
    {ST_COMPLETE_RELATION, SLOT_SECOND_WORD},
    {ST_MEMORY_UPDATE, SLOT_FIRST_WORD},
    {ST_TAL_MODEL, SLOT_SECOND_WORD},
    {ST_DIALOG_SCENARIO, SLOT_FIRST_WORD},
    {ST_DIALOG_SITUATION, SLOT_FIRST_WORD},
    {ST_ENDING_TAB, SLOT_FIRST_WORD},
    {ST_GENERATED_WORD, SLOT_FIRST_WORD},
    {ST_NLG_TEST, SLOT_FIRST_WORD},
    {ST_TEST, SLOT_FIRST_WORD},
    {ST_ACCESS_STRUCT_t, SLOT_FLAGS},
    {ST_NLG_HARDCODE, SLOT_FIRST_WORD},
    {ST_INFO_SOURCE, SLOT_FIRST_WORD},
    {ST_CONCEPT, SLOT_FLAGS},
    {ST_RELATION, SLOT_FLAGS},
    {ST_WORD_SUFFIX, SLOT_FLAGS},
    {ST_WORD_ROOT, SLOT_FLAGS},
    {ST_WORD_PREFIX, SLOT_FLAGS},
    {ST_ASSOCIATION, SLOT_FLAGS},
    {ST_USER, SLOT_FLAGS},
    {ST_WORD_TYPE, SLOT_FLAGS},
    {ST_IGARBAGE_COLLECTOR, SLOT_FLAGS},
    {ST_TAL_INSTANCE, SLOT_FLAGS},
    {ST_TAL_MODEL_STRUCTURE, SLOT_FLAGS},
    {ST_DOUBLOON_t, SLOT_FLAGS},
    {ST_SENSOR, SLOT_FLAGS},
    {ST_ACTUATOR, SLOT_FLAGS},
    {ST_IFLOAT, SLOT_FLAGS},
    {ST_IPOSITION3D, SLOT_FLAGS},
    {ST_ITIME, SLOT_FLAGS},
    {ST_GENERATED_WORD_GROUP, SLOT_FLAGS},
    {ST_GENERATED_SENTENCE, SLOT_FLAGS},
    {ST_ILINK, SLOT_FLAGS},
};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Options and construction
//-------------------------------------------------------------------------

void MakeMemoryOptions(MEMORY_OPTIONS_t* out, uint32_t entryBits)
{
    if (!out)
        return;
    *out = MEMORY_OPTIONS_t{};
    if (!(entryBits & 0x01))
        out->options |= kMemoryOptionUpdateThread;
    if (!(entryBits & 0x02))
        out->options |= kMemoryOptionConceptPasses;
    if (entryBits & 0x04) {
        out->options |= 2u << kMemoryBlockShift;
        out->reason = "le client est bloqu\xE9 par d\xE9" "faut";
    }
    if (entryBits & 0x08)
        out->options |= kMemoryOptionOffline;
    if (!(entryBits & 0x10))
        out->options |= kMemoryOptionPipeline;
    if (!(entryBits & 0x20))
        out->options |= kMemoryOptionAudio;
    if (!(entryBits & 0x40))
        out->options |= kMemoryOptionUdpLink;
}

MEMORY::MEMORY()
{
    BuildMembers(nullptr, nullptr);
    cs.Leave();
}

MEMORY::MEMORY(const char* memoryName, const MEMORY_OPTIONS_t& startOptions)
{
    BuildMembers(memoryName, &startOptions);
    InitSemantic();
    // The stop request belongs to the construction: a later load (a reset)
    // runs to its end.
    loadStop = nullptr;
    cs.Leave();
}

MEMORY::MEMORY(vMEMORY::TEMPORARY_TAG tag) : vMEMORY(tag)
{
    cs.name = "FakeCS";
}

void MEMORY::BuildMembers(const char* memoryName, const MEMORY_OPTIONS_t* startOptions)
{
    // A memory of a million relations frees hundreds of thousands of end
    // arrays when it goes; the next one made as large finds their pages
    // resident instead of faulting each in again.
    platform::KeepFreedHeapMemory();
    // The vMEMORY base has joined "Memories". Tables first, then the eight
    // handle groups and the three unnamed handles.
    BuildTypeTables();
    InitLinkAccesses();
    InitRoleAccesses();
    InitWhAccesses();
    InitLanguageAccesses();
    InitDialogAccesses();
    InitTimeAccesses();
    InitMathAccesses();
    InitPlanningAccesses();
    ownerAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_CONCEPT);
    userAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_USER);
    lockHolderAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_CONCEPT);
    if (startOptions) {
        options = startOptions->options;
        blockReason = startOptions->reason;
        loadStop = startOptions->loadStop;
    }
    updateDeadline = UpdateCounterNow();
    // The deferred-change queue takes its room at its first change
    // (QueueRelationChange): most memories never defer one.
    clientIdentity = CLIENT_IDENTITY_t{0, 0, 0};
    moduleRecord = &MODULE_RECORD::Own();
    // The pipeline belongs to this memory; no element yet.
    pipeline = PIPELINE{this, nullptr, nullptr};
    // The lock under its lasting name, taken by the constructing thread
    // (its first recorded owner) and kept until the construction ends.
    cs.name = "MEMORY.CS";
    cs.Enter();
    { MEMORY_LOCK record(this); }
    // The owner access's type is what binds the owner concept through a dump.
    if (ownerAccess)
        ownerAccess->RegisterTypeName("MemoryOwnerAccess");
    highestLevel = 0;
    timeOffset = 0;
    name.Assign(memoryName ? memoryName : "", -1);
    __atomic_fetch_or(&internalFlags, kMemoryRunning | kMemoryExtraLookup, __ATOMIC_ACQ_REL);
    currentUpdate = nullptr;
    clock = static_cast<int32_t>(std::time(nullptr));
    activeStamp = platform::PerformanceCounter();
    activeTime = 0;
    // Post-creation first, then behaviour.
    postCreationLoop = POSTCREATION_LOOP::Make();
    pipeline.Append(postCreationLoop, nullptr);
    behaviourLoop = BEHAVIOUR_LOOP::Make();
    pipeline.Append(behaviourLoop, nullptr);
    processRelation = GetPipelineOperations().processAtCreation;
    // The user key comes from the engine's key file: its load fills it in
    // (before the current user is attached); without the engine it stays 0,
    // which names no user.
    clientIdentity = CLIENT_IDENTITY_t{0, moduleRecord->processId, 0};
    similarityThreshold = 0.0f;
}

MEMORY::~MEMORY()
{
    // A memory made later may hold the same ids at the same place: a copy
    // made again in place of this one too, though it built nothing.
    ForgetKeptIsA();
    if (!vMEMORY::IsLive(this))
        return; // the registry temporary or a copy: nothing was built
    // A Shutdown run before left the memory empty already; this one empties
    // it without keeping its key maps in step element by element.
    Shutdown(true);
    PIPELINE_ELEM::Destroy(postCreationLoop);
    PIPELINE_ELEM::Destroy(behaviourLoop);
    postCreationLoop = nullptr;
    behaviourLoop = nullptr;
    pipeline = PIPELINE{this, nullptr, nullptr};
    DestroyAccesses();
    ClearTables();
    if (freeRecognitionContext)
        freeRecognitionContext(recognitionContext);
    recognitionContext = nullptr;
    for (TYPE_TABLE* table : tables)
        delete table;
    for (THREAD_RECORD_t& owner : lockOwners) {
        if (owner.handle)
            platform::Release(owner.handle);
        owner.handle = nullptr;
    }
    if (updateThread.handle)
        platform::Release(updateThread.handle);
    updateThread.handle = nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] InitSemantic, Clear, Reset, Shutdown
//-------------------------------------------------------------------------

namespace {

// A service the engine did not register: said once per call on the debugger
// output, at the trace's indentation.
void TraceSkipped(const char* what)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s%s skipped: no engine service\n", TraceIndent(0), what);
    platform::DebugOutput(line);
}

} // namespace

namespace {

bool HoldsSentenceStructures(MEMORY* memory)
{
    const TYPE_DESC* structures = StaticType(ST_TAL_MODEL_STRUCTURE);
    TYPE_TABLE* table = structures ? memory->GetTableFor(structures) : nullptr;
    return table && table->elements.count > 0;
}

} // namespace

void MEMORY::InitSemantic()
{
    MEMORY_LOCK lock(this);
    TimedTraceScope scope("MEMORY::InitSemantic", true);
    MEMORY_SERVICES_t& services = GetMemoryServices();
    // The refresh of "Res/" from the developers' tree exists only on the
    // developers' machines; a shipped program has no such tree.
    stampCounter = 0;
    if (services.load)
        services.load(this);
    else
        TraceSkipped("MEMORY::Load");
    // A stopped load is discarded: nothing is started or repaired on it.
    if (LoadStopAsked())
        return;
    if (ownerAccess && !ownerAccess->element)
        ownerAccess->Get();
    if (services.initConjugation)
        services.initConjugation(this);
    if ((options & kMemoryOptionUdpLink) && services.startViewerLink)
        services.startViewerLink(this);
    // Started once: Reset runs this again and must not start a second thread.
    if ((options & kMemoryOptionUpdateThread) && !updateThread.handle)
        StartMemoryUpdateThread(this, name.c_str(), &updateThread);
    ResolveAccesses();
    if (services.repair)
        services.repair(this, 0);
    else
        TraceSkipped("MemoryFix::RunAll");
    // Understanding reads the sentence models: every memory that starts its
    // language services has the built-in ones, unless it holds structures
    // of its own already.
    if (services.createDefaultModels && !HoldsSentenceStructures(this))
        services.createDefaultModels(this);
    AttachCurrentUser();
    __atomic_fetch_or(&internalFlags, kMemoryReady, __ATOMIC_ACQ_REL);
}

void MEMORY::ResolveAccesses()
{
    for (ACCESS_STRUCT_t* access : accesses)
        if (access && access->nameId != 0 && !access->element)
            access->Resolve();
    if (grammarAccesses)
        for (int32_t i = 0; i < GX_COUNT; ++i)
            if (grammarAccesses[i] && grammarAccesses[i]->nameId != 0 && !grammarAccesses[i]->element)
                grammarAccesses[i]->Resolve();
    // Then group by group, each handle again: link, language, role, wh-word,
    // dialog, time.
    for (int32_t group : {0, 3, 1, 2, 4, 5}) {
        const ACCESS_GROUP_t& g = kAccessGroups[group];
        for (int32_t i = g.first; i < g.first + g.count; ++i)
            if (accesses[i])
                accesses[i]->Resolve();
    }
}

INTERFACEABLE* MEMORY::AttachCurrentUser()
{
    const uint64_t key = clientIdentity.userKey;
    if (static_cast<int64_t>(key) <= 0 || !userAccess)
        return nullptr;
    TYPE_TABLE* users = GetTableFor(StaticType(ST_USER));
    if (!users)
        return nullptr;
    for (void* element : users->elements) {
        USER* user = AsUser(static_cast<INTERFACEABLE*>(element));
        if (user && static_cast<uint64_t>(user->key) == key) {
            // Attaching carries the handle's whole cluster along: out of a
            // former user's cluster first, or the two users would be merged.
            if (userAccess->cluster && userAccess->cluster != user->cluster)
                INTERFACEABLE::CLUSTER::Remove(userAccess->cluster, userAccess, 1, 0);
            INTERFACEABLE::Attach(user, userAccess, 1);
            return user;
        }
    }
    return nullptr;
}

void MEMORY::ResetAccesses()
{
    auto reset = [](ACCESS_STRUCT_t* access) {
        if (!access)
            return;
        if (access->cluster)
            INTERFACEABLE::CLUSTER::Remove(access->cluster, access, 1, 0);
        access->cluster = nullptr;
        access->element = nullptr;
    };
    for (ACCESS_STRUCT_t* access : accesses)
        reset(access);
    for (ACCESS_STRUCT_t* access : {ownerAccess, userAccess, lockHolderAccess})
        reset(access);
    if (grammarAccesses)
        for (int32_t i = 0; i < GX_COUNT; ++i)
            reset(grammarAccesses[i]);
}

void MEMORY::Clear()
{
    __atomic_fetch_or(&internalFlags, kMemoryClearing, __ATOMIC_ACQ_REL);
    // The bracket entries point at relations the passes below destroy.
    io.ClearBrackets();
    // The keys by name of an ending memory go with it: emptied at once, they
    // hand out nothing that the passes below destroy.
    if (Ending())
        for (TYPE_TABLE* table : tables)
            if (table)
                table->keyMap.Clear();
    ClearTablePass(true);
    // Before the clusters go: a handle is a member of its element's cluster.
    ResetAccesses();
    ClearTablePass(false);
    // The queues would otherwise keep the destroyed elements.
    pipeline.ClearQueues();
    pipeline.current = nullptr;
    currentUpdate = nullptr;
    // What the last comparison and the activity plot remember points at
    // elements that are gone.
    comparison.Reset();
    activity.Clear();
    // The passes above destroyed relations without removing their ends.
    ForgetKeptIsA();
    __atomic_fetch_and(&internalFlags, ~kMemoryClearing, __ATOMIC_ACQ_REL);
}

void MEMORY::Reset()
{
    MEMORY_LOCK lock(this);
    Clear();
    // The start makes the built-in sentence models again.
    InitSemantic();
}

void MEMORY::Shutdown(bool ending)
{
    if (shutDown)
        return;
    shutDown = 1;
    __atomic_fetch_or(&internalFlags, kMemoryStopping, __ATOMIC_ACQ_REL);
    WakeMemoryUpdateThread(this);
    // The listening loop takes the lock to hand over a transcript: it ends,
    // and the recorder closes its device, before the lock's owners are joined.
    StopMemorySpeech(this);
    if (MEMORY_SERVICES_t& services = GetMemoryServices(); services.stopViewerLink)
        services.stopViewerLink(this);
    if (options & kMemoryOptionWritePermission) {
        if (MEMORY_SERVICES_t& services = GetMemoryServices(); services.save)
            services.save(this, 1, 0);
        else
            TraceSkipped("MEMORY::Save");
    }
    // The lock client's poll thread is stopped and the service lock released
    // by the engine, which holds the exchange.
    if (MEMORY_SERVICES_t& services = GetMemoryServices(); services.endServiceExchange)
        services.endServiceExchange(this);
    JoinLockOwners();
    // Set once no other thread works on the memory: until then an element it
    // destroys leaves the key maps as it always does.
    if (ending)
        __atomic_fetch_or(&internalFlags, kMemoryEnding, __ATOMIC_ACQ_REL);
    Clear();
}

namespace {

struct JOIN_ENTRY {
    uint32_t threadId;
    platform::THREAD* handle;
};

void JoinOne(const JOIN_ENTRY& entry, uint32_t waitMs, const char* memoryName)
{
    if (!entry.handle)
        return;
    // A thread cannot be stopped from outside without leaving the locks and
    // heaps it holds broken: one that does not end in time is reported and
    // left running.
    if (!platform::WaitThread(entry.handle, waitMs))
        LogPrintf("MEMORY::Shutdown(%s): thread %u did not end within %u ms; left running\n", memoryName,
                  entry.threadId, waitMs);
    platform::Release(entry.handle);
}

} // namespace

void MEMORY::JoinLockOwners()
{
    const uint32_t self = platform::CurrentThreadId();
    // The owner list is only read under the lock; another thread may hold it
    // (and never give it back), so it is asked for with the same bound.
    DYN_ARRAY<JOIN_ENTRY> pending;
    if (cs.TryEnterFor(shutdownWaitMs)) {
        for (THREAD_RECORD_t& owner : lockOwners) {
            if (owner.threadId == self || owner.threadId == kThreadIdNotFilled)
                continue;
            *pending.Push() = JOIN_ENTRY{owner.threadId, owner.handle};
            owner.threadId = kThreadIdNotFilled;
            owner.handle = nullptr;
        }
        cs.Leave();
    } else {
        LogPrintf("MEMORY::Shutdown(%s): the lock stayed held for %u ms; its owners are not joined\n", name.c_str(),
                  shutdownWaitMs);
    }
    // The update thread may never have had the lock (another thread held it
    // all along): it is joined from its own record.
    if (updateThread.handle && updateThread.threadId != self) {
        JoinOne(JOIN_ENTRY{updateThread.threadId, updateThread.handle}, shutdownWaitMs, name.c_str());
        updateThread.handle = nullptr;
        updateThread.threadId = kThreadIdNotFilled;
    }
    for (const JOIN_ENTRY& entry : pending)
        JoinOne(entry, shutdownWaitMs, name.c_str());
}

void MEMORY::Update()
{
    if (MEMORY_SERVICES_t& services = GetMemoryServices(); services.update)
        services.update(this);
}

void MEMORY::SetTime(int32_t seconds)
{
    clock = static_cast<int32_t>(std::time(nullptr));
    timeOffset = seconds - clock;
}

void MEMORY::AccumulateActiveTime()
{
    const int64_t now = platform::PerformanceCounter();
    if (__atomic_load_n(&internalFlags, __ATOMIC_ACQUIRE) & kMemoryRunning)
        activeTime += now - activeStamp;
    activeStamp = now;
}

//-------------------------------------------------------------------------
// [SECTION] Tables
//-------------------------------------------------------------------------

TYPE_DESC* MEMORY::GetType() const
{
    return StaticType(ST_MEMORY);
}

TYPE_TABLE* MEMORY::GetTableByIndex(int32_t index)
{
    return index >= 0 && index < tables.count ? tables[index] : nullptr;
}

void MEMORY::BuildTypeTables()
{
    tables.Reserve(kTableCount);
    for (const TABLE_ROW& row : kTableRows) {
        TYPE_DESC* desc = StaticType(row.type);
        TYPE_TABLE* table = nullptr;
        switch (row.store) {
        case SLOT_FLAGS:
            table = new TYPE_TABLE(desc, TableSetSlotFlags, TableGetSlotFlags);
            break;
        case SLOT_FIRST_WORD:
            table = new TYPE_TABLE(desc, TableSetSlotFirstWord, TableGetSlotFirstWord);
            break;
        case SLOT_SECOND_WORD:
            table = new TYPE_TABLE(desc, TableSetSlotSecondWord, TableGetSlotSecondWord);
            break;
        }
        *tables.Push() = table;
    }
    IndexTypeTables(this);
}

void MEMORY::ClearTables()
{
    __atomic_fetch_or(&internalFlags, kMemoryClearing, __ATOMIC_ACQ_REL);
    // Element types first: their destructors still reach clusters and update records.
    ClearTablePass(true);
    ClearTablePass(false);
    currentUpdate = nullptr;
    __atomic_fetch_and(&internalFlags, ~kMemoryClearing, __ATOMIC_ACQ_REL);
}

void MEMORY::ClearTablePass(bool elementTypes)
{
    TYPE_DESC* handles = StaticType(ST_ACCESS_STRUCT_t);
    for (TYPE_TABLE* table : tables) {
        if (!table || !table->type || table->type == handles ||
            (table->type->AsElementType() != nullptr) != elementTypes)
            continue;
        // A type without destroy hook (a class still to come) holds nothing.
        while (table->elements.count > 0 && table->type->destroyHook)
            table->Remove(table->elements[table->elements.count - 1]);
    }
}

CONCEPT* MEMORY::FindConceptByName(const char* name)
{
    if (!name || std::strcmp(name, "#NULL") == 0)
        return nullptr;
    uint32_t key = Crc32(name, -1, 0);
    return static_cast<CONCEPT*>(FindByNameId(this, StaticType(ST_CONCEPT), &key));
}

IFLOAT* MEMORY::ConstructIFloat(float value)
{
    return IFLOAT::Create(this, value);
}

CONCEPT* MEMORY::ConstructConcept()
{
    return CONCEPT::Create(this);
}

RELATION* MEMORY::ConstructRelation()
{
    return RELATION::Create(this);
}

IEMOTION* MEMORY::ConstructEmotion()
{
    return IEMOTION::Create(this);
}

namespace {

void InitAccessGroup(MEMORY* memory, int32_t group)
{
    const ACCESS_GROUP_t& g = kAccessGroups[group];
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        memory->accesses[i] = new (std::nothrow) ACCESS_STRUCT_t(memory, kAccessNames[i]);
}

} // namespace

void MEMORY::InitLinkAccesses() { InitAccessGroup(this, 0); }
void MEMORY::InitRoleAccesses() { InitAccessGroup(this, 1); }
void MEMORY::InitWhAccesses() { InitAccessGroup(this, 2); }
void MEMORY::InitLanguageAccesses() { InitAccessGroup(this, 3); }
void MEMORY::InitDialogAccesses() { InitAccessGroup(this, 4); }
void MEMORY::InitTimeAccesses() { InitAccessGroup(this, 5); }
void MEMORY::InitMathAccesses() { InitAccessGroup(this, 6); }
void MEMORY::InitPlanningAccesses() { InitAccessGroup(this, 7); }

void MEMORY::DestroyAccesses()
{
    // The key map must not keep the owner access past its life.
    TYPE_TABLE* accessTable = GetTableFor(StaticType(ST_ACCESS_STRUCT_t));
    if (ownerAccess && ownerAccess->descriptor && accessTable) {
        ID_TREE_NODE* node = accessTable->keyMap.Find(ownerAccess->descriptor->id);
        if (node && node->value == reinterpret_cast<uintptr_t>(ownerAccess))
            node->value = 0;
    }
    for (ACCESS_STRUCT_t*& access : accesses) {
        delete access;
        access = nullptr;
    }
    for (ACCESS_STRUCT_t** unnamed : {&ownerAccess, &userAccess, &lockHolderAccess}) {
        delete *unnamed;
        *unnamed = nullptr;
    }
    if (grammarAccesses) {
        for (int32_t i = 0; i < GX_COUNT; ++i)
            delete grammarAccesses[i];
        delete[] grammarAccesses;
        grammarAccesses = nullptr;
    }
}

ACCESS_STRUCT_t** MEMORY::GetGrammarAccesses()
{
    if (!grammarAccesses) {
        grammarAccesses = new (std::nothrow) ACCESS_STRUCT_t*[GX_COUNT];
        if (!grammarAccesses)
            return nullptr;
        for (int32_t i = 0; i < GX_COUNT; ++i)
            grammarAccesses[i] = new (std::nothrow) ACCESS_STRUCT_t(this, kGrammarAccessNames[i]);
    }
    return grammarAccesses;
}

CONCEPT* MEMORY::GetAccessConcept(ACCESS_INDEX index)
{
    if (index < 0 || index >= AX_COUNT || !accesses[index])
        return nullptr;
    return CONCEPT::GetInterface(accesses[index]->Get());
}

CONCEPT* MEMORY::GetGrammarConcept(GRAMMAR_ACCESS_INDEX index)
{
    ACCESS_STRUCT_t** block = GetGrammarAccesses();
    if (index < 0 || index >= GX_COUNT || !block)
        return nullptr;
    return CONCEPT::GetInterface(block[index]->Get());
}

CONCEPT* MEMORY::GetOwnerConcept()
{
    return ownerAccess ? CONCEPT::GetInterface(ownerAccess->Get()) : nullptr;
}
