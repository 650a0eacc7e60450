// The memory viewer's types: completion of their least registrations, and
// the small element types no panel owns.
//
// Index of this file:
// [SECTION] Completion
// [SECTION] Small element types
#include "memory_ui/viewer_types.h"

#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/inference_records.h"
#include "memory_ui/memory_gui.h"

//-------------------------------------------------------------------------
// [SECTION] Completion
//-------------------------------------------------------------------------

namespace {

// Completes the viewer's type registrations while the program's globals are being initialised,
// then supplies the creation, lookup and cast functions of the small element types. Those
// functions reach a type through its StaticType entry, and CreateIn and FacetOfType pass that
// entry through DescOfSize first, so they depend on the completion having run. New elements go
// into a table of the owner passed in, except PERSONAL_REF, which is redirected to the personal
// memory.
struct VIEWER_TYPES_STARTER {
    VIEWER_TYPES_STARTER() { CompleteViewerTypes(); }
};
// Its constructor does the work, so the object must stay although nothing reads it. C++ leaves the
// order between globals of different source files open: another file's global constructor can't
// count on these types being complete.
VIEWER_TYPES_STARTER g_viewerTypesStarter;

} // namespace

void CompleteViewerTypes()
{
    CompleteElementType<IM_DESC_WINDOW>(StaticType(ST_IM_DESC_WINDOW));
    CompleteElementType<PERSONAL_REF>(StaticType(ST_PERSONAL_REF));
    // Registered by hand because the viewer is destroyed through DeleteSingleton and can be built
    // as a temporary; the graph and capsule below use DestroyPooled and pass null in that
    // constructor position.
    CompleteLeastType(StaticType(ST_MEMORYGUI), static_cast<int32_t>(sizeof(MEMORYGUI)), DeleteSingleton<MEMORYGUI>,
                      ConstructTemporary<MEMORYGUI>, nullptr);
    CompleteElementType<CONCEPT_GRAPH::C>(StaticType(ST_CONCEPT_GRAPH_C));
    CompleteElementType<CONCEPT_GRAPH::ELEM>(StaticType(ST_CONCEPT_GRAPH_ELEM));
    CompleteElementType<CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM>(StaticType(ST_CONCEPT_GRAPH_NETWORK_ELEM));
    CompleteLeastType(StaticType(ST_CONCEPT_GRAPH), static_cast<int32_t>(sizeof(CONCEPT_GRAPH)),
                      DestroyPooled<CONCEPT_GRAPH>, nullptr, nullptr);
    CompleteElementType<BEHAVIOUR>(StaticType(ST_BEHAVIOUR));
    CompleteLeastType(StaticType(ST_CONCEPT_GRAPH_CAPSULE),
                      static_cast<int32_t>(sizeof(CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM::CAPSULE)),
                      DestroyPooled<CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM::CAPSULE>, nullptr, nullptr);
    CompleteElementType<ICONCEPT_UIDATA>(StaticType(ST_ICONCEPT_UIDATA));
    CompleteElementType<PROXIMITY_DATA>(StaticType(ST_PROXIMITY_DATA));
}

//-------------------------------------------------------------------------
// [SECTION] Small element types
//-------------------------------------------------------------------------

namespace {

// Creation in the owner's table of T's type, and the look-up through an
// element's cluster, once T's type is completed.
template <typename T>
T* CreateIn(STATIC_TYPE which, vMEMORY* owner)
{
    return CreateElement<T>(DescOfSize<T>(StaticType(which)), owner);
}

// The cast is unchecked, so `which` must be the entry of T itself: a mismatched pair would compile
// and return a pointer of the wrong type.
template <typename T>
T* FacetOfType(STATIC_TYPE which, INTERFACEABLE* element)
{
    return static_cast<T*>(GetFacet(element, DescOfSize<T>(StaticType(which))));
}

} // namespace

TYPE_DESC* ICONCEPT_UIDATA::GetType() const
{
    return StaticType(ST_ICONCEPT_UIDATA);
}

ICONCEPT_UIDATA* ICONCEPT_UIDATA::Create(vMEMORY* owner)
{
    return CreateIn<ICONCEPT_UIDATA>(ST_ICONCEPT_UIDATA, owner);
}

ICONCEPT_UIDATA* ICONCEPT_UIDATA::GetInterface(INTERFACEABLE* element)
{
    return FacetOfType<ICONCEPT_UIDATA>(ST_ICONCEPT_UIDATA, element);
}

TYPE_DESC* PROXIMITY_DATA::GetType() const
{
    return StaticType(ST_PROXIMITY_DATA);
}

PROXIMITY_DATA* PROXIMITY_DATA::Create(vMEMORY* owner)
{
    return CreateIn<PROXIMITY_DATA>(ST_PROXIMITY_DATA, owner);
}

PROXIMITY_DATA* PROXIMITY_DATA::GetInterface(INTERFACEABLE* element)
{
    return FacetOfType<PROXIMITY_DATA>(ST_PROXIMITY_DATA, element);
}

BEHAVIOUR::~BEHAVIOUR()
{
    shownLinks.Free();
    responses.Free();
    triggerRelations.Free();
    triggers.Free();
}

TYPE_DESC* BEHAVIOUR::GetType() const
{
    return StaticType(ST_BEHAVIOUR);
}

BEHAVIOUR* BEHAVIOUR::Create(vMEMORY* owner)
{
    return CreateIn<BEHAVIOUR>(ST_BEHAVIOUR, owner);
}

BEHAVIOUR* BEHAVIOUR::GetInterface(INTERFACEABLE* element)
{
    return FacetOfType<BEHAVIOUR>(ST_BEHAVIOUR, element);
}

BEHAVIOUR* BEHAVIOUR::Cast(INTERFACEABLE* element)
{
    // Must come first, since GetType is called on the element next.
    if (!element || IsDestroyedElement(element))
        return nullptr;
    // Matches the exact descriptor, so an element that is itself a BEHAVIOUR is returned without a
    // lookup; one of another type is resolved to the BEHAVIOUR of its cluster, if GetInterface
    // finds one.
    if (element->GetType() == StaticType(ST_BEHAVIOUR))
        return static_cast<BEHAVIOUR*>(element);
    return GetInterface(element);
}

TYPE_DESC* PERSONAL_REF::GetType() const
{
    return StaticType(ST_PERSONAL_REF);
}

PERSONAL_REF* PERSONAL_REF::Create(vMEMORY* module)
{
    // `module` is only the starting point of the search: the new element belongs to the personal
    // memory found from it.
    vMEMORY* personal = FindPersonalMemory(module);
    TYPE_DESC* desc = DescOfSize<PERSONAL_REF>(StaticType(ST_PERSONAL_REF));
    // The tests run in this order because GetTableFor needs both the memory and the descriptor.
    // Callers must handle null, which here means that nothing was created.
    if (!personal || !desc || !personal->GetTableFor(desc))
        return nullptr;
    return CreateElement<PERSONAL_REF>(desc, personal);
}
