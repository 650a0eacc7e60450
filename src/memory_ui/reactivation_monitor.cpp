// REACTIVATION_MONITOR: construction, the memory's flush hooks and the
// concept rows.
//
// The hooks run on the thread that flushes the memory's deferred relation
// changes, with the memory's change lock held for the whole flush: the begin
// hook takes the live recorder's spin lock and the end hook releases it, so
// that a whole flush is recorded at once. The monitor that a flush locked is
// remembered per thread, so that the per-change hook neither looks the
// monitor up again nor takes the lock twice; a change applied outside a flush
// takes the lock around its own event. The monitor's hooks are installed and
// put back under the change lock, so that no flush runs across them.
//
// Index of this file:
// [SECTION] Construction
// [SECTION] Hooks
// [SECTION] Concept rows
#include "memory_ui/reactivation_monitor.h"

#include "core/named_cs.h"
#include "core/spin_lock.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/memory_gui.h"
#include "platform/clock.h"

#include <cfloat>

//-------------------------------------------------------------------------
// [SECTION] Construction
//-------------------------------------------------------------------------

namespace {

// The x unit of the wave mode: one reactivation.
const TIMELINE_UNIT_t kReactivationUnit = {1.0, "c", 0};

} // namespace

REACTIVATION_MONITOR::REACTIVATION_MONITOR(MEMORY* observed) : memory(observed)
{
    conceptAxis.Reset(1.0);
    conceptAxis.minimumScale = -1.0;
    conceptAxis.maximumScale = DBL_MAX;
    style.drawScaleY = 0;
    style.legendAtLeft = 1;
    TIMELINE_AXIS& x = style.timeAxis;
    if (x.unitCount < kTimelineAxisMaxUnits)
        x.units[x.unitCount++] = kReactivationUnit;
    // The three sizes the window leaves to its users: the least height of a
    // stretched track, of any track, and the free margin right of the timeline.
    style.minStretchedHeight = 10.0f;
    style.minHeight = 5.0f;
    style.rightMargin = 50;
    AddTrack("Concepts", &conceptAxis, 0);
    AddTrack(selectedLabel, &conceptAxis, 0);
    SelectConcept(nullptr);
    if (!memory || (memory->internalFlags & kMemoryNoLock))
        return;
    CS_GUARD guard(memory->changeLock);
    replacedBegin = memory->io.changeBeginHook;
    replacedEnd = memory->io.changeEndHook;
    replacedChange = memory->reactivationCallback;
    memory->io.changeBeginHook = OnFlushBegin;
    memory->io.changeEndHook = OnFlushEnd;
    memory->reactivationCallback = OnRelationChange;
    hooksInstalled = true;
}

REACTIVATION_MONITOR::~REACTIVATION_MONITOR()
{
    if (!hooksInstalled)
        return;
    CS_GUARD guard(memory->changeLock);
    memory->io.changeBeginHook = replacedBegin;
    memory->io.changeEndHook = replacedEnd;
    memory->reactivationCallback = replacedChange;
}

//-------------------------------------------------------------------------
// [SECTION] Hooks
//-------------------------------------------------------------------------

namespace {

// The monitor whose live recorder this thread's flush holds, and how many
// flushes deep it is.
struct FLUSH_HOLD {
    REACTIVATION_MONITOR* monitor = nullptr;
    int32_t depth = 0;
    double time = 0.0; // when the flush began
};
thread_local FLUSH_HOLD t_flushHold;

double CounterSeconds()
{
    return static_cast<double>(platform::PerformanceCounter()) / static_cast<double>(platform::PerformanceFrequency());
}

} // namespace

REACTIVATION_MONITOR* REACTIVATION_MONITOR::Of(MEMORY* memory)
{
    MEMORYGUI* viewer = memory ? FindMemoryGui(memory) : nullptr;
    return viewer ? viewer->reactivationMonitor : nullptr;
}

void REACTIVATION_MONITOR::OnFlushBegin(MEMORY* memory, int32_t flag)
{
    (void)flag;
    REACTIVATION_MONITOR* monitor = Of(memory);
    if (!monitor)
        return;
    FLUSH_HOLD& hold = t_flushHold;
    if (hold.monitor == monitor) {
        ++hold.depth;
        return;
    }
    // A flush of another memory inside this one's: its changes lock for
    // themselves.
    if (hold.monitor)
        return;
    SpinLockAcquire(&monitor->live.lock);
    hold.monitor = monitor;
    hold.depth = 1;
    hold.time = CounterSeconds();
}

void REACTIVATION_MONITOR::OnFlushEnd(MEMORY* memory)
{
    REACTIVATION_MONITOR* monitor = Of(memory);
    FLUSH_HOLD& hold = t_flushHold;
    if (!monitor || hold.monitor != monitor)
        return;
    if (--hold.depth > 0)
        return;
    hold.monitor = nullptr;
    SpinLockRelease(&monitor->live.lock);
}

void REACTIVATION_MONITOR::OnRelationChange(COMPLETE_RELATION* end, const RELATION_CHANGE_t* change)
{
    RELATION* relation = end && change ? end->relation.Get() : nullptr;
    if (!relation)
        return;
    // Inside a flush the relation's owner is the flushed memory: no look-up.
    FLUSH_HOLD& hold = t_flushHold;
    const bool held = hold.monitor && relation->owner == static_cast<vMEMORY*>(hold.monitor->memory);
    MEMORY* memory = held ? hold.monitor->memory : INTERFACEABLE::GetMemory(relation);
    if (!memory)
        return;
    REACTIVATION_MONITOR* monitor = held ? hold.monitor : Of(memory);
    if (!monitor)
        return;
    // The changes of one flush are applied together, within microseconds:
    // they share the time the flush began, which keeps the clock out of the
    // per-change path.
    const double t = held ? hold.time : CounterSeconds();
    CONCEPT* node = CONCEPT::Cast(relation->data.End(end->EndIndex()));
    if (held) {
        monitor->RegisterConcept(node);
        monitor->live.Record(end, t, *change, node);
        return;
    }
    SPIN_GUARD guard(&monitor->live.lock);
    monitor->RegisterConcept(node);
    monitor->live.Record(end, t, *change, node);
}

//-------------------------------------------------------------------------
// [SECTION] Concept rows
//-------------------------------------------------------------------------

void REACTIVATION_MONITOR::RegisterConcept(CONCEPT* node)
{
    if (!node)
        return;
    // Pool cells lie a fixed stride apart: the address is mixed before its
    // top bits pick the slot.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
    CONCEPT*& known = knownConcepts[mixed >> 56];
    if (known == node)
        return;
    int found = 0;
    uintptr_t* row = conceptRows.Insert(reinterpret_cast<uintptr_t>(node), &found);
    if (row && !found)
        *row = conceptRows.count - 1;
    if (row)
        known = node;
}

int32_t REACTIVATION_MONITOR::ConceptRow(CONCEPT* node)
{
    if (!node)
        return -1;
    OPEN_HASH::ENTRY* slot = conceptRows.Find(reinterpret_cast<uintptr_t>(node));
    return slot && slot->key == reinterpret_cast<uintptr_t>(node) ? static_cast<int32_t>(slot->value) : -1;
}

double REACTIVATION_MONITOR::XLength()
{
    SPIN_GUARD liveGuard(&live.lock);
    SPIN_GUARD loadedGuard(&loaded.lock);
    const double a = REACTIVATION_RECORDER::Span(live, xMode);
    const double b = REACTIVATION_RECORDER::Span(loaded, xMode);
    return a > b ? a : b;
}
