// The memory's update step: one cycle of background work, run every 100 ms by
// the thread "%s - Memory Update" under the memory lock. Within a 50 ms budget
// it runs the enabled timed concept passes (each resuming at its cursor), then
// the processing pipeline with the time left, and appends one row to the
// memory's activity history. Registered as the engine's update service; the
// members it defines (MEMORY::GetTimeLeft, MEMORY::RunConceptPass,
// MEMORY::InitUpdateBudgets, MEMORY::AddOwnerRelation, PIPELINE::Run) are
// declared with their classes.
//
// Time is read through one replaceable counter (same units as the
// performance counter), so tests drive the budget with a clock they control.
#pragma once

#include "core/trace.h"
#include "memory/model/update_deadline.h"

#include <cstdint>

struct MEMORY;

// Pass flags of the update budgets.
constexpr uint32_t kUpdatePassMerge = 0x1;       // pass 2: near-identical merge (off by default)
constexpr uint32_t kUpdatePassEnergies = 0x2;    // pass 3: energies recomputed
constexpr uint32_t kUpdatePassDuplicates = 0x4;  // pass 1: duplicate relations folded
// Each concept pass runs for at most this long per cycle (and never past the
// cycle's deadline), leaving the rest of the budget to the pipeline.
constexpr int32_t kConceptPassBudgetMs = 1;

// One update cycle (the engine's `update` service; MEMORY::Update calls it).
void MemoryUpdateStep(MEMORY* memory);


// A timed trace scope that carries a result word for its end callback; it
// ends itself (printing the line) while the word is still alive.
class RESULT_TRACE_SCOPE : public TimedTraceScope {
public:
    RESULT_TRACE_SCOPE(const char* scopeName, bool isVerbose, END_CALLBACK callback)
        : TimedTraceScope(scopeName, isVerbose, callback)
    {
    }
    ~RESULT_TRACE_SCOPE() { End(); }

    intptr_t result = 0;
};

// End callbacks of timed trace scopes made as RESULT_TRACE_SCOPE: "[SUCCESS]"
// when the result word is non-zero, else "[FAIL]"; and ": %d fixed" with the
// result word (a repair pass's count). Give them to RESULT_TRACE_SCOPE only:
// they read the word behind the scope.
void TraceSuccessOrFail(TimedTraceScope* scope);
void TraceFixedCount(TimedTraceScope* scope);
