// MEMORY::FindDayPart: the part of the day ("morning", "evening" ...) that an
// hour falls in, from the times of day of the children of "dayPart". Lives
// with the relation engine because the time attachments (ITIME) do.
//
// Runs under the memory lock held by the caller.
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

CONCEPT* MEMORY::FindDayPart(float hour)
{
    CONCEPT* dayPart = GetAccessConcept(AX_dayPart);
    if (!dayPart)
        return nullptr;
    CONCEPT* best = nullptr;
    double bestTime = 0.0;
    CONCEPT* latest = nullptr;
    double latestTime = 0.0;
    RITER children(dayPart, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(dayPart, &children)) {
        ITIME* itime = ITIME::GetInterface(child);
        if (!itime)
            continue;
        // A class without children names no part of a day.
        if (INTERFACEABLE::GetInstanceLevel(child) == 0 && !CONCEPT::HasChild(child))
            continue;
        const double timeOfDay = itime->calendar.hours + itime->calendar.minutes / 60.0;
        if (!latest || timeOfDay > latestTime) {
            latest = child;
            latestTime = timeOfDay;
        }
        if (timeOfDay <= hour && (!best || timeOfDay > bestTime)) {
            best = child;
            bestTime = timeOfDay;
        }
    }
    return best ? best : latest;
}
