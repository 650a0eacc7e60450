// The junk filler (see junk_filler.h).
//
// Where the filler lives in the memory: every pass makes one instance of
// the owner's class (named after the class with its "(%x)" suffix), one
// relation <owner, linkAction, instance> of truth 1 and that relation's
// concept. The owner and its class are taken once, at the thread's start.
//
// The passes keep to a schedule of one per period from the start, so a
// pass delayed by the lock does not shift the ones after it; a pass more
// than a period late drops the missed ones rather than run them in a burst.
#include "demos/junk_filler.h"

#include "core/log.h"
#include "core/thread_record.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// How long the starter waits for its thread to tell its id.
constexpr uint32_t kThreadIdWaitMs = 200;

uint32_t LoadInternalFlags(const MEMORY* memory)
{
    return __atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE);
}

// Counts the thread among those that took the memory's lock before it ever
// runs, so that a shut-down that comes before its first pass still waits
// for it. Called under the lock.
void RecordFillerAsLockOwner(MEMORY* memory, platform::THREAD* thread)
{
    for (uint32_t waited = 0; platform::ThreadId(thread) == 0 && waited < kThreadIdWaitMs; ++waited)
        platform::SleepMs(1);
    THREAD_RECORD_t* entry = memory->lockOwners.Push();
    *entry = THREAD_RECORD_t{platform::ThreadId(thread), thread, nullptr, 0, nullptr, nullptr};
    platform::Retain(thread);
}

} // namespace

int32_t StartFillMemoryWithJunk(MEMORY* memory)
{
    if (!memory)
        return 0;
    if (LoadInternalFlags(memory) & kMemoryNoLock) {
        LogPrintf("FillMemoryWithJunkData_Proc: M\xE9moire en lecture seule\n");
        return 0;
    }
    MEMORY_LOCK lock(memory);
    platform::THREAD* thread = platform::CreateThread(FillMemoryWithJunkData_Proc, memory);
    if (!thread) {
        LogPrintf("FillMemoryWithJunkData_Proc: the thread could not be started\n");
        return 0;
    }
    RecordFillerAsLockOwner(memory, thread);
    platform::Release(thread);
    return 1;
}

uint32_t FillMemoryWithJunkData_Proc(void* argument)
{
    auto* memory = static_cast<MEMORY*>(argument);
    platform::SetCurrentThreadName("Junk Filler");
    CONCEPT* owner = nullptr;
    CONCEPT* ownerClass = nullptr;
    {
        MEMORY_LOCK lock(memory, kMemoryStopping);
        if (!lock.Held())
            return 0;
        memory->SetBlockReason(2, "FillMemoryWithJunkData_Proc");
        owner = memory->GetOwnerConcept();
        ownerClass = owner ? CONCEPT::GetMainParent(owner).parent : nullptr;
    }
    if (!owner) {
        LogPrintf("FillMemoryWithJunkData_Proc: the memory has no owner concept\n");
        return 0;
    }
    const int64_t frequency = platform::PerformanceFrequency();
    const int64_t period = frequency / 1000 * kJunkFillerPeriodMs;
    int64_t next = platform::PerformanceCounter() + period;
    for (;;) {
        if (LoadInternalFlags(memory) & kMemoryStopping)
            return 0;
        int64_t now = platform::PerformanceCounter();
        if (now < next) {
            platform::SleepMs(static_cast<uint32_t>((next - now) * 1000 / frequency) + 1);
            continue;
        }
        next = now - next > period ? now + period : next + period;
        MEMORY_LOCK lock(memory, kMemoryStopping);
        if (!lock.Held())
            return 0;
        CONCEPT* junk = memory->CreateConcept(ownerClass, nullptr, 0, 1.0f);
        if (!junk)
            continue;
        RELATION* relation =
            CONCEPT::CreateRelation(owner, memory->GetAccessConcept(AX_linkAction), junk, nullptr, 1.0f, 0);
        if (relation)
            GetOrCreateRelationConcept(relation, nullptr);
    }
}
