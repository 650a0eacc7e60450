// The memory lock's guard and owner records, the update thread's cycle and
// the time-budget queries.
#include "memory/model/memory_lock.h"

#include "platform/clock.h"
#include "platform/thread.h"

#include <algorithm>
#include <cstdio>

namespace {

// Longest sleep of a wait for the lock. The sleep ends as soon as the holder
// releases the lock; a stop flag set meanwhile cannot end it, so the flag is
// seen within this step (and a waiting thread wakes ten times a second).
constexpr uint32_t kLockStepMs = 100;
// Bound of a paused memory's sleep: a resume or a stop wakes the update
// thread at once, so this only bounds how late a flag set by hand is seen.
constexpr uint32_t kPausedWaitMs = 1000;

uint32_t LoadFlags(const MEMORY* memory)
{
    return __atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE);
}

// Called with the lock held: the owner list is only touched under it.
void RecordLockOwner(MEMORY* memory)
{
    THREAD_RECORD_t copy{};
    GetThreadRecordCopy(&copy);
    for (const THREAD_RECORD_t& owner : memory->lockOwners) {
        if (owner.threadId == copy.threadId)
            return;
    }
    THREAD_RECORD_t* entry = memory->lockOwners.Push();
    *entry = THREAD_RECORD_t{kThreadIdNotFilled, nullptr, nullptr, 0, nullptr, nullptr};
    // The copy's handle belongs to the thread's own record, which dies with
    // the thread; the owner entry outlives it, so it takes its own reference.
    if (copy.handle)
        platform::Retain(copy.handle);
    *entry = copy;
}

// Takes the lock unless the stop flag is set first or, when bounded, boundMs
// pass (0: one try). True when taken.
bool EnterUnlessStopped(MEMORY* memory, uint32_t stopFlag, bool bounded, uint32_t boundMs)
{
    const int64_t start = platform::PerformanceCounter();
    const int64_t frequency = platform::PerformanceFrequency();
    for (bool first = true;; first = false) {
        if (LoadFlags(memory) & stopFlag)
            return false;
        uint32_t step = kLockStepMs;
        if (bounded) {
            const int64_t leftMs = static_cast<int64_t>(boundMs) -
                                   (platform::PerformanceCounter() - start) * 1000 / frequency;
            if (leftMs <= 0 && !first)
                return false;
            step = leftMs <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(leftMs, kLockStepMs));
        }
        if (memory->cs.TryEnterFor(step))
            return true;
    }
}

} // namespace

MEMORY_LOCK::MEMORY_LOCK(MEMORY* memory) : memory_(nullptr)
{
    if (!memory || (LoadFlags(memory) & kMemoryNoLock))
        return;
    const bool first = !memory->cs.HeldByCurrentThread();
    memory->cs.Enter();
    Taken(memory, first, MT_WRITE);
}

MEMORY_LOCK::MEMORY_LOCK(MEMORY* memory, uint32_t stopFlag) : memory_(nullptr)
{
    if (!memory || (LoadFlags(memory) & kMemoryNoLock))
        return;
    const bool first = !memory->cs.HeldByCurrentThread();
    if (EnterUnlessStopped(memory, stopFlag, false, 0))
        Taken(memory, first, MT_WRITE);
}

MEMORY_LOCK::MEMORY_LOCK(MEMORY* memory, uint32_t stopFlag, uint32_t timeoutMs, MEMORY_TAKE take)
    : memory_(nullptr)
{
    if (!memory || (LoadFlags(memory) & kMemoryNoLock))
        return;
    const bool first = !memory->cs.HeldByCurrentThread();
    if (EnterUnlessStopped(memory, stopFlag, true, timeoutMs))
        Taken(memory, first, take);
}

void MEMORY_LOCK::Taken(MEMORY* memory, bool first, MEMORY_TAKE take)
{
    memory_ = memory;
    RecordLockOwner(memory);
    if (take == MT_READ) {
        // Only the outermost take reads for the whole hold; one nested in a
        // writing take or in the update cycle is part of theirs.
        if (first) {
            reading_ = true;
            memory->readingHold = true;
            shapeWords_ = MemoryShapeWords(memory);
        }
        return;
    }
    // A writer may change anything until it lets go: the memory counts as
    // changed, also when it writes inside a reader's hold. The update
    // thread's cycle tells apart what it does.
    if (take == MT_WRITE && (first || memory->readingHold))
        memory->NoteChange();
}

MEMORY_LOCK::~MEMORY_LOCK()
{
    if (!memory_)
        return;
    if (reading_) {
        memory_->readingHold = false;
        // A reader that made or dropped elements after all (a panel's own
        // step run without a take of its own) still wakes the passes.
        if (MemoryShapeWords(memory_) != shapeWords_)
            memory_->NoteChange();
    }
    memory_->cs.Leave();
}

uint64_t MemoryShapeWords(const MEMORY* memory)
{
    uint64_t words = (static_cast<uint64_t>(memory->stampCounter) << 32) ^
                     (static_cast<uint64_t>(static_cast<uint32_t>(memory->reactivationCounter)) << 16) ^
                     static_cast<uint32_t>(memory->highestLevel);
    for (const TYPE_TABLE* table : memory->tables)
        if (table)
            words = words * 1000003u + static_cast<uint32_t>(table->elements.count);
    return words;
}

void TimeBudgetStart(TIME_BUDGET* budget, int64_t budgetUs)
{
    budget->start = platform::PerformanceCounter();
    budget->budget = budgetUs;
    budget->remaining = budgetUs;
}

bool TimeBudgetIsExpired(TIME_BUDGET* budget)
{
    budget->GetRemainingMs();
    return budget->remaining <= 0;
}

double TimeBudgetGetUsedRatio(TIME_BUDGET* budget)
{
    budget->GetRemainingMs();
    if (budget->budget <= 0)
        return 1.0;
    return static_cast<double>(budget->budget - budget->remaining) / static_cast<double>(budget->budget);
}

uint32_t MemoryUpdateThread(uintptr_t argument)
{
    MEMORY* memory = reinterpret_cast<MEMORY*>(argument);
    for (;;) {
        TIME_BUDGET cycle;
        TimeBudgetStart(&cycle, static_cast<int64_t>(memory->updateBudgets.periodMs) * 1000);
        // A wake-up asked before this point is for a change the flags below
        // already show: it must not cut the next pause short.
        memory->updateWake.Reset();
        if (LoadFlags(memory) & kMemoryStopping)
            return 1;
        // A paused memory's own update step does nothing: its thread then
        // sleeps without asking for the lock, which a window may hold for its
        // whole life (asking would poll it every few milliseconds), until the
        // memory is resumed or stopped (both wake it) or the long bound
        // passes (a flag changed by hand). A hook or a module registry is
        // updated as before.
        const bool pausedPlainUpdate =
            !memory->updateHook && !memory->ownerRegistry && !(LoadFlags(memory) & kMemoryRunning);
        if (pausedPlainUpdate) {
            memory->updateWake.Wait(kPausedWaitMs);
            continue;
        }
        {
            // The wait for the lock lasts a period at most, so that a pause
            // made meanwhile is seen.
            const int ran = RunMemoryUpdateCycle(memory, memory->updateBudgets.periodMs);
            if (ran < 0)
                return 1;
            if (ran == 0)
                continue;
        }
        cycle.GetRemainingMs();
        // Whole milliseconds left, truncated; compared unsigned with the
        // minimum pause, so an overrun (negative) wins and then, read signed,
        // means no sleep: the next cycle starts at once.
        const uint32_t leftMs = static_cast<uint32_t>(static_cast<int32_t>(cycle.remaining / 1000));
        const uint32_t minPause = memory->updateBudgets.minPauseMs;
        const uint32_t pause = leftMs > minPause ? leftMs : minPause;
        // The pause ends early when the memory is stopped, paused or resumed.
        if (static_cast<int32_t>(pause) > 0)
            memory->updateWake.Wait(pause);
    }
}

int RunMemoryUpdateCycle(MEMORY* memory, uint32_t waitMs)
{
    const bool first = !memory->cs.HeldByCurrentThread();
    MEMORY_LOCK lock(memory, kMemoryStopping, waitMs, MT_UPDATE_CYCLE);
    if (!lock.Held() && (LoadFlags(memory) & kMemoryStopping))
        return -1;
    if (!lock.Held() && !(LoadFlags(memory) & kMemoryNoLock))
        return 0;
    // Under a take of this cycle's own, whatever runs notes its changes (or
    // is noted for them here), so that the update step's passes may rest.
    // A take the caller held already may hold changes of its own.
    if (!first || !lock.Held())
        memory->NoteChange();
    // A hook set by a caller stands in for the update step (what it does
    // before a step of its own is not known); a memory owned by a module
    // registry updates the registry's modules.
    memory->inUpdateCycle = first && lock.Held() && !memory->updateHook;
    if (memory->updateHook) {
        memory->updateHook(memory);
        memory->NoteChange();
    } else if (memory->ownerRegistry) {
        CallModulesUpdate(memory->ownerRegistry, memory);
    } else {
        memory->Update();
    }
    memory->inUpdateCycle = false;
    return 1;
}

void WakeMemoryUpdateThread(MEMORY* memory)
{
    if (memory)
        memory->updateWake.Set();
}

void CallModulesUpdate(OWNER_REGISTRY* registry, MEMORY* noteIn)
{
    if (!registry || registry == NotLiveRegistry())
        return;
    for (int32_t serial = 0; serial < registry->pool.nextSerial; ++serial) {
        ID_TREE_NODE* node = registry->pool.NodeAt(serial);
        if (!node || !node->value)
            continue;
        vMEMORY* module = reinterpret_cast<vMEMORY*>(node->value);
        module->UpdateStep();
        if (noteIn && !module->UpdateStepNotesChanges())
            noteIn->NoteChange();
    }
}

int StartMemoryUpdateThread(MEMORY* memory, const char* memoryName, THREAD_RECORD_t* record)
{
    if (!memory || !record)
        return 0;
    std::snprintf(memory->updateThreadName, sizeof memory->updateThreadName, "%s - Memory Update",
                  memoryName ? memoryName : "");
    *record = THREAD_RECORD_t{};
    record->threadId = kThreadIdNotFilled;
    record->name = memory->updateThreadName;
    record->argument = reinterpret_cast<uintptr_t>(memory);
    record->function = MemoryUpdateThread;
    return StartNamedThread(record);
}

int StopMemoryUpdateThread(MEMORY* memory, THREAD_RECORD_t* record, uint32_t timeoutMs)
{
    if (!memory || !record || !record->handle)
        return 0;
    __atomic_fetch_or(&memory->internalFlags, kMemoryStopping, __ATOMIC_ACQ_REL);
    WakeMemoryUpdateThread(memory);
    const bool ended = platform::WaitThread(record->handle, timeoutMs);
    platform::Release(record->handle);
    record->handle = nullptr;
    return ended ? 1 : 0;
}
