// Tests of the memory object's road: the options word from the entry's bits,
// the construction order seen by the engine's services and the trace lines,
// the update thread, the block reason, Clear, Shutdown with its bounded joins,
// the registry temporary, the name, the time words and the current user.
#include "core/log.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/modules.h"
#include "platform/thread.h"

#include "lock_thread.h"
#include "trace_lines.h"
#include "text_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The bytes are single-byte accented characters, \xE9 for é. The literal is split after the second
// one because a hex escape takes in the hex digits that follow it: unsplit, \xE9 would swallow the
// "fa" of the next word and name a different character.
const char* const kBlockedReason = "le client est bloqu\xE9 par d\xE9"
                                   "faut";

// The lock is free when another thread can take it within a short bound: the
// memory's own update thread takes it for each cycle, so one try can meet it.
uint32_t LockFreeWithinBound(MEMORY* memory)
{
    // Up to 200 tries with a 2 ms sleep after each failed one, so a lock held for good is reported
    // as 0 after 400 ms or more. The try runs on another thread because the lock is re-entrant: a
    // try by the calling thread would succeed even while that thread still held it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (RunOnThread(TryRawLock, memory) == 1)
            return 1;
        platform::SleepMs(2);
    }
    return 0;
}

// The frequency is divided by 1000 first, which gives ticks per millisecond, and the counter is
// then divided by that. With 10000000 ticks per second, 50000 ticks give 50000 / 10000 = 5 ms. The
// counter is not multiplied, so it cannot overflow here; the frequency must be at least 1000, or
// the divisor would be zero.
int64_t NowMs()
{
    return platform::PerformanceCounter() / (platform::PerformanceFrequency() / 1000);
}

// What the engine's services saw, and in which order.
struct PROBE {
    std::vector<std::string> events;
    // The starting values of these flags and numbers are the opposite of what the construction
    // test expects, or outside the expected range: false where true is expected, -1 for a count. A
    // service that was not called therefore fails the test instead of passing by default.
    bool lockHeldAtLoad = false;
    bool constructorIsFirstOwner = false;
    int32_t pipelineAtLoad = -1;
    uint32_t processIdAtLoad = 0;
    std::string nameAtLoad;
    bool readyAtLoad = true;
    uint32_t stampAtLoad = 0xFFFFFFFFu;
    bool threadAtLoad = true;
    bool handleResolvedAtLoad = true;
    bool handleResolvedAtRepair = false;
    bool threadAtRepair = false;
    bool readyAtRepair = true;
    int32_t repairFull = -1;
    int32_t saveMode = -1;
    int32_t saveAsk = -1;
    // Atomic because the update thread increments it while the test thread reads or resets it.
    std::atomic<int32_t> updates{0};
};
// The services are plain functions without a context argument, so they reach the running test's
// probe through this pointer. They use it unchecked: it must be set for as long as the services
// are installed.
PROBE* g_probe = nullptr;
uint32_t g_constructingThread = 0;

void ProbeLoad(MEMORY* memory)
{
    PROBE& p = *g_probe;
    p.events.push_back("load");
    // A result of 0 means that the other thread was refused, so the lock is held. The question has
    // to come from another thread, since this one runs inside the constructor and would simply
    // enter again.
    p.lockHeldAtLoad = RunOnThread(TryRawLock, memory) == 0;
    // Index 0 is the first thread that took this memory's lock. The count is tested first so that
    // an empty owner list gives false and is not indexed.
    p.constructorIsFirstOwner =
        memory->lockOwners.count >= 1 && memory->lockOwners[0].threadId == g_constructingThread;
    p.pipelineAtLoad = memory->pipeline.Count();
    p.processIdAtLoad = memory->clientIdentity.processId;
    p.nameAtLoad = memory->name.c_str();
    p.readyAtLoad = (memory->internalFlags & kMemoryReady) != 0;
    p.stampAtLoad = memory->stampCounter;
    p.threadAtLoad = memory->HasUpdateThread() != 0;
    // The stored field is read instead of calling Get(), so the probe reports the handle's state
    // as the constructor left it, without asking the handle to resolve anything.
    p.handleResolvedAtLoad = memory->accesses[AX_inheriteAction]->element != nullptr;
    // The loaded vocabulary: one well-known concept.
    memory->CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
}

void ProbeRepair(MEMORY* memory, int32_t full)
{
    PROBE& p = *g_probe;
    p.events.push_back("repair");
    p.repairFull = full;
    // This can be true only because ProbeLoad created the "inheriteAction" concept before: the
    // handle was resolved between the two services.
    p.handleResolvedAtRepair = memory->accesses[AX_inheriteAction]->element != nullptr;
    p.threadAtRepair = memory->HasUpdateThread() != 0;
    p.readyAtRepair = (memory->internalFlags & kMemoryReady) != 0;
}

int32_t ProbeSave(MEMORY* memory, int32_t mode, int32_t ask)
{
    (void)memory;
    g_probe->events.push_back("save");
    g_probe->saveMode = mode;
    g_probe->saveAsk = ask;
    return 1;
}

void ProbeUpdate(MEMORY* memory)
{
    (void)memory;
    // Runs on the update thread for a cycle, or on the caller's thread when a test calls Update()
    // itself.
    g_probe->updates.fetch_add(1);
}

// Installs the probe as the engine's services and the text sinks; restores
// everything at the end.
class MemoryObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_probe = &probe;
        // Tests build their memories on the thread that runs SetUp, so this is the id ProbeLoad
        // compares with the first lock owner.
        g_constructingThread = platform::CurrentThreadId();
        capture = std::make_unique<TEXT_CAPTURE>();
    }
    void TearDown() override
    {
        // The services go first: once g_probe is null, a call to one of the probe functions would
        // dereference a null pointer.
        GetMemoryServices() = MEMORY_SERVICES_t{};
        capture.reset();
        g_probe = nullptr;
    }
    // Called by the tests that need the probe. The others run with the default, empty service
    // table, for which start-up traces that load and repair were skipped.
    void InstallServices()
    {
        MEMORY_SERVICES_t& services = GetMemoryServices();
        services.load = ProbeLoad;
        services.save = ProbeSave;
        services.repair = ProbeRepair;
        services.update = ProbeUpdate;
    }
    static std::string Trace() { return TEXT_CAPTURE::Trace(); }
    static std::string Log() { return TEXT_CAPTURE::Log(); }
    static MEMORY_OPTIONS_t Options(uint32_t entryBits)
    {
        MEMORY_OPTIONS_t options;
        MakeMemoryOptions(&options, entryBits);
        return options;
    }

    // The test framework builds a new fixture object for each test, so events and flags start
    // fresh; a test that loops over cases must reset what it reads between them.
    PROBE probe;
    std::unique_ptr<TEXT_CAPTURE> capture;
};

//-------------------------------------------------------------------------
// Options
//-------------------------------------------------------------------------

TEST(MemoryOptions, FromTheEntryBits)
{
    // The base word is 0x82B and the entry bits change it one by one. For 0x6c: 0x40 removes
    // 0x800, 0x20 removes 0x020 and 0x08 adds 0x004, which gives 0x00F; 0x04 adds 0x080, giving
    // 0x08F. That last bit is also the one that brings block kind 2 and the reason, so the rows
    // without it have kind 0 and a null reason.
    struct {
        uint32_t entryBits;
        uint32_t options;
        int32_t blockKind;
        const char* reason;
    } cases[] = {
        {0x6c, 0x08F, 2, kBlockedReason}, // the program entry's
        {0x00, 0x82B, 0, nullptr},
        {0x7F, 0x084, 2, kBlockedReason},
        {0x01, 0x829, 0, nullptr},        // no update thread
        {0x02, 0x823, 0, nullptr},        // no concept passes
        {0x08, 0x82F, 0, nullptr},        // offline
        {0x10, 0x82A, 0, nullptr},        // no pipeline queueing
        {0x20, 0x80B, 0, nullptr},        // no audio
        {0x40, 0x02B, 0, nullptr},        // no UDP link
    };
    for (const auto& c : cases) {
        // Filled with stale values to show that both fields are written in each case, including
        // the reason being set back to null when nothing is blocked.
        MEMORY_OPTIONS_t options{0xFFFFFFFFu, "stale"};
        MakeMemoryOptions(&options, c.entryBits);
        EXPECT_EQ(options.options, c.options) << "entry bits 0x" << std::hex << c.entryBits;
        // This comparison accepts two null pointers as equal and treats null and an empty string
        // as different, so the unblocked rows demand a real null.
        EXPECT_STREQ(options.reason, c.reason) << "entry bits 0x" << std::hex << c.entryBits;
        MEMORY memory;
        // The word is assigned after construction: GetBlockKind must work the kind out from the
        // current options, not from something kept by the constructor.
        memory.options = options.options;
        EXPECT_EQ(memory.GetBlockKind(), c.blockKind) << "entry bits 0x" << std::hex << c.entryBits;
    }
    EXPECT_EQ(kEntryMemoryOptions, 0x6cu);
    MakeMemoryOptions(nullptr, 0x6c); // nothing to fill: no crash
}

//-------------------------------------------------------------------------
// Construction road
//-------------------------------------------------------------------------

TEST_F(MemoryObject, ConstructionOrderSeenByTheServices)
{
    // Must come before the memory is built, because load and repair are called from inside its
    // constructor.
    InstallServices();
    MEMORY_OPTIONS_t options = Options(0x6c);
    {
        MEMORY memory("Brevanta", options);
        // Load: under the lock taken by the constructing thread (its first
        // owner), after the pipeline and the identity, before the thread, the
        // handles and the ready flag.
        EXPECT_TRUE(probe.lockHeldAtLoad);
        EXPECT_TRUE(probe.constructorIsFirstOwner);
        EXPECT_EQ(probe.pipelineAtLoad, 2);
        EXPECT_EQ(probe.processIdAtLoad, platform::CurrentProcessId());
        EXPECT_EQ(probe.nameAtLoad, "Brevanta");
        EXPECT_FALSE(probe.readyAtLoad);
        EXPECT_FALSE(probe.threadAtLoad);
        EXPECT_FALSE(probe.handleResolvedAtLoad);
        // Repair: after the thread and the handle resolution, before ready.
        EXPECT_TRUE(probe.handleResolvedAtRepair);
        EXPECT_TRUE(probe.threadAtRepair);
        EXPECT_FALSE(probe.readyAtRepair);
        EXPECT_EQ(probe.repairFull, 0);
        // Comparing the whole list checks the order, that both services ran exactly once, and that
        // nothing was saved during construction.
        EXPECT_EQ(probe.events, (std::vector<std::string>{"load", "repair"}));
        // Constructed: ready, the lock left, running.
        EXPECT_NE(memory.internalFlags & kMemoryReady, 0u);
        EXPECT_EQ(memory.internalFlags & (kMemoryRunning | kMemoryExtraLookup), kMemoryRunning | kMemoryExtraLookup);
        // The update thread is already running here and may be in the middle of a cycle, hence the
        // repeated tries instead of a single one.
        EXPECT_EQ(LockFreeWithinBound(&memory), 1u) << "the constructor leaves the lock";
        EXPECT_STREQ(memory.cs.name, "MEMORY.CS");
        EXPECT_EQ(memory.options, 0x08Fu);
        EXPECT_GE(GetMemoriesList()->IndexOf(&memory), 0);
    }
    // The memory was blocked (kind 2) without write permission: no save.
    EXPECT_EQ(probe.events, (std::vector<std::string>{"load", "repair"}));
}

// Compares the whole start-up trace, with and without services. The elapsed time differs from run
// to run, so the expected last line has N in place of the number.
TEST_F(MemoryObject, StartUpTraceLines)
{
    struct {
        const char* name;
        bool services;
        std::vector<std::string> lines;
    } cases[] = {
        {"without engine",
         false,
         {"MEMORY::InitSemantic start...", "\tMEMORY::Load skipped: no engine service",
          "\tMemoryFix::RunAll skipped: no engine service", "MEMORY::InitSemantic done (Nms)"}},
        {"with engine", true, {"MEMORY::InitSemantic start...", "MEMORY::InitSemantic done (Nms)"}},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty service table, so its result does not depend on the row
        // before it.
        GetMemoryServices() = MEMORY_SERVICES_t{};
        if (c.services)
            InstallServices();
        TEXT_CAPTURE::ClearTrace();
        std::vector<std::string> lines;
        {
            MEMORY memory("Brevanta", Options(0x6c | 0x01)); // no update thread: its trace would interleave
            // Taken while the memory is still alive, so that whatever its destruction traces stays
            // out of the comparison.
            lines = TraceLines(Trace());
        }
        EXPECT_EQ(lines, c.lines) << c.name << ":\n" << Trace();
    }
}

TEST_F(MemoryObject, UpdateThreadOnlyWhenAsked)
{
    InstallServices();
    struct {
        uint32_t entryBits;
        bool thread;
    } cases[] = {{0x6c, true}, {0x6c | 0x01, false}};
    for (const auto& c : cases) {
        // Reset before construction, not after: the thread starts inside the constructor and may
        // already have run a cycle by the time it returns.
        probe.updates = 0;
        MEMORY memory("Brevanta", Options(c.entryBits));
        EXPECT_EQ(memory.HasUpdateThread() != 0, c.thread) << "entry bits 0x" << std::hex << c.entryBits;
        if (c.thread) {
            EXPECT_STREQ(memory.updateThreadName, "Brevanta - Memory Update");
        }
        // A cycle runs within a few periods when there is a thread.
        const int64_t until = NowMs() + 2000;
        // With a thread the loop ends at the first counted cycle, or fails after 2 seconds.
        // Without one it is skipped, as c.thread is false.
        while (c.thread && probe.updates.load() == 0 && NowMs() < until)
            platform::SleepMs(5);
        // Absence can be shown only by waiting: a thread started by mistake gets 250 ms to betray
        // itself.
        if (!c.thread)
            platform::SleepMs(250);
        EXPECT_EQ(probe.updates.load() > 0, c.thread) << "entry bits 0x" << std::hex << c.entryBits;
    }
    // Explicit calls update a memory without thread.
    MEMORY memory("Brevanta", Options(0x6c | 0x01));
    // With no thread counting in parallel, the one explicit call can be checked for exactly 1
    // instead of "more than 0".
    probe.updates = 0;
    memory.Update();
    EXPECT_EQ(probe.updates.load(), 1);
}

// While another thread holds the lock for good (the vote window does), the
// update thread gets no cycle; the memory's end still joins it in time.
TEST_F(MemoryObject, UpdateThreadStarvedWhileTheLockIsHeldAndStillJoined)
{
    InstallServices();
    // On the heap so that the test chooses the moment of destruction and can time it.
    auto* memory = new MEMORY("Brevanta", Options(0x6c));
    {
        MEMORY_LOCK held(memory);
        // Reset while the lock is already held. A cycle runs its step under the lock, so none can
        // be halfway through here, and cycles counted before the lock was taken do not disturb the
        // check.
        probe.updates = 0;
        platform::SleepMs(300);
        EXPECT_EQ(probe.updates.load(), 0) << "no cycle while the lock is held";
    }
    const int64_t until = NowMs() + 2000;
    while (probe.updates.load() == 0 && NowMs() < until)
        platform::SleepMs(5);
    EXPECT_GT(probe.updates.load(), 0) << "cycles resume once the lock is left";
    const int64_t start = NowMs();
    delete memory;
    EXPECT_LT(NowMs() - start, 1000) << "the update thread ends on the stop flag";
    // The bounded time alone would not prove a join: giving up on the thread could be quick as
    // well. The log must also be free of the message about a thread left behind.
    EXPECT_EQ(Log().find("left running"), std::string::npos) << Log();
}

// A module of an owner registry: records its update calls.
std::vector<int>* g_moduleCalls = nullptr;
struct MODULE_PROBE : vMEMORY {
    int number;
    // Built through the temporary constructor, because the module serves only as something whose
    // UpdateStep can be called; it needs none of the start-up of a full memory.
    explicit MODULE_PROBE(int n) : vMEMORY(TEMPORARY_TAG{}), number(n) {}
    void UpdateStep() override
    {
        if (g_moduleCalls)
            g_moduleCalls->push_back(number);
    }
};

TEST_F(MemoryObject, OwnedMemoryUpdatesTheRegistryModulesInEntryOrder)
{
    InstallServices();
    std::vector<int> calls;
    g_moduleCalls = &calls;
    MODULE_PROBE second(2), first(1);
    OWNER_REGISTRY registry;
    // The entry's value is the module's address as an integer. Keys go in as 0x200, 0x300, 0x100:
    // a walk in key order would call module 1 and then 2, while entry order gives 2 and then 1, so
    // the expected list tells the two apart.
    registry.Insert(0x200, reinterpret_cast<uintptr_t>(&second)); // key order is not entry order
    registry.Insert(0x300, 0);                                    // an empty entry is skipped
    registry.Insert(0x100, reinterpret_cast<uintptr_t>(&first));
    CallModulesUpdate(&registry);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    CallModulesUpdate(nullptr);
    // Neither a null registry nor the not-live marker may be walked. The call list still has the
    // two entries of the first call afterwards.
    CallModulesUpdate(NotLiveRegistry());
    EXPECT_EQ(calls.size(), 2u);

    // The update thread of an owned memory runs the modules, not its own step.
    calls.clear();
    // Built without its own update thread, so that the registry is in place before the first
    // cycle. The test then starts the thread by hand with its own record, and must stop it by hand
    // too.
    auto* memory = new MEMORY("Brevanta", Options(0x6c | 0x01));
    {
        MEMORY_LOCK lock(memory);
        memory->ownerRegistry = &registry;
    }
    THREAD_RECORD_t record{};
    ASSERT_EQ(StartMemoryUpdateThread(memory, "Owned", &record), 1);
    probe.updates = 0;
    const int64_t until = NowMs() + 2000;
    // The update thread appends to the calls vector during a cycle, under the memory lock, so the
    // size is read under that same lock. Leaving by break also ends the guard's scope, and the
    // sleep sits outside it so that the thread can get its turn.
    for (;;) {
        {
            MEMORY_LOCK lock(memory);
            if (calls.size() >= 2 || NowMs() >= until)
                break;
        }
        platform::SleepMs(5);
    }
    // Once the stop has succeeded the thread has ended, which is why the vector can be read
    // without the lock from here on.
    EXPECT_TRUE(StopMemoryUpdateThread(memory, &record, kJoinMs));
    EXPECT_GE(calls.size(), 2u);
    EXPECT_EQ(probe.updates.load(), 0) << "the memory's own step is not run";
    memory->ownerRegistry = nullptr; // the registry dies first
    delete memory;
    // The vector is local to this test; the pointer must not outlive it.
    g_moduleCalls = nullptr;
}

// The second name is full of format specifiers: it must come through as plain text, both in the
// name and in the thread name built from it. The empty name leaves just the suffix, with its
// leading space.
TEST_F(MemoryObject, NameCopiedUnchanged)
{
    struct {
        const char* name;
        const char* threadName;
    } cases[] = {
        {"Brevanta", "Brevanta - Memory Update"},
        {"100% %s %d", "100% %s %d - Memory Update"},
        {"", " - Memory Update"},
    };
    for (const auto& c : cases) {
        char copy[64];
        std::strcpy(copy, c.name);
        MEMORY memory(copy, Options(0x6c));
        // Overwrites the caller's characters but keeps the terminator. A memory that had kept the
        // pointer would now show a row of x; for the empty name nothing is written.
        std::memset(copy, 'x', std::strlen(copy)); // the memory keeps its own copy
        EXPECT_STREQ(memory.name.c_str(), c.name) << c.name;
        EXPECT_STREQ(memory.updateThreadName, c.threadName) << c.name;
    }
}

// The two rows differ only in entry bit 0x04, the one that blocks the memory. SetBlockReason
// returns 0 when a reason is already there and 1 when it takes the new one.
TEST_F(MemoryObject, BlockReasonFromTheOptions)
{
    struct {
        uint32_t entryBits;
        int32_t kind;
        const char* reason;
        int32_t laterReasonTaken;
    } cases[] = {
        {0x6c, 2, kBlockedReason, 0}, // the first reason wins for the memory's life
        {0x68, 0, nullptr, 1},
    };
    for (const auto& c : cases) {
        MEMORY memory("Brevanta", Options(c.entryBits | 0x01));
        EXPECT_EQ(memory.GetBlockKind(), c.kind) << "entry bits 0x" << std::hex << c.entryBits;
        EXPECT_STREQ(memory.blockReason, c.reason) << "entry bits 0x" << std::hex << c.entryBits;
        EXPECT_EQ(memory.SetBlockReason(1, "autre"), c.laterReasonTaken) << "entry bits 0x" << std::hex << c.entryBits;
    }
}

TEST_F(MemoryObject, CurrentUserAttachedByKey)
{
    MEMORY memory;
    USER* first = USER::Create(&memory);
    USER* second = USER::Create(&memory);
    USER* twin = USER::Create(&memory);
    ASSERT_TRUE(first && second && twin);
    first->key = 0x1234;
    // Two users share this key on purpose, so that the lookup has to choose between them.
    second->key = 0x5678;
    twin->key = 0x5678;
    // The rows run in turn on one memory, so the handle is moved from second to first by the last
    // two rows; the checks after the loop depend on that order.
    struct {
        uint64_t key;
        USER* expected;
    } cases[] = {
        {0, nullptr},
        {0xFFFFFFFFFFFFFFFFull, nullptr}, // negative as a signed key
        {0x9999, nullptr},
        {0x5678, second},                 // the first in table order
        {0x1234, first},
    };
    for (const auto& c : cases) {
        memory.clientIdentity.userKey = c.key;
        EXPECT_EQ(memory.AttachCurrentUser(), c.expected) << "key 0x" << std::hex << c.key;
        if (c.expected) {
            // Checked only for a match. The rows without one say nothing about what the handle
            // holds afterwards.
            EXPECT_EQ(memory.userAccess->Get(), c.expected) << "key 0x" << std::hex << c.key;
        }
    }
    // Moving the handle from one user to the next never merges the two users.
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_USER))->elements.count, 3);
    // Two null clusters would compare equal without meaning a merge, so a null one is accepted
    // first.
    EXPECT_TRUE(first->cluster == nullptr || first->cluster != second->cluster);
    EXPECT_EQ(INTERFACEABLE::GetInterface(second, StaticType(ST_USER)), second);
}

TEST_F(MemoryObject, TimeWords)
{
    MEMORY memory;
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    memory.SetTime(1000000);
    EXPECT_GE(memory.clock, before);
    // The clock word keeps the real time and the offset carries the difference to the time that
    // was set. With a real time of 1500000, setting 1000000 gives an offset of -500000, and the
    // sum is again 1000000.
    EXPECT_EQ(memory.clock + memory.timeOffset, 1000000);

    memory.activeTime = 0;
    // This first call sets the starting stamp; whatever it adds itself can only raise the total.
    // The second call adds the 20 ms slept between them.
    memory.AccumulateActiveTime();
    platform::SleepMs(20);
    memory.AccumulateActiveTime();
    const int64_t running = memory.activeTime;
    // The frequency divided by 100 is 10 ms in counter ticks, half of the time slept, which leaves
    // room for a sleep that ends a little early.
    EXPECT_GE(running, platform::PerformanceFrequency() / 100) << "at least 10 ms counted while running";

    memory.internalFlags &= ~kMemoryRunning; // paused
    platform::SleepMs(20);
    // Read before the paused call, as resumedCall is read after the last one, so the two enclose
    // the interval that may be counted. Had the paused call kept the old stamp, the 20 ms sleep
    // would be added on top and exceed that bound.
    const int64_t pausedCall = platform::PerformanceCounter();
    memory.AccumulateActiveTime();
    EXPECT_EQ(memory.activeTime, running) << "nothing counted while paused";
    memory.internalFlags |= kMemoryRunning;
    memory.AccumulateActiveTime();
    const int64_t resumedCall = platform::PerformanceCounter();
    // The paused call took a new stamp: only the time since it counts.
    EXPECT_LE(memory.activeTime - running, resumedCall - pausedCall) << "the pause was not counted later";
}

//-------------------------------------------------------------------------
// Clear and Reset
//-------------------------------------------------------------------------

TEST_F(MemoryObject, ClearLeavesEmptyTablesAndUnboundHandles)
{
    InstallServices();
    MEMORY memory("Brevanta", Options(0x6c | 0x01));
    // Held by the test thread for the rest of the test. The lock is re-entrant, so Clear and the
    // other calls can take it again on this thread.
    MEMORY_LOCK lock(&memory);
    CONCEPT* cat = memory.CreateConcept(nullptr, "chat", 0, 1.0f);
    CONCEPT* animal = memory.CreateConcept(nullptr, "animal", 0, 1.0f);
    ASSERT_TRUE(cat && animal);
    // A link between two concepts, so that Clear has to take apart connected elements and not just
    // single ones.
    ASSERT_NE(CONCEPT::AddParent(cat, animal, 1.0f, 0), nullptr);
    IFLOAT::Create(&memory, 2.0f);
    memory.clientIdentity.userKey = 0x42;
    USER::Create(&memory)->key = 0x42;
    ASSERT_NE(memory.AttachCurrentUser(), nullptr);
    // Binds the handle to the concept ProbeLoad made. Without this the checks for unbound handles
    // below would pass even if Clear did nothing to them.
    ASSERT_NE(memory.accesses[AX_inheriteAction]->Get(), nullptr);
    memory.pipeline.first->Enqueue(cat, 0);

    memory.Clear();

    // The handles are themselves elements of a table. Since they survive Clear, that one table is
    // left out of the check for empty tables.
    TYPE_TABLE* handles = memory.GetTableFor(StaticType(ST_ACCESS_STRUCT_t));
    for (int32_t i = 0; i < memory.GetTableCount(); ++i) {
        TYPE_TABLE* table = memory.GetTableByIndex(i);
        if (table == handles)
            continue;
        EXPECT_EQ(table->elements.count, 0) << table->type->name;
    }
    for (int32_t i = 0; i < AX_COUNT; ++i) {
        ASSERT_NE(memory.accesses[i], nullptr) << "handle " << i;
        EXPECT_EQ(memory.accesses[i]->cluster, nullptr) << "handle " << i;
        EXPECT_EQ(memory.accesses[i]->element, nullptr) << "handle " << i;
    }
    for (ACCESS_STRUCT_t* access : {memory.ownerAccess, memory.userAccess, memory.lockHolderAccess}) {
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->cluster, nullptr);
        EXPECT_EQ(access->element, nullptr);
    }
    EXPECT_NE(handles->keyMap.Find(memory.ownerAccess->descriptor->id), nullptr) << "the owner access stays registered";
    EXPECT_EQ(memory.pipeline.first->workList.count, 0);
    EXPECT_EQ(memory.internalFlags & kMemoryClearing, 0u);

    // The handles serve again once the vocabulary is back.
    EXPECT_EQ(memory.accesses[AX_inheriteAction]->Get(), nullptr);
    // The Get() just before found nothing, and that failure must not stick: the same handle has to
    // find the concept created after it.
    CONCEPT* again = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
    EXPECT_EQ(memory.accesses[AX_inheriteAction]->Get(), again);
}

TEST_F(MemoryObject, ResetLoadsAgainWithOneUpdateThread)
{
    InstallServices();
    MEMORY memory("Brevanta", Options(0x6c));
    ASSERT_TRUE(memory.HasUpdateThread());
    // Kept to compare after the reset: a thread that was stopped and started again would have a
    // different handle.
    platform::THREAD* thread = memory.updateThread.handle;
    // The probe's load does not create this concept, so its absence after the reset shows that the
    // tables were emptied, while "inheriteAction" comes back through the second load.
    memory.CreateConcept(nullptr, "chat", 0, 1.0f);
    // A value other than 0, so that the 0 seen by the load can only come from the reset.
    memory.stampCounter = 77;
    memory.Reset();
    EXPECT_EQ(probe.stampAtLoad, 0u) << "the stamp counter starts again before the load";
    // The list runs on from construction: the first pair belongs to the constructor, the second to
    // Reset, in the same order.
    EXPECT_EQ(probe.events, (std::vector<std::string>{"load", "repair", "load", "repair"}));
    EXPECT_EQ(memory.updateThread.handle, thread) << "the running thread is kept";
    EXPECT_EQ(memory.FindConceptByName("chat"), nullptr);
    EXPECT_NE(memory.accesses[AX_inheriteAction]->Get(), nullptr);
}

//-------------------------------------------------------------------------
// Shutdown
//-------------------------------------------------------------------------

TEST_F(MemoryObject, ShutdownSavesOnlyWithWritePermission)
{
    InstallServices();
    struct {
        uint32_t options;
        bool saved;
    } cases[] = {
        {0x08F, false},
        {0x08F | kMemoryOptionWritePermission, true},
        {kMemoryOptionWritePermission, true},
        {0x0, false},
    };
    for (const auto& c : cases) {
        probe.events.clear();
        probe.saveMode = probe.saveAsk = -1;
        // Built by hand instead of from entry bits, to set the write permission independently. The
        // thread option is removed from each row, turning 0x08F into 0x08D, so that no update
        // cycle adds to the picture.
        MEMORY_OPTIONS_t options{c.options & ~kMemoryOptionUpdateThread, nullptr};
        {
            MEMORY memory("Pemrod", options);
            // Drops the load and repair recorded by the constructor, so that what follows comes
            // from Shutdown alone.
            probe.events.clear();
            memory.Shutdown();
            EXPECT_NE(memory.internalFlags & kMemoryStopping, 0u) << "options 0x" << std::hex << c.options;
            // Both sides are booleans: the list must be exactly one save when a save is expected,
            // and something else, here empty, when it is not.
            EXPECT_EQ(probe.events == std::vector<std::string>{"save"}, c.saved) << "options 0x" << std::hex << c.options;
            if (c.saved) {
                EXPECT_EQ(probe.saveMode, 1);
                EXPECT_EQ(probe.saveAsk, 0);
            }
            probe.events.clear();
        }
        // Shutdown runs once: a second save from the destructor would write
        // the memory it has just emptied over the saved one.
        EXPECT_TRUE(probe.events.empty()) << "options 0x" << std::hex << c.options;
    }
}

// Shared between a test and its helper thread: locked tells the test that the lock has been taken,
// release tells the thread to end. It lives on the test's stack, so the thread must be waited for
// before the test leaves that scope.
struct HELPER {
    MEMORY* memory;
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
};

uint32_t LockOnceThenEnd(void* argument)
{
    auto* helper = static_cast<HELPER*>(argument);
    { MEMORY_LOCK lock(helper->memory); }
    // Set after the guard's scope has closed: when the test sees it, the thread is already
    // recorded as an owner and the lock is free again.
    helper->locked = true;
    return 1;
}

// Took the lock once and goes on running until told (bounded).
uint32_t LockOnceThenLinger(void* argument)
{
    auto* helper = static_cast<HELPER*>(argument);
    { MEMORY_LOCK lock(helper->memory); }
    helper->locked = true;
    // The time limit ends the thread even if the test fails early and does not set release.
    const int64_t until = NowMs() + kJoinMs;
    while (!helper->release && NowMs() < until)
        platform::SleepMs(2);
    return 1;
}

TEST_F(MemoryObject, ShutdownJoinsTheOtherLockOwnersWithinItsBound)
{
    struct {
        const char* name;
        uint32_t (*function)(void*);
        bool endsInTime;
    } cases[] = {
        {"ended", LockOnceThenEnd, true},
        {"still running", LockOnceThenLinger, false},
    };
    for (const auto& c : cases) {
        TEXT_CAPTURE::ClearLog();
        MEMORY memory;
        // A short bound keeps the test quick and is the figure expected in the log message.
        memory.shutdownWaitMs = 150;
        { MEMORY_LOCK mine(&memory); } // the calling thread is an owner too
        HELPER helper;
        helper.memory = &memory;
        platform::THREAD* thread = platform::CreateThread(c.function, &helper);
        ASSERT_NE(thread, nullptr) << c.name;
        const int64_t until = NowMs() + kJoinMs;
        while (!helper.locked && NowMs() < until)
            platform::SleepMs(1);
        ASSERT_TRUE(helper.locked) << c.name;
        // The test thread is owner 0 and the helper owner 1; the checks after Shutdown rely on
        // these positions.
        ASSERT_EQ(memory.lockOwners.count, 2) << c.name;
        // Saved now because Shutdown overwrites the id in the record, and the log message names
        // the thread by it.
        const uint32_t helperId = memory.lockOwners[1].threadId;

        const int64_t start = NowMs();
        memory.Shutdown();
        const int64_t spent = NowMs() - start;

        EXPECT_LT(spent, 1500) << c.name << ": every wait is bounded";
        if (!c.endsInTime) {
            // 10 ms less than the bound, to allow for the coarse steps of sleeps and millisecond
            // readings.
            EXPECT_GE(spent, 140) << c.name << ": waited its bound";
        }
        // The record is emptied and its handle given up in both cases, even when the thread is
        // still running after the bound.
        EXPECT_EQ(memory.lockOwners[1].threadId, kThreadIdNotFilled) << c.name;
        EXPECT_EQ(memory.lockOwners[1].handle, nullptr) << c.name;
        EXPECT_EQ(memory.lockOwners[0].threadId, platform::CurrentThreadId()) << c.name << ": the caller is not joined";
        const bool logged = Log().find("thread " + std::to_string(helperId) + " did not end within 150 ms") !=
                            std::string::npos;
        EXPECT_EQ(logged, !c.endsInTime) << c.name << ": " << Log();

        // Ends the lingering helper; the one that has already ended does not read it. The wait
        // that follows works on the test's own handle, which is separate from the one the owner
        // record gave up, and it must succeed before helper goes out of scope.
        helper.release = true;
        EXPECT_TRUE(platform::WaitThread(thread, kJoinMs)) << c.name << ": the thread was never killed";
        platform::Release(thread);
    }
}

// The lock is held elsewhere for good: the owners cannot even be read, and
// Shutdown still returns after its bound.
uint32_t HoldLockUntilReleased(void* argument)
{
    auto* helper = static_cast<HELPER*>(argument);
    MEMORY_LOCK lock(helper->memory);
    // Unlike in the two helpers above, this is set while the guard is still in scope: when the
    // test sees it, the lock is held and stays held until release.
    helper->locked = true;
    const int64_t until = NowMs() + kJoinMs;
    while (!helper->release && NowMs() < until)
        platform::SleepMs(2);
    return 1;
}

TEST_F(MemoryObject, ShutdownWhileAnotherThreadHoldsTheLockIsBounded)
{
    auto* memory = new MEMORY;
    memory->shutdownWaitMs = 100;
    HELPER helper;
    helper.memory = memory;
    platform::THREAD* thread = platform::CreateThread(HoldLockUntilReleased, &helper);
    ASSERT_NE(thread, nullptr);
    const int64_t until = NowMs() + kJoinMs;
    while (!helper.locked && NowMs() < until)
        platform::SleepMs(1);
    ASSERT_TRUE(helper.locked);
    const int64_t start = NowMs();
    // Only the joins: clearing would race with the thread that holds the lock.
    memory->JoinLockOwners();
    // Far above the 100 ms bound, so a slow machine passes, yet well short of an endless wait.
    EXPECT_LT(NowMs() - start, 1500);
    EXPECT_NE(Log().find("the lock stayed held for 100 ms"), std::string::npos) << Log();
    // Release and wait come before the delete: the helper's guard leaves the memory's lock on its
    // way out, so the memory must still exist then.
    helper.release = true;
    EXPECT_TRUE(platform::WaitThread(thread, kJoinMs));
    platform::Release(thread);
    delete memory;
}

//-------------------------------------------------------------------------
// Registry temporary
//-------------------------------------------------------------------------

TEST_F(MemoryObject, RegistryTemporaryIsNeitherListedNorShutDown)
{
    InstallServices();
    // Compared against a starting count, since other memories may already be listed.
    const int32_t listed = GetMemoriesList()->count;
    auto* temporary = new MEMORY(vMEMORY::TEMPORARY_TAG{});
    EXPECT_EQ(GetMemoriesList()->count, listed);
    EXPECT_EQ(GetMemoriesList()->IndexOf(temporary), -1);
    EXPECT_FALSE(vMEMORY::IsLive(temporary));
    EXPECT_FALSE(temporary->IsValid());
    EXPECT_EQ(temporary->stampCounter, 0xFFFFFFFFu);
    EXPECT_STREQ(temporary->cs.name, "FakeCS");
    EXPECT_EQ(temporary->GetTableCount(), 0);
    EXPECT_EQ(temporary->pipeline.first, nullptr);
    EXPECT_EQ(temporary->ownerAccess, nullptr);
    EXPECT_EQ(temporary->lockOwners.count, 0) << "never locked";
    EXPECT_EQ(temporary->GetTypeId(), MEMORY::kTypeId);
    // Write permission and the installed save service make a shutdown visible: if the destructor
    // ran one, a "save" event would appear.
    temporary->options |= kMemoryOptionWritePermission;
    const int64_t start = NowMs();
    delete temporary;
    EXPECT_LT(NowMs() - start, 100) << "nothing waited for";
    EXPECT_TRUE(probe.events.empty()) << "neither loaded nor saved";
    EXPECT_EQ(GetMemoriesList()->count, listed);
}

TEST_F(MemoryObject, LiveMemoriesAreListedUntilDestroyed)
{
    auto* a = new MEMORY("Brevanta", Options(0x6c | 0x01));
    auto* b = new MEMORY("Pemrod", Options(0x6c | 0x01));
    EXPECT_GE(GetMemoriesList()->IndexOf(a), 0);
    EXPECT_GE(GetMemoriesList()->IndexOf(b), 0);
    // The earlier memory goes first, to show that its removal leaves the later one listed. From
    // here on the pointer serves only as a value to search for and is not dereferenced.
    delete a;
    EXPECT_EQ(GetMemoriesList()->IndexOf(a), -1);
    EXPECT_GE(GetMemoriesList()->IndexOf(b), 0);
    delete b;
    EXPECT_EQ(GetMemoriesList()->IndexOf(b), -1);
}

} // namespace
