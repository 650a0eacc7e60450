// The place of a concept nearest in time to a reference: its places walked
// with one iterator, each weighed by the time of its relation.
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <cmath>

CONCEPT::SEARCH_RESULT* CONCEPT::FindNearestInTime(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* link, CONCEPT* time)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory)
        return result;
    ITIME* referenceTime = time ? ITIME::GetInterface(time) : nullptr;
    const double reference =
        referenceTime ? static_cast<double>(referenceTime->t) : static_cast<double>(memory->GetMemoryTime());
    // A class with no children (a generic concept) looks at generic places only.
    const bool genericOnly = INTERFACEABLE::GetInstanceLevel(node) == 0 && !HasChild(node);
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    bool sawTimeConcept = false;
    double best = 0.0;
    for (int32_t guard = 0; guard < 1000000; ++guard) {
        SEARCH_RESULT found;
        GetGeoPos(node, &found, &it, link);
        RELATION* relation = found.entry->relation;
        if (!relation)
            break;
        if (genericOnly && found.element && INTERFACEABLE::GetInstanceLevel(found.element) != 0)
            continue;
        // The relation's time concept gives its time; until one was seen, the
        // relation's creation time stands for it.
        double value = 0.0;
        CONCEPT* timeConcept = relation->GetTimeConcept();
        ITIME* itime = timeConcept ? ITIME::GetInterface(timeConcept) : nullptr;
        if (itime) {
            sawTimeConcept = true;
            value = static_cast<double>(itime->t);
        } else if (!sawTimeConcept) {
            value = static_cast<double>(relation->creationTime);
        } else {
            continue;
        }
        const double distance = std::fabs(value - reference);
        if (!result->entry->relation || distance < best) {
            best = distance;
            *result = found;
        }
    }
    return result;
}
