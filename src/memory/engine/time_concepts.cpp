// Time, place, day and duration concepts: the time position of a concept and
// the time concept made for it, places and the owner's place, the now
// concept, named days at local noon and today, durations in minutes.
//
// Index of this file:
// [SECTION] Clocks
// [SECTION] Small helpers
// [SECTION] Time positions
// [SECTION] Places
// [SECTION] Now, days and today
// [SECTION] Durations
//
// Relies on the time attachments (ITIME, time_attachments.h), the object
// model's relation creation and searches, and the memory's well-known handles.
#include "memory/engine/time_concepts.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>

//-------------------------------------------------------------------------
// [SECTION] Clocks
//-------------------------------------------------------------------------

namespace {

std::atomic<WALL_CLOCK> g_wallClock{nullptr};

} // namespace

WALL_CLOCK SetWallClock(WALL_CLOCK clock)
{
    return g_wallClock.exchange(clock);
}

int64_t WallClockSeconds()
{
    WALL_CLOCK clock = g_wallClock.load();
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// The concept's weight is not above the other's (weight fractions of their clusters).
bool WeightNotAbove(CONCEPT* node, CONCEPT* other)
{
    return INTERFACEABLE::GetTag(node) <= INTERFACEABLE::GetTag(other);
}

bool HasPlainParent(CONCEPT* node, CONCEPT* parent)
{
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next)) {
        if (IsPlainParentEntry(node, entry) && entry->relation->data.T == parent)
            return true;
    }
    return false;
}

} // namespace

CONCEPT* GetTimeOf(CONCEPT* node)
{
    if (!node)
        return nullptr;
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::GetTimePos(node, &found, nullptr);
    return found.entry->relation ? found.element : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Time positions
//-------------------------------------------------------------------------

RELATION* CONCEPT::AddTimePos(CONCEPT* node, CONCEPT* time, float truth, int32_t creationFlags)
{
    CONCEPT* link = Handle(node, AX_timePosAction);
    if (!link || !time)
        return nullptr;
    // A concept that carries its own time takes the frame of its new time first.
    if (truth != 0.0f) {
        if (ITIME* own = ITIME::GetInterface(node))
            ITIME::SyncWithTime(own, time);
    }
    return CreateRelation(node, link, time, nullptr, truth, creationFlags);
}

CONCEPT* CONCEPT::GetOrCreateTime(CONCEPT* node, CONCEPT* proposed, int64_t stamp)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return nullptr;
    CONCEPT* current = GetTimeOf(node);
    if (current && WeightNotAbove(node, current))
        return current;
    if (proposed && WeightNotAbove(node, proposed)) {
        AddTimePos(node, proposed, 1.0f, 0);
        return proposed;
    }
    CONCEPT* made = memory->CreateTimeConcept();
    ITIME* itime = made ? GetOrCreateITIME(made, -1) : nullptr;
    if (!itime)
        return nullptr;
    if (RELATION* relation = RELATION::GetInterface(node)) {
        const int64_t value = stamp >= 0 ? stamp : static_cast<int64_t>(relation->creationTime);
        ITIME::SetTime(itime, value);
        TIME_RECORD at;
        TIME_RECORD now;
        GmTimeRecord(&at, value);
        GmTimeRecord(&now, memory->GetMemoryTime());
        // A zero calendar (a time before 1970) is no day of the year.
        if (at.years != 0 && at.years == now.years && at.dayOfYear == now.dayOfYear) {
            if (CONCEPT* today = memory->GetTodayConcept())
                AddTimePos(made, today, 1.0f, 0);
        }
    } else {
        ITIME::SetTime(itime, -1);
    }
    AddTimePos(node, made, 1.0f, 0);
    return made;
}

CONCEPT* MEMORY::CreateTimeConcept(const char* name)
{
    CONCEPT* time = GetAccessConcept(AX_time);
    return time ? CreateConcept(time, name, 0, 1.0f) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Places
//-------------------------------------------------------------------------

namespace {

CONCEPT* PlaceOf(CONCEPT* node)
{
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::GetGeoPos(node, &found, nullptr, nullptr);
    return found.entry->relation ? found.element : nullptr;
}

} // namespace

CONCEPT* CONCEPT::GetOrCreatePlace(CONCEPT* node, CONCEPT* proposed)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return nullptr;
    CONCEPT* current = PlaceOf(node);
    if (current && WeightNotAbove(node, current))
        return current;
    if (proposed && WeightNotAbove(node, proposed)) {
        AddGeoPos(node, proposed, 1.0f, 0);
        return proposed;
    }
    CONCEPT* ownerPlace = memory->GetOwnerPlace();
    if (!ownerPlace)
        return nullptr;
    AddGeoPos(node, ownerPlace, 1.0f, 0);
    return ownerPlace;
}

CONCEPT* MEMORY::GetOwnerPlace()
{
    CONCEPT* owner = GetOwnerConcept();
    if (!owner)
        return nullptr;
    CONCEPT* current = PlaceOf(owner);
    if (current && WeightNotAbove(owner, current))
        return current;
    CONCEPT* places = GetGeoPositionTarget(this);
    if (!places)
        return nullptr;
    CONCEPT* made = CreateConcept(places, nullptr, 0, 1.0f);
    if (made)
        CONCEPT::AddGeoPos(owner, made, 1.0f, 0);
    return made;
}

//-------------------------------------------------------------------------
// [SECTION] Now, days and today
//-------------------------------------------------------------------------

CONCEPT* MEMORY::FindNearestTime(int64_t value, float* score)
{
    CONCEPT* best = nullptr;
    double bestScore = 0.0;
    TYPE_TABLE* table = GetTableByIndex(MT_ITIME);
    if (table) {
        for (void* element : table->elements) {
            ITIME* itime = static_cast<ITIME*>(element);
            CONCEPT* node = itime ? CONCEPT::Cast(itime) : nullptr;
            // An attachment outside any concept names no time to answer.
            if (!node)
                continue;
            // The probe stands alone (weight 1.0); in doubles, as two 64-bit
            // times may be further apart than 64 bits hold.
            const double distance = std::fabs(static_cast<double>(itime->t) - static_cast<double>(value));
            const double similarity = 1.0 / (INTERFACEABLE::GetTag(itime) * distance + 1.0);
            if (similarity > bestScore) {
                best = node;
                bestScore = similarity;
            }
        }
    }
    if (score)
        *score = static_cast<float>(bestScore);
    return best;
}

CONCEPT* FindNowConcept(MEMORY* memory)
{
    if (!memory)
        return nullptr;
    float score = 0.0f;
    CONCEPT* nearest = memory->FindNearestTime(WallClockSeconds(), &score);
    return score > 0.8f ? nearest : nullptr;
}

CONCEPT* MEMORY::GetNowConcept()
{
    if (CONCEPT* found = FindNowConcept(this))
        return found;
    CONCEPT* made = CreateTimeConcept();
    ITIME* itime = made ? CONCEPT::GetOrCreateITIME(made, -1) : nullptr;
    if (itime)
        ITIME::SetTime(itime, WallClockSeconds());
    return made;
}

namespace {

// Local noon of the date, or -1 when d/m/y names no date from 1970 on (the
// C library would carry 31/2 over into March, and a day found again under
// another date would be made anew on every request).
int64_t LocalNoon(int32_t day, int32_t month, int32_t year)
{
    std::tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const std::time_t value = std::mktime(&tm);
    if (value == static_cast<std::time_t>(-1) || value < 0)
        return -1;
    if (tm.tm_mday != day || tm.tm_mon != month - 1 || tm.tm_year != year - 1900)
        return -1;
    return static_cast<int64_t>(value);
}

// The date of a day concept's value: its local breakdown, the frame the value
// was composed in (its UTC date differs in zones more than 12 hours from UTC).
bool IsDate(const ITIME* itime, int32_t day, int32_t month, int32_t year)
{
    TIME_RECORD local;
    LocalTimeRecord(&local, itime->t);
    return local.dayOfMonth == day && local.month + 1 == month && local.years + 1900 == year;
}

} // namespace

CONCEPT* MEMORY::GetOrCreateDay(int32_t day, int32_t month, int32_t year)
{
    CONCEPT* dayClass = GetDayClass();
    if (!dayClass)
        return nullptr;
    const int64_t noon = LocalNoon(day, month, year);
    if (noon < 0)
        return nullptr;
    if (TYPE_TABLE* table = GetTableByIndex(MT_ITIME)) {
        for (void* element : table->elements) {
            ITIME* itime = static_cast<ITIME*>(element);
            CONCEPT* node = itime ? CONCEPT::Cast(itime) : nullptr;
            // The class is no particular day, whatever value it carries.
            if (node && node != dayClass && CONCEPT::IsA(node, dayClass) && IsDate(itime, day, month, year))
                return node;
        }
    }
    // Named as it is made: renaming a time concept from its class's name
    // would have the name index look through every concept of the memory
    // for another one bearing the name it leaves.
    char name[48];
    std::snprintf(name, sizeof name, "Day:%d/%d/%d", day, month, year);
    CONCEPT* made = CreateTimeConcept(name);
    if (!made)
        return nullptr;
    CONCEPT::AddParent(made, dayClass, 1.0f, 0);
    INTERFACEABLE::SetInstanceLevel(made, 0, 0);
    CONCEPT::GetOrCreateITIME(made, noon);
    return made;
}

CONCEPT* MEMORY::GetTodayConcept()
{
    TIME_RECORD now;
    GmTimeRecord(&now, GetMemoryTime());
    CONCEPT* today = GetOrCreateDay(now.dayOfMonth, now.month + 1, now.years + 1900);
    CONCEPT* todayClass = GetAccessConcept(AX_todayDO_NOT_USE);
    // One inheritance, not one more on every request: the day's relations
    // would grow with each question about today.
    if (today && todayClass && !HasPlainParent(today, todayClass))
        CONCEPT::AddParent(today, todayClass, 1.0f, 0);
    return today;
}

//-------------------------------------------------------------------------
// [SECTION] Durations
//-------------------------------------------------------------------------

CONCEPT* MEMORY::CreateDuration(int32_t minutes)
{
    CONCEPT* minute = GetAccessConcept(AX_minute);
    if (!minute)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "%d minutes", minutes);
    CONCEPT* made = CreateConcept(minute, name, 0, 1.0f);
    if (!made)
        return nullptr;
    // Relating a new concept to its number: it has no other relation to the
    // number whose link and direction could be reused.
    CONCEPT* number = GetNumberConcept(static_cast<float>(minutes));
    CONCEPT* link = GetAccessConcept(AX_linkAction);
    if (number && link)
        CONCEPT::CreateRelation(made, link, number, nullptr, 1.0f, 0);
    if (ITIME* itime = CONCEPT::GetOrCreateITIME(made, -1))
        ITIME::SetTime(itime, static_cast<int64_t>(minutes) * kSecondsPerMinute);
    return made;
}

RELATION* CONCEPT::AddDuration(CONCEPT* node, CONCEPT* duration)
{
    CONCEPT* link = Handle(node, AX_timeAction);
    if (!link || !duration)
        return nullptr;
    return CreateRelation(node, link, duration, nullptr, 1.0f, 0);
}

RELATION* CONCEPT::AddDurationMinutes(CONCEPT* node, float minutes)
{
    MEMORY* memory = MemoryOf(node);
    // Truncated toward 0; a count outside 32 bits (or not a number) is no duration.
    if (!memory || !(std::fabs(minutes) < 2147483648.0f))
        return nullptr;
    return AddDuration(node, memory->CreateDuration(static_cast<int32_t>(minutes)));
}

CONCEPT::SEARCH_RESULT* CONCEPT::GetDuration(CONCEPT* node, SEARCH_RESULT* result, int firstOnly)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    CONCEPT* link = Handle(node, AX_timeAction);
    if (!link)
        return result;
    // Durations are kinds of timeAction's target; without it any target counts.
    RELATION_DATA_t pattern(node, link, GetSubElement(link, 2, 0), nullptr, 1.0f, 0);
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    int64_t smallest = 0;
    for (;;) {
        SEARCH_RESULT found;
        SearchRelations(node, &found, &pattern, &it, 0);
        if (!found.entry->relation)
            return result;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* duration = CONCEPT::Cast(view ? view->T : found.entry->relation->data.T);
        if (firstOnly) {
            *result = {found.entry, duration};
            return result;
        }
        const ITIME* itime = duration ? ITIME::GetInterface(duration) : nullptr;
        if (itime && (!result->entry->relation || itime->t < smallest)) {
            *result = {found.entry, duration};
            smallest = itime->t;
        }
    }
}
