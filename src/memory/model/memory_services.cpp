// The table of the memory's engine services (see memory_services.h).
#include "memory/model/memory_services.h"

MEMORY_SERVICES_t& GetMemoryServices() {
    static MEMORY_SERVICES_t services;
    return services;
}
