// Temporal comparison of events: whether an event is over, whether it lies
// within another's time, the time expression a concept belongs to, the
// minutes a time expression counts, and the order of two events, by their
// follow relations or by the minutes of their times level after level.
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Over and during
// [SECTION] Time expressions and minutes
// [SECTION] Order of events
//
// Every walk here follows data that a loaded memory may hold in a loop
// (main parents, time positions, origins, follow chains): each is bounded,
// and a walk that reaches its bound fails (null or 0) instead of running on.
#include "memory/engine/time_concepts.h"

#include "core/dyn_array.h"
#include "memory/model/element_memory.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstdint>
#include <limits>

namespace {

// Steps of one walk along main parents, times or origins.
constexpr int32_t kMaxWalkSteps = 256;
// Nesting of the comparisons through follow relations and day-part origins.
constexpr int32_t kMaxNesting = 32;

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

// <node, timePosAction (or a kind of it), time> among node's own relations, of positive truth.
bool HasTimePos(CONCEPT* node, CONCEPT* time)
{
    CONCEPT* link = Handle(node, AX_timePosAction);
    if (!node || !time || !link)
        return false;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        const RELATION* relation = entry->relation;
        if (!relation || entry->EndIndex() != 0 || relation->data.T != time || !(relation->data.fTruth > 0.0f))
            continue;
        CONCEPT* used = CONCEPT::Cast(relation->data.L);
        if (used && CONCEPT::IsA(used, link))
            return true;
    }
    return false;
}

// The T end of the first relation <node, link, X> found with the flags
// (node at S); null when none.
CONCEPT* FirstTargetThrough(CONCEPT* node, CONCEPT* link, uint32_t flags)
{
    if (!node || !link)
        return nullptr;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(node, &found, link, flags, &it);
        if (!found.entry->relation)
            return nullptr;
        const RELATION_DATA_t* view = it.GetCurrentView();
        const RELATION_DATA_t& data = view ? *view : found.entry->relation->data;
        if (data.S == node)
            return CONCEPT::Cast(data.T);
    }
}

// The origin of a day part or an event: <node, originPosAction, origin>.
CONCEPT* OriginOf(CONCEPT* node)
{
    return FirstTargetThrough(node, Handle(node, AX_originPosAction), 0x1A0);
}

// The bounds of the concept's own or inherited ITIME, carried into the
// reference's frame; without an ITIME an empty interval that lies inside
// every other (the 64-bit form of the 32-bit {0x7FFFFFFF, -1}).
TIME_BOUNDS BoundsOf(CONCEPT* node, const ITIME* reference)
{
    TIME_BOUNDS bounds = {std::numeric_limits<int64_t>::max(), -1};
    if (const ITIME* itime = FindInheritedITIME(node, nullptr))
        TIME_INTERVAL::GetBounds(itime, &bounds, reference);
    return bounds;
}

bool WasSeen(const DYN_ARRAY<CONCEPT*>& seen, CONCEPT* node)
{
    for (CONCEPT* c : seen)
        if (c == node)
            return true;
    return false;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Over and during
//-------------------------------------------------------------------------

int32_t IsPast(CONCEPT* time, const ITIME* duration)
{
    const ITIME* itime = time ? ITIME::GetInterface(time) : nullptr;
    MEMORY* memory = MemoryOf(time);
    if (!itime || !memory)
        return 0;
    const int64_t length = duration ? duration->t : 0;
    int64_t end;
    if (__builtin_add_overflow(itime->t, length, &end))
        return length < 0 ? 1 : 0;
    return end < static_cast<int64_t>(memory->GetMemoryTime()) ? 1 : 0;
}

int32_t CONCEPT::IsOver(CONCEPT* node)
{
    if (!node)
        return 0;
    SEARCH_RESULT duration;
    GetDuration(node, &duration, 0);
    CONCEPT* time = GetTimeOf(node);
    if (!time)
        return 0;
    return IsPast(time, duration.element ? ITIME::GetInterface(duration.element) : nullptr);
}

ITIME* FindSharedTime(CONCEPT* node, CONCEPT* other)
{
    if (!node || !other)
        return nullptr;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kMaxWalkSteps; ++step) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::GetTimePos(node, &found, &it);
        if (!found.entry->relation)
            return nullptr;
        if (found.element && HasTimePos(other, found.element))
            return ITIME::GetInterface(found.element);
    }
    return nullptr;
}

CONCEPT* FindReferenceTime(CONCEPT* node, CONCEPT* other)
{
    if (ITIME* shared = FindSharedTime(node, other))
        return CONCEPT::Cast(shared);
    if (ITIME* shared = FindSharedTime(other, node))
        return CONCEPT::Cast(shared);
    return nullptr;
}

int32_t CONCEPT::IsDuring(CONCEPT* node, CONCEPT* other)
{
    if (!node || !other)
        return 0;
    if (HasTimePos(node, other))
        return 1;
    CONCEPT* reference = FindReferenceTime(node, other);
    const ITIME* frame = reference ? ITIME::GetInterface(reference) : nullptr;
    const TIME_BOUNDS inner = BoundsOf(node, frame);
    const TIME_BOUNDS outer = BoundsOf(other, frame);
    if (inner.lower == -1 || outer.lower == -1)
        return 0;
    return outer.lower < inner.lower && outer.upper > inner.upper ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Time expressions and minutes
//-------------------------------------------------------------------------

CONCEPT* ClimbToTimeExpression(CONCEPT* node)
{
    if (!node)
        return nullptr;
    CONCEPT* duration = Handle(node, AX_timeAction);
    CONCEPT* position = Handle(node, AX_timePosAction);
    CONCEPT* durationResult = duration ? CONCEPT::GetSubElement(duration, 5, 1) : nullptr;
    CONCEPT* positionResult = position ? CONCEPT::GetSubElement(position, 5, 1) : nullptr;
    for (int32_t step = 0; node && step < kMaxWalkSteps; ++step) {
        CONCEPT* parent = CONCEPT::GetMainParent(node).parent;
        if (!parent)
            return nullptr;
        if (parent == durationResult || parent == positionResult)
            return node;
        node = parent;
    }
    return nullptr;
}

namespace {

// The value of the number a unit concept counts; false when it has none
// (a unit without a number counts nothing, rather than the filler value the
// numeric look-up answers for a missing one).
bool UnitValue(CONCEPT* unit, double* value)
{
    CONCEPT* number = CONCEPT::GetNumberResult(unit);
    if (!number)
        return false;
    if (IFLOAT* own = IFLOAT::GetInterface(number)) {
        *value = own->value;
        return true;
    }
    RITER parents(number, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kMaxWalkSteps; ++step) {
        CONCEPT* parent = CONCEPT::NextParentConcept(number, &parents);
        if (!parent)
            return false;
        if (IFLOAT* inherited = IFLOAT::GetInterface(parent)) {
            *value = inherited->value;
            return true;
        }
    }
    return false;
}

// SumDurationMinutes at a nesting depth; false when the data loops or nests
// beyond the bounds.
bool SumMinutes(CONCEPT* node, TIME_STEP step, int32_t depth, double* out)
{
    *out = 0.0;
    if (!node || !step || depth > kMaxNesting)
        return depth <= kMaxNesting;
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return true;
    CONCEPT* second = memory->GetAccessConcept(AX_second);
    CONCEPT* minute = memory->GetAccessConcept(AX_minute);
    CONCEPT* hour = memory->GetAccessConcept(AX_hour);
    CONCEPT* dayPart = memory->GetAccessConcept(AX_dayPart);
    CONCEPT* position = memory->GetAccessConcept(AX_timePosAction);
    CONCEPT* times = position ? CONCEPT::GetSubElement(position, 2, 0) : nullptr;
    DYN_ARRAY<CONCEPT*> seen;
    double sum = 0.0;
    for (CONCEPT* q = node; q; q = step(q)) {
        if (q == times)
            break;
        if (WasSeen(seen, q) || seen.count >= kMaxWalkSteps)
            return false;
        *seen.Push() = q;
        double value = 0.0;
        if (second && CONCEPT::IsA(q, second)) {
            if (UnitValue(q, &value))
                sum += value / 60.0;
        } else if (minute && CONCEPT::IsA(q, minute)) {
            if (UnitValue(q, &value))
                sum += value;
        } else if (hour && CONCEPT::IsA(q, hour)) {
            if (UnitValue(q, &value))
                sum += value * 60.0;
        } else if (dayPart && sum == 0.0 && CONCEPT::IsA(q, dayPart)) {
            CONCEPT* origin = OriginOf(q);
            if (!origin)
                break;
            double originMinutes = 0.0;
            if (!SumMinutes(origin, step, depth + 1, &originMinutes))
                return false;
            sum += originMinutes;
        }
    }
    *out = sum;
    return true;
}

} // namespace

float SumDurationMinutes(CONCEPT* node, TIME_STEP step)
{
    double sum = 0.0;
    return SumMinutes(node, step, 0, &sum) ? static_cast<float>(sum) : 0.0f;
}

float GetTimeMinutes(CONCEPT* node)
{
    return SumDurationMinutes(node, GetTimeOf);
}

float TimeDistanceMinutes(CONCEPT* a, CONCEPT* b)
{
    if (!a || !b)
        return 0.0f;
    CONCEPT* originA = OriginOf(a);
    CONCEPT* originB = OriginOf(b);
    const float minutesA = GetTimeMinutes(originA ? originA : a);
    const float minutesB = GetTimeMinutes(originB ? originB : b);
    return minutesB > minutesA ? minutesB - minutesA : minutesA - minutesB;
}

//-------------------------------------------------------------------------
// [SECTION] Order of events
//-------------------------------------------------------------------------

namespace {

int32_t ThroughFollow(CONCEPT* a, CONCEPT* b, int32_t swapped, int32_t depth);

int32_t Compare(CONCEPT* p, CONCEPT* q, int32_t depth)
{
    if (!p || !q || depth > kMaxNesting)
        return EVENT_UNDECIDED;
    if (CONCEPT::FindUnknownRelative(p) || CONCEPT::FindUnknownRelative(q))
        return EVENT_UNDECIDED;
    // The now concept stands for its time. Only an existing one can be p or
    // q: looking it up never makes one (asking for it would add a time
    // concept to the memory on every comparison).
    if (CONCEPT* now = FindNowConcept(MemoryOf(p))) {
        if (p == now)
            p = GetTimeOf(p);
        if (q == now)
            q = GetTimeOf(q);
    }
    int32_t result = EVENT_UNDECIDED;
    for (int32_t level = 0; p && q; ++level) {
        if (level >= kMaxWalkSteps)
            return EVENT_UNDECIDED;
        if (CONCEPT::FindFollowRelation(p, q, 1))
            return EVENT_BEFORE;
        if (CONCEPT::FindFollowRelation(q, p, 1))
            return EVENT_AFTER;
        if (CONCEPT::IsA(p, q) || CONCEPT::IsA(q, p))
            return result;
        CONCEPT* rp = ClimbToTimeExpression(p);
        CONCEPT* rq = ClimbToTimeExpression(q);
        if (rp == rq) {
            const float mp = GetTimeMinutes(p);
            const float mq = GetTimeMinutes(q);
            if (mp == 0.0f && mq != 0.0f)
                return ThroughFollow(p, q, 0, depth + 1);
            if (mq == 0.0f && mp != 0.0f)
                return ThroughFollow(q, p, 1, depth + 1);
            if (mp == 0.0f && mq == 0.0f)
                return result;
            // A coarser level, compared next, overrides this one.
            result = mp < mq ? EVENT_BEFORE : (mp > mq ? EVENT_AFTER : EVENT_SAME_TIME);
            p = GetTimeOf(p);
            q = GetTimeOf(q);
            continue;
        }
        if (HasTimePos(rp, rq)) {
            if (result == EVENT_UNDECIDED)
                result = EVENT_WITHIN;
            p = GetTimeOf(p);
        } else if (HasTimePos(rq, rp)) {
            if (result == EVENT_UNDECIDED)
                result = EVENT_CONTAINS;
            q = GetTimeOf(q);
        } else {
            // Neither expression is positioned in the other: nothing would
            // change on the next turn.
            return result;
        }
    }
    return result;
}

int32_t ThroughFollow(CONCEPT* a, CONCEPT* b, int32_t swapped, int32_t depth)
{
    CONCEPT* predecessor = FirstTargetThrough(a, Handle(a, AX_followAction), 0x1B0);
    if (!predecessor)
        return EVENT_UNDECIDED;
    // a comes after its predecessor: when the predecessor comes after b, so
    // does a. A predecessor before b leaves a's place open.
    if (Compare(predecessor, b, depth) == EVENT_AFTER)
        return swapped ? EVENT_BEFORE : EVENT_AFTER;
    return EVENT_UNDECIDED;
}

} // namespace

int32_t CompareEvents(CONCEPT* p, CONCEPT* q)
{
    return Compare(p, q, 0);
}

int32_t CompareEventsThroughFollow(CONCEPT* a, CONCEPT* b, int32_t swapped)
{
    return ThroughFollow(a, b, swapped, 0);
}
