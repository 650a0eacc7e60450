// The memory's update step: timing (counter, deadline, time left), the timed
// concept passes over the CONCEPT table, the pipeline run, the cycle itself,
// the owner's desires, and the end callbacks of timed trace scopes.
//
// Index of this file:
// [SECTION] Counter and time left
// [SECTION] Timed concept passes
// [SECTION] Pipeline run
// [SECTION] The update cycle
// [SECTION] Owner relations
// [SECTION] Trace end callbacks
// [SECTION] Registration
#include "memory/engine/update_step.h"

#include "core/clock.h"
#include "core/frame_allocator.h"
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/memory_utilities.h"
#include "memory/model/relation_face.h"
#include "memory/model/similarity.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include <cstdio>
#include <ctime>

//-------------------------------------------------------------------------
// [SECTION] Counter and time left
//-------------------------------------------------------------------------

namespace {

// Milliseconds in performance-counter counts.
int64_t MsToCounts(int64_t ms)
{
    return ms * 1000 * TimerFrequency() / 1000000;
}

} // namespace

int32_t MEMORY::GetTimeLeft()
{
    if (updateDeadline == kNoUpdateDeadline)
        return INT32_MAX;
    const int64_t left = updateDeadline - UpdateCounterNow();
    if (left <= 0)
        return 0;
    const int64_t ms = CounterToUnits(left, 1000000) / 1000;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

void MEMORY::InitUpdateBudgets(MEMORY_UPDATE_BUDGETS_t* budgets, MEMORY* memory)
{
    (void)memory; // the defaults do not depend on the memory
    if (budgets)
        *budgets = MEMORY_UPDATE_BUDGETS_t{};
}

//-------------------------------------------------------------------------
// [SECTION] Timed concept passes
//-------------------------------------------------------------------------

float MEMORY::RunConceptPass(TYPE_TABLE* table, uint32_t cursor[2], int32_t (*step)(CONCEPT* node, int32_t timeLeftMs),
                             int32_t budgetMs, CONCEPT_PASS_REST_t* rest)
{
    if (!table || !cursor || !step || table->elements.count == 0 || budgetMs <= 0)
        return 0.0f;
    MEMORY_LOCK lock(this);
    if (rest) {
        const uint64_t serial = changeSerial.load(std::memory_order_acquire);
        if (rest->resting && rest->serial == serial && rest->tableCount == table->elements.count)
            return 0.0f; // another lap would find what the last one found
        if (rest->serial != serial || rest->tableCount != table->elements.count)
            *rest = CONCEPT_PASS_REST_t{serial, 0, table->elements.count, false};
        rest->resting = false;
    }
    const int64_t start = UpdateCounterNow();
    const int64_t budget = MsToCounts(budgetMs);
    // The walks its step runs stop at the pass's own deadline; the cycle's
    // comes back afterwards (the update step gives no pass more than the
    // cycle has left).
    const int64_t saved = updateDeadline;
    const int64_t deadline = start + budget;
    updateDeadline = deadline;
    // The cursor is 64-bit across the two words, so it never wraps in practice.
    uint64_t position = static_cast<uint64_t>(cursor[0]) | (static_cast<uint64_t>(cursor[1]) << 32);
    int64_t now = start;
    for (bool firstStep = true; deadline - now > 0; firstStep = false) {
        const int32_t n = table->elements.count;
        if (n <= 0)
            break;
        const int32_t i = static_cast<int32_t>(position % static_cast<uint64_t>(n));
        ++position;
        // A step may remove concepts: the table is read again at every turn.
        if (auto* node = static_cast<CONCEPT*>(table->elements[i])) {
            const int64_t leftMs = CounterToUnits(deadline - now, 1000);
            step(node, static_cast<int32_t>(leftMs));
        }
        now = UpdateCounterNow();
        if (!rest)
            continue;
        const uint64_t serial = changeSerial.load(std::memory_order_acquire);
        if (serial != rest->serial || table->elements.count != rest->tableCount) {
            // The step changed the memory: the lap starts again after it.
            *rest = CONCEPT_PASS_REST_t{serial, 0, table->elements.count, false};
        } else if (deadline - now <= 0 && !firstStep) {
            // The step may have stopped at the deadline: it is walked again
            // first in the next cycle, with the whole budget, and counts then.
            // One that had the whole budget already would stop at the same
            // place again: it counts now, or the lap would never get past it
            // (a walking pass moves on after it as well).
            --position;
        } else if (++rest->cleanSteps >= n) {
            rest->resting = true;
            break;
        }
    }
    cursor[0] = static_cast<uint32_t>(position);
    cursor[1] = static_cast<uint32_t>(position >> 32);
    updateDeadline = saved;
    return static_cast<float>(static_cast<double>(now - start) / static_cast<double>(budget));
}

namespace {

int32_t DuplicatesStep(CONCEPT* node, int32_t timeLeftMs)
{
    // Its folds and new overrides note their changes themselves.
    return RemoveDuplicatesPass(node, timeLeftMs);
}

int32_t EnergiesStep(CONCEPT* node, int32_t timeLeftMs)
{
    // The derived energy is cleared too, which the step's answer leaves out.
    const bool derived = node->derivedEnergy != 0.0f;
    const int32_t changed = RecomputeEnergiesPass(node, timeLeftMs);
    if (changed || derived)
        if (MEMORY* memory = INTERFACEABLE::GetMemory(node))
            memory->NoteChange();
    return changed;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Pipeline run
//-------------------------------------------------------------------------

int32_t PIPELINE::Run(int32_t budgetMs)
{
    const int64_t start = UpdateCounterNow();
    const int64_t budget = MsToCounts(budgetMs > 0 ? budgetMs : 0);
    if (!current)
        current = first;
    int32_t result = 0;
    // Queued work changes the memory: what the elements process, and what
    // they queue for the next run.
    bool busy = false;
    for (PIPELINE_ELEM* element = first; element && !busy; element = element->next)
        busy = element->workList.count > 0;
    while (current && ProcessRunFlag()) {
        const int64_t left = budget - (UpdateCounterNow() - start);
        const int32_t leftMs = left > 0 ? static_cast<int32_t>(CounterToUnits(left, 1000)) : 0;
        result = current->Step(leftMs);
        if (result != 0)
            break;
        current = current->next;
    }
    for (PIPELINE_ELEM* element = first; element && !busy; element = element->next)
        busy = element->workList.count > 0;
    if (busy && memory)
        memory->NoteChange();
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] The update cycle
//-------------------------------------------------------------------------

void MemoryUpdateStep(MEMORY* memory)
{
    if (!memory || !(__atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE) & kMemoryRunning))
        return;
    MEMORY_LOCK lock(memory);
    FRAME_SCOPE frame;
    ACTIVITY_ROW_t* row = memory->activity.AppendFrame();
    memory->AccumulateActiveTime();
    memory->clock = static_cast<int32_t>(std::time(nullptr));
    memory->updateDeadline = UpdateCounterNow() + MsToCounts(memory->updateBudgets.updateBudgetMs);

    // The passes may rest only in the update thread's own cycle, whose take
    // of the lock left the change serial as it was and whose work notes its
    // changes. A caller's own cycle may follow its changes under the same
    // take: every pass walks then.
    const bool mayRest = memory->conceptPassRest && memory->inUpdateCycle;
    CONCEPT_PASS_REST_t* const duplicatesRest = mayRest ? &memory->passRest[0] : nullptr;
    CONCEPT_PASS_REST_t* const energiesRest = mayRest ? &memory->passRest[2] : nullptr;

    if (memory->options & kMemoryOptionConceptPasses) {
        MEMORY_UPDATE_BUDGETS_t& budgets = memory->updateBudgets;
        TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
        // Each pass gets its share only while the cycle has time left.
        auto passBudget = [memory] {
            const int32_t left = memory->GetTimeLeft();
            return left < kConceptPassBudgetMs ? left : kConceptPassBudgetMs;
        };
        if (budgets.passFlags & kUpdatePassDuplicates)
            row->values[AC_REDUNDANCY_CHECK] =
                memory->RunConceptPass(concepts, budgets.resumePositions[0], DuplicatesStep, passBudget(), duplicatesRest);
        if (budgets.passFlags & kUpdatePassMerge) {
            // The merge pass always walks, and its merges are not told apart
            // from no change: the other passes walk again after it.
            row->values[AC_AUTO_MERGE] =
                memory->RunConceptPass(concepts, budgets.resumePositions[1], MergeNearIdenticalPass, passBudget());
            memory->NoteChange();
        }
        if (budgets.passFlags & kUpdatePassEnergies)
            row->values[AC_POWER_AUTO_CHECK] =
                memory->RunConceptPass(concepts, budgets.resumePositions[2], EnergiesStep, passBudget(), energiesRest);
    }

    // The pipeline's work and the owner's acted desires are changes the next
    // cycle's passes see (the pipeline notes them).
    memory->pipeline.Run(memory->GetTimeLeft());
    ClearDistanceCache(memory);
}

//-------------------------------------------------------------------------
// [SECTION] Owner relations
//-------------------------------------------------------------------------

RELATION* MEMORY::AddOwnerRelation(INTERFACEABLE* element, float truth)
{
    CONCEPT* owner = GetOwnerConcept();
    CONCEPT* want = GetWantAction();
    if (!element || !owner || !want)
        return nullptr;
    RELATION* defining = RELATION::GetInterface(element);
    if (!defining)
        defining = CONCEPT::GetDefiningRelation(CONCEPT::Cast(element));
    activity.AddEvent(AE_DESIRES, defining, truth);
    RELATION* relation = CONCEPT::CreateRelation(owner, want, element, nullptr, truth, 0);
    if (!relation)
        return nullptr;
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    return face ? CONCEPT::GetDefiningRelation(face) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Trace end callbacks
//-------------------------------------------------------------------------

void TraceSuccessOrFail(TimedTraceScope* scope)
{
    if (scope)
        platform::DebugOutput(static_cast<RESULT_TRACE_SCOPE*>(scope)->result ? "[SUCCESS]" : "[FAIL]");
}

void TraceFixedCount(TimedTraceScope* scope)
{
    if (!scope)
        return;
    char text[32];
    std::snprintf(text, sizeof text, ": %d fixed", static_cast<int>(static_cast<RESULT_TRACE_SCOPE*>(scope)->result));
    platform::DebugOutput(text);
}

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

struct UPDATE_SERVICE_REGISTRAR {
    UPDATE_SERVICE_REGISTRAR() { GetMemoryServices().update = MemoryUpdateStep; }
};
UPDATE_SERVICE_REGISTRAR g_updateServiceRegistrar;

} // namespace
