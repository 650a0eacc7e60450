// The sentence structure record: its registration, creation, look-up and the
// inherited search.
#include "memory/engine/structure/model_structure.h"

#include "memory/engine/inherited_facet.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

TYPE_DESC* g_TalModelStructureType = nullptr;

//-------------------------------------------------------------------------
// [SECTION] TAL::MODEL::STRUCTURE
//-------------------------------------------------------------------------

namespace {

struct MODEL_STRUCTURE_TYPE_STARTER {
    MODEL_STRUCTURE_TYPE_STARTER() { RegisterModelStructureType(); }
};
MODEL_STRUCTURE_TYPE_STARTER g_modelStructureTypeStarter;

} // namespace

void RegisterModelStructureType()
{
    using STRUCTURE = TAL::MODEL::STRUCTURE;
    TYPE_DESC* desc = StaticType(ST_TAL_MODEL_STRUCTURE);
    // No dump reader of its own: the structures are rebuilt with the
    // language services, the least form's reader (finds nothing) stays.
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(STRUCTURE)), DestroyPooled<STRUCTURE>,
                      ConstructInStorage<STRUCTURE>, nullptr);
    g_TalModelStructureType = desc && desc->objectSize == static_cast<int32_t>(sizeof(STRUCTURE)) ? desc : nullptr;
}

TYPE_DESC* TAL::MODEL::STRUCTURE::GetType() const
{
    return g_TalModelStructureType;
}

TAL::MODEL::STRUCTURE* TAL::CreateModelStructure(MEMORY* memory)
{
    return CreateElement<MODEL::STRUCTURE>(g_TalModelStructureType, memory);
}

TAL::MODEL::STRUCTURE* GetTalModelStructure(INTERFACEABLE* element)
{
    return static_cast<TAL::MODEL::STRUCTURE*>(GetFacet(element, g_TalModelStructureType));
}

//-------------------------------------------------------------------------
// [SECTION] Concept operations
//-------------------------------------------------------------------------

TAL::MODEL::STRUCTURE* FindModelStructure(CONCEPT* node, CONCEPT* cls)
{
    return static_cast<TAL::MODEL::STRUCTURE*>(
        FindInheritedFacet(node, cls, [](CONCEPT* c) -> void* { return GetTalModelStructure(c); }));
}
