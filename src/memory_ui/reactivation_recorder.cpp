// REACTIVATION_RECORDER: the events of one run of reactivations, grouped in
// waves, with the relations and powers each event saw in two pools.
//
// Everything here runs with the recorder's spin lock held by the caller
// (Reset takes it itself), usually inside a flush of the memory's deferred
// changes: nothing allocates but the growth of the arrays, whose storage a
// reset keeps.
#include "memory_ui/reactivation_monitor.h"

#include "core/spin_lock.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"

namespace {

// Room for n more entries, growing by half at least.
template <typename T>
T* MakeRoom(DYN_ARRAY<T>& pool, int32_t n)
{
    if (pool.count + n > pool.capacity) {
        int32_t capacity = pool.capacity + pool.capacity / 2 + 16;
        if (capacity < pool.count + n)
            capacity = pool.count + n;
        pool.Reserve(capacity);
    }
    T* at = pool.data + pool.count;
    pool.count += n;
    return at;
}

// The wave of the number: the last wave, or an earlier one of that number,
// else a new wave at the end (its events' storage kept from before a reset).
REACTIVATION_WAVE* WaveFor(DYN_ARRAY<REACTIVATION_WAVE>& waves, int32_t number)
{
    if (waves.count > 0) {
        REACTIVATION_WAVE& last = waves[waves.count - 1];
        if (last.number == number)
            return &last;
        if (number < last.number)
            for (int32_t i = waves.count - 2; i >= 0; --i)
                if (waves[i].number == number)
                    return &waves[i];
    }
    REACTIVATION_WAVE* wave = waves.Push();
    wave->number = number;
    wave->events.count = 0;
    return wave;
}

} // namespace

COMPLETE_RELATION* REACTIVATION_EVENT_t::Relation(const REACTIVATION_RECORDER& recorder, int32_t i) const
{
    return i >= 0 && i < relationCount ? recorder.relationPool[firstRelation + i] : nullptr;
}

float REACTIVATION_EVENT_t::Power(const REACTIVATION_RECORDER& recorder, int32_t i) const
{
    return i >= 0 && i < relationCount ? recorder.powerPool[firstRelation + i] : 0.0f;
}

void REACTIVATION_RECORDER::Reset()
{
    SPIN_GUARD guard(&lock);
    ResetLocked();
}

void REACTIVATION_RECORDER::ResetLocked()
{
    firstTime = -1.0;
    lastTime = -1.0;
    waves.count = 0;
    relationPool.count = 0;
    powerPool.count = 0;
}

int32_t REACTIVATION_RECORDER::EventCount() const
{
    int32_t n = 0;
    for (const REACTIVATION_WAVE& wave : waves)
        n += wave.events.count;
    return n;
}

// A wave is kept per wave number: events of the number of an existing wave
// join it, whatever came between (a monitor started while the memory's wave
// count is already high must not make a wave of every event).
REACTIVATION_EVENT_t* REACTIVATION_RECORDER::Record(COMPLETE_RELATION* end, double time,
                                                    const RELATION_CHANGE_t& change, CONCEPT* holder)
{
    RELATION* relation = end ? end->relation.Get() : nullptr;
    if (!relation)
        return nullptr;
    if (firstTime < 0.0)
        firstTime = time;
    if (lastTime < 0.0 || time > lastTime)
        lastTime = time;
    REACTIVATION_WAVE* wave = WaveFor(waves, change.context1);
    REACTIVATION_EVENT_t* event = wave->events.Push();
    *event = REACTIVATION_EVENT_t{};
    event->end = end;
    event->time = time;
    event->wave = change.context1;
    event->index = change.context2;
    event->energy = change.energy;
    event->concept_ = holder ? holder : CONCEPT::Cast(relation->data.End(end->EndIndex()));
    event->powerBefore = change.power;
    event->powerAfter = relation->fPower;
    event->firstRelation = relationPool.count;
    if (CONCEPT* node = event->concept_) {
        // The array's last entry is its terminating null, not a relation.
        const int32_t n = node->relationEnds.count > 0 ? node->relationEnds.count - 1 : 0;
        COMPLETE_RELATION** ends = MakeRoom(relationPool, n);
        float* powers = MakeRoom(powerPool, n);
        for (int32_t i = 0; i < n; ++i) {
            COMPLETE_RELATION* other = node->relationEnds[i];
            ends[i] = other;
            powers[i] = other && other->relation ? other->relation->fPower : 0.0f;
        }
        event->relationCount = n;
    }
    return event;
}

double REACTIVATION_RECORDER::EventX(const REACTIVATION_RECORDER& recorder, const REACTIVATION_EVENT_t& event,
                                     int32_t xMode)
{
    if (xMode == kReactivationXByWave)
        return static_cast<double>(event.wave) * 2000.0 + event.index;
    return event.time - recorder.firstTime;
}

double REACTIVATION_RECORDER::Span(const REACTIVATION_RECORDER& recorder, int32_t xMode)
{
    if (xMode != kReactivationXByWave)
        return recorder.firstTime < 0.0 ? 0.0 : recorder.lastTime - recorder.firstTime;
    if (recorder.waves.count == 0)
        return 0.0;
    const REACTIVATION_WAVE& last = recorder.waves[recorder.waves.count - 1];
    return last.events.count > 0 ? EventX(recorder, last.events[last.events.count - 1], xMode) : 0.0;
}
