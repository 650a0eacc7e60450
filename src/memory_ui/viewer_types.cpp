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
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_gui.h"

//-------------------------------------------------------------------------
// [SECTION] Completion
//-------------------------------------------------------------------------

namespace {

template <typename T>
void CompleteElement(STATIC_TYPE which)
{
    CompleteLeastType(StaticType(which), static_cast<int32_t>(sizeof(T)), DestroyPooled<T>, ConstructInStorage<T>,
                      nullptr);
}

// Module types: no pool; the factory makes the registry's temporary.
template <typename T>
void DeleteModule(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    delete static_cast<T*>(object);
}

template <typename T>
void* ConstructTemporaryModule(void* storage, vMEMORY* owner)
{
    (void)owner;
    return new (storage) T(vMEMORY::TEMPORARY_TAG{});
}

// The descriptor of T, once completed with T's size.
template <typename T>
TYPE_DESC* CompletedType(STATIC_TYPE which)
{
    TYPE_DESC* desc = StaticType(which);
    return desc && desc->objectSize == static_cast<int32_t>(sizeof(T)) ? desc : nullptr;
}

struct VIEWER_TYPES_STARTER {
    VIEWER_TYPES_STARTER() { CompleteViewerTypes(); }
};
VIEWER_TYPES_STARTER g_viewerTypesStarter;

} // namespace

void CompleteViewerTypes()
{
    CompleteElement<IM_DESC_WINDOW>(ST_IM_DESC_WINDOW);
    CompleteElement<PERSONAL_REF>(ST_PERSONAL_REF);
    CompleteLeastType(StaticType(ST_MEMORYGUI), static_cast<int32_t>(sizeof(MEMORYGUI)), DeleteModule<MEMORYGUI>,
                      ConstructTemporaryModule<MEMORYGUI>, nullptr);
    CompleteElement<BEHAVIOUR>(ST_BEHAVIOUR);
    CompleteElement<ICONCEPT_UIDATA>(ST_ICONCEPT_UIDATA);
    CompleteElement<PROXIMITY_DATA>(ST_PROXIMITY_DATA);
}

//-------------------------------------------------------------------------
// [SECTION] Small element types
//-------------------------------------------------------------------------

TYPE_DESC* ICONCEPT_UIDATA::GetType() const
{
    return StaticType(ST_ICONCEPT_UIDATA);
}

ICONCEPT_UIDATA* ICONCEPT_UIDATA::Create(vMEMORY* owner)
{
    return CreateElement<ICONCEPT_UIDATA>(CompletedType<ICONCEPT_UIDATA>(ST_ICONCEPT_UIDATA), owner);
}

ICONCEPT_UIDATA* ICONCEPT_UIDATA::GetInterface(INTERFACEABLE* element)
{
    return static_cast<ICONCEPT_UIDATA*>(GetFacet(element, CompletedType<ICONCEPT_UIDATA>(ST_ICONCEPT_UIDATA)));
}

TYPE_DESC* PROXIMITY_DATA::GetType() const
{
    return StaticType(ST_PROXIMITY_DATA);
}

PROXIMITY_DATA* PROXIMITY_DATA::Create(vMEMORY* owner)
{
    return CreateElement<PROXIMITY_DATA>(CompletedType<PROXIMITY_DATA>(ST_PROXIMITY_DATA), owner);
}

PROXIMITY_DATA* PROXIMITY_DATA::GetInterface(INTERFACEABLE* element)
{
    return static_cast<PROXIMITY_DATA*>(GetFacet(element, CompletedType<PROXIMITY_DATA>(ST_PROXIMITY_DATA)));
}

BEHAVIOUR::~BEHAVIOUR()
{
    for (int32_t i = 3; i >= 0; --i)
        lists[i].Free();
}

TYPE_DESC* BEHAVIOUR::GetType() const
{
    return StaticType(ST_BEHAVIOUR);
}

TYPE_DESC* PERSONAL_REF::GetType() const
{
    return StaticType(ST_PERSONAL_REF);
}

PERSONAL_REF* PERSONAL_REF::Create(vMEMORY* module)
{
    vMEMORY* personal = FindPersonalMemory(module);
    TYPE_DESC* desc = CompletedType<PERSONAL_REF>(ST_PERSONAL_REF);
    if (!personal || !desc || !personal->GetTableFor(desc))
        return nullptr;
    return CreateElement<PERSONAL_REF>(desc, personal);
}
