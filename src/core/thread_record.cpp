// Thread records and named threads on the platform layer.
//
// Index of this file:
// [SECTION] Per-thread record
// [SECTION] Start handshake
// [SECTION] Names

#include "core/thread_record.h"

#include <atomic>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Per-thread record
//-------------------------------------------------------------------------

namespace {

// The pointer alone is trivially destructible, so it can still be read after
// the owner below has run at thread exit.
thread_local THREAD_RECORD_t* t_record = nullptr;

// Frees the calling thread's record when the thread ends (the record would
// otherwise leak once per thread), with the handle reference it holds.
struct THREAD_RECORD_OWNER {
    ~THREAD_RECORD_OWNER()
    {
        if (!t_record)
            return;
        if (t_record->handle)
            platform::Release(t_record->handle);
        delete t_record;
        t_record = nullptr;
    }
};

thread_local THREAD_RECORD_OWNER t_recordOwner;

} // namespace

THREAD_RECORD_t* GetThreadRecord()
{
    if (!t_record) {
        t_record = new THREAD_RECORD_t{kThreadIdNotFilled, nullptr, nullptr, 0, nullptr, nullptr};
        (void)&t_recordOwner; // first use registers the owner's exit-time destructor
    }
    return t_record;
}

void GetThreadRecordCopy(THREAD_RECORD_t* out)
{
    THREAD_RECORD_t* record = GetThreadRecord();
    if (record->threadId == kThreadIdNotFilled) {
        record->threadId = platform::CurrentThreadId();
        record->handle = platform::CurrentThread(); // the record's own reference
    }
    if (out)
        *out = *record;
}

//-------------------------------------------------------------------------
// [SECTION] Start handshake
//-------------------------------------------------------------------------

namespace {

enum : int32_t { kStartPending = 0, kStartCheckedIn = 1, kStartAbandoned = 2 };

// Shared by the starter and the new thread, freed by whichever lets go last.
// The caller's record is copied in before the thread exists, so the thread
// never reads or writes memory that the caller may have given up; the state
// word decides, once, whether the thread checked in or the starter gave up.
struct START_BLOCK {
    THREAD_RECORD_t start;
    std::atomic<int32_t> references{2};
    std::atomic<int32_t> state{kStartPending};
    std::atomic<uint32_t> threadId{kThreadIdNotFilled};
    platform::EVENT checkedIn{true};
};

void ReleaseStartBlock(START_BLOCK* block)
{
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete block;
}

// The new thread's entry: fills its own record with the start data and its
// real id and handle, names itself, checks in, then runs the thread function.
uint32_t ThreadStartTrampoline(void* raw)
{
    START_BLOCK* block = static_cast<START_BLOCK*>(raw);
    const THREAD_RECORD_t start = block->start;

    THREAD_RECORD_t* own = GetThreadRecord();
    own->threadId = platform::CurrentThreadId();
    if (!own->handle)
        own->handle = platform::CurrentThread();
    own->name = start.name;
    own->argument = start.argument;
    own->startEvent = nullptr; // the starter's event may be gone once it returns
    own->function = start.function;
    SetThreadName(own->threadId, own->name);

    block->threadId.store(own->threadId, std::memory_order_relaxed);
    int32_t expected = kStartPending;
    bool run = block->state.compare_exchange_strong(expected, kStartCheckedIn, std::memory_order_acq_rel);
    if (run)
        block->checkedIn.Set();
    ReleaseStartBlock(block);
    // A starter that gave up has told its caller that nothing runs.
    return run ? start.function(start.argument) : 0;
}

} // namespace

int StartNamedThreadWithin(THREAD_RECORD_t* record, uint32_t timeoutMs)
{
    if (!record || !record->function)
        return 0;
    START_BLOCK* block = new (std::nothrow) START_BLOCK;
    if (!block)
        return 0;
    block->start = *record;

    platform::THREAD* thread = platform::CreateThread(ThreadStartTrampoline, block);
    if (!thread) {
        delete block;
        return 0;
    }

    int32_t expected = kStartPending;
    bool started = block->checkedIn.Wait(timeoutMs) ||
                   !block->state.compare_exchange_strong(expected, kStartAbandoned, std::memory_order_acq_rel);
    if (started) {
        record->threadId = block->threadId.load(std::memory_order_relaxed);
        record->handle = thread;
        // No-op on Linux unless the starter is the thread itself; the thread
        // has already named itself.
        SetThreadName(record->threadId, record->name);
        if (record->startEvent)
            record->startEvent->Set();
    } else {
        platform::Release(thread); // the thread ends on its own without running function
    }
    ReleaseStartBlock(block);
    return started ? 1 : 0;
}

int StartNamedThread(THREAD_RECORD_t* record)
{
    return StartNamedThreadWithin(record, kStartHandshakeTimeoutMs);
}

//-------------------------------------------------------------------------
// [SECTION] Names
//-------------------------------------------------------------------------

void SetThreadName(uint32_t threadId, const char* name)
{
    if (!name)
        return;
    if (threadId != kThreadIdNotFilled && threadId != platform::CurrentThreadId())
        return;
    platform::SetCurrentThreadName(name);
}
