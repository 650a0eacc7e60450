// The memory lock and the update thread: the scoped guard every subsystem
// takes around its work on a memory (re-entrant, recording each thread that
// ever took it), the "%s - Memory Update" thread that runs the update step at
// a fixed period under that lock, and the two time-budget queries the update
// step uses.
//
// Lock order: the memory lock is always the outer lock.
#pragma once

#include "core/thread_record.h"
#include "core/time_budget.h"
#include "memory/model/memory.h"

#include <cstdint>

// What a take of the memory's lock tells of the holder's work, for the
// memory's change serial (which lets the update step's passes rest on an
// unchanged memory).
enum MEMORY_TAKE : int32_t {
    // The holder may change anything until it lets go: a thread's first take
    // moves the serial, and so does a take nested in a reading one.
    MT_WRITE,
    // The holder only reads (an idle window's frame): the serial stays,
    // unless the memory's shape words (MemoryShapeWords) moved by the time
    // it lets go. A writing take nested in it moves the serial.
    MT_READ,
    // The update thread's cycle, whose work notes its own changes.
    MT_UPDATE_CYCLE,
};

// Scoped guard on a memory's lock. With the memory's no-lock flag set it
// neither locks nor records (the memory debugger's inspection copies).
class MEMORY_LOCK {
public:
    explicit MEMORY_LOCK(MEMORY* memory);
    // Sleeps until the lock is released, in steps of at most 100 ms, giving
    // up once the memory's stop flag is set (seen at a step's end): the update
    // thread must end on request while another holds the lock. See Held().
    MEMORY_LOCK(MEMORY* memory, uint32_t stopFlag);
    // The same, giving up also after timeoutMs (0: one try): a UI frame that
    // cannot have the memory skips it rather than freeze its window.
    MEMORY_LOCK(MEMORY* memory, uint32_t stopFlag, uint32_t timeoutMs, MEMORY_TAKE take = MT_WRITE);
    ~MEMORY_LOCK();
    MEMORY_LOCK(const MEMORY_LOCK&) = delete;
    MEMORY_LOCK& operator=(const MEMORY_LOCK&) = delete;

    bool Held() const { return memory_ != nullptr; }

private:
    // Records the take and tells the change serial what it may do.
    void Taken(MEMORY* memory, bool first, MEMORY_TAKE take);

    MEMORY* memory_; // null: nothing to leave (no-lock flag, or given up)
    // Set on the outermost reading take: its shape words when taken, looked
    // at again when it lets go.
    bool reading_ = false;
    uint64_t shapeWords_ = 0;
};

// A digest of the words of a memory that move when it gains, loses or
// reactivates something (its stamp counter, reactivation counter, highest
// level and the size of every table). Read under the memory's lock.
uint64_t MemoryShapeWords(const MEMORY* memory);

// Entry of the "%s - Memory Update" thread; argument: the memory. Returns 1
// when it ends (at the first cycle that sees the stop flag).
uint32_t MemoryUpdateThread(uintptr_t argument);

// One cycle of the update thread: takes the lock (waiting at most waitMs,
// giving up on the stop flag), then runs the hook, the module registry's
// updates or the memory's own update step. 1 when it ran, 0 when the lock
// was not had, -1 when the memory is stopping.
int RunMemoryUpdateCycle(MEMORY* memory, uint32_t waitMs);

// Calls the update operation of every object of a module registry, in the
// order the entries were made (null entries skipped). Nothing for a null
// registry or the temporaries' marker. With a memory, an object whose update
// may change it unnoted is noted as a change of it.
void CallModulesUpdate(OWNER_REGISTRY* registry, MEMORY* noteIn = nullptr);

// Starts the update thread named "<memoryName> - Memory Update". On success
// returns 1 and fills record (its handle is one reference the caller
// releases, or hands to StopMemoryUpdateThread); 0 when it could not start.
int StartMemoryUpdateThread(MEMORY* memory, const char* memoryName, THREAD_RECORD_t* record);

// Ends the update thread's current pause (a resume, a stop, a new hook): the
// thread then looks at the memory's flags again. Any thread; nothing for null.
void WakeMemoryUpdateThread(MEMORY* memory);

// Sets the stop flag and waits at most timeoutMs for the thread to end;
// releases the record's handle either way. 1 when it ended in time.
int StopMemoryUpdateThread(MEMORY* memory, THREAD_RECORD_t* record, uint32_t timeoutMs);

// The time-budget queries of the update step (kept beside it: the budget
// record itself is core's). Each stores the remaining microseconds.
// True when the budget is spent (remaining 0 or less).
bool TimeBudgetIsExpired(TIME_BUDGET* budget);
// (budget - remaining) / budget: the used share; 1 for an empty budget
// (which would otherwise divide by zero).
double TimeBudgetGetUsedRatio(TIME_BUDGET* budget);

// Starts a budget of budgetUs microseconds now.
void TimeBudgetStart(TIME_BUDGET* budget, int64_t budgetUs);
