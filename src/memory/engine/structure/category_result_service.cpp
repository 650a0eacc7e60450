// The result action an attribute's result gets when a search for its
// category result finds none: the object model asks through its services.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_services.h"

namespace {

// A kind of the result role of "attributeAction" (created when missing) with
// no action that makes it gets one.
void EnsureAttributeResultAction(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* attribute = memory ? memory->GetAccessConcept(AX_attributeAction) : nullptr;
    CONCEPT* resultRole = attribute ? CONCEPT::GetSubElement(attribute, 5, 1) : nullptr;
    if (!resultRole || !CONCEPT::IsA(node, resultRole) || CONCEPT::FindResultOwner(node))
        return;
    memory->CreateResultAction(node);
}

struct CATEGORY_RESULT_SERVICE_REGISTRAR {
    CATEGORY_RESULT_SERVICE_REGISTRAR() { GetMemoryServices().ensureResultAction = EnsureAttributeResultAction; }
};
CATEGORY_RESULT_SERVICE_REGISTRAR g_categoryResultServiceRegistrar;

} // namespace
