// Registers the process's UDP viewer link as a memory service: the object
// model starts it from InitSemantic and stops it from Shutdown.
#include "memory/engine/udp_viewer_link.h"
#include "memory/model/memory_services.h"

namespace {

struct VIEWER_LINK_SERVICES_REGISTRAR {
    VIEWER_LINK_SERVICES_REGISTRAR()
    {
        MEMORY_SERVICES_t& services = GetMemoryServices();
        services.startViewerLink = StartProcessViewerLink;
        services.stopViewerLink = StopProcessViewerLink;
    }
};
VIEWER_LINK_SERVICES_REGISTRAR g_viewerLinkServicesRegistrar;

} // namespace
