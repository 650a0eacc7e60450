// The proximity of two times, and the time service through which the object
// model's relation searches read the time attachment.
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/memory_services.h"
#include "memory/model/relation.h"

float ITIME::Proximity(INTERFACEABLE* a, INTERFACEABLE* b)
{
    return TimeMatch(a, b);
}

namespace {

bool AttachedTimeValue(INTERFACEABLE* element, double* value)
{
    ITIME* itime = ITIME::GetInterface(element);
    if (!itime)
        return false;
    *value = static_cast<double>(itime->t);
    return true;
}

struct TIME_SERVICE_REGISTRAR {
    TIME_SERVICE_REGISTRAR() { GetMemoryServices().timeValue = AttachedTimeValue; }
};
TIME_SERVICE_REGISTRAR g_timeServiceRegistrar;

} // namespace
