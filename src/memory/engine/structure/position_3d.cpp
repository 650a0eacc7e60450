// Setting a concept's position through a link: a 3D position for a link of
// position kind 0x4000, a place relation for a link of kind 0x1000; and the
// plug-in interface's position operation, which reaches it as a service.
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/concept.h"
#include "memory/model/memory_interface.h"

INTERFACEABLE* CONCEPT::SetPosition3D(CONCEPT* node, CONCEPT* link, const float position[3])
{
    if (!node || !link)
        return nullptr;
    if (link->conceptFlags & kConceptPositionLink) {
        if (!position)
            return nullptr;
        return SetIPosition3D(node, position[0], position[1], position[2]);
    }
    if (!(link->conceptFlags & kConceptPlaceLink))
        return link;
    CONCEPT* place = GetMainParent(node).parent;
    if (!place)
        place = GetSubElement(link, 2, 0);
    if (!place)
        return nullptr;
    return CreateRelation(node, link, place, nullptr, 1.0f, 0);
}

namespace {

void SetPositionService(CONCEPT* node, CONCEPT* reference, const float position[3])
{
    CONCEPT::SetPosition3D(node, reference, position);
}

struct POSITION_SERVICE_REGISTRAR {
    POSITION_SERVICE_REGISTRAR() { GetMemoryDialogServices().setPosition3D = SetPositionService; }
};
POSITION_SERVICE_REGISTRAR g_positionServiceRegistrar;

} // namespace
