// The relation engine's registered types: completion of their descriptors,
// the chained iterator record, sensors and actuators.
//
// Index of this file:
// [SECTION] Registrations
// [SECTION] RITER_CHAIN
// [SECTION] SENSOR
// [SECTION] ACTUATOR
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/inherited_facet.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <new>

TYPE_DESC* g_RiterChainType = nullptr;
TYPE_DESC* g_RelationType = nullptr;
TYPE_DESC* g_SensorType = nullptr;
TYPE_DESC* g_ActuatorType = nullptr;
TYPE_DESC* g_CompleteRelationType = nullptr;

//-------------------------------------------------------------------------
// [SECTION] Registrations
//-------------------------------------------------------------------------

namespace {

void DestroyChainRecord(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    if (!object)
        return;
    RITER_CHAIN* element = static_cast<RITER_CHAIN*>(object);
    RITER_CHAIN::Destroy(element);
    RITER_CHAIN::ReturnToPool(element);
}

// The actuator callback a name designates in the program's own registry;
// null and one log line for a name that is not exported there, or that names
// an export of another kind (the registry logs that refusal).
ACTUATOR_CALLBACK FindCallbackExport(const char* binder, const char* name)
{
    if (!name || IsExportOrdinal(name) || !name[0])
        return nullptr;
    bool refused = false;
    ACTUATOR_CALLBACK callback = MODULE_RECORD::Own().Find<EXPORT_KIND::ACTUATOR_CALLBACK>(name, &refused);
    if (!callback && !refused)
        LogPrintf("%s: no callback exported as \"%s\": left unbound\n", binder, name);
    return callback;
}

struct ENGINE_TYPES_STARTER {
    ENGINE_TYPES_STARTER() { RegisterRelationEngineTypes(); }
};
ENGINE_TYPES_STARTER g_engineTypesStarter;

} // namespace

void RegisterRelationEngineTypes()
{
    RITER_CHAIN::RegisterType();
    // RELATION and COMPLETE_RELATION come whole from the object model; the
    // relation dump record installs the relation's reference reader.
    g_RelationType = StaticType(ST_RELATION);
    SENSOR::RegisterType();
    ACTUATOR::RegisterType();
    g_CompleteRelationType = StaticType(ST_COMPLETE_RELATION);
}

//-------------------------------------------------------------------------
// [SECTION] RITER_CHAIN
//-------------------------------------------------------------------------

TYPE_DESC* RITER_CHAIN::RegisterType()
{
    TYPE_DESC* desc = StaticType(ST_RITER_CHAIN);
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(RITER_CHAIN)), DestroyChainRecord, nullptr, nullptr);
    g_RiterChainType = desc && desc->objectSize == static_cast<int32_t>(sizeof(RITER_CHAIN)) ? desc : nullptr;
    return g_RiterChainType;
}

RITER_CHAIN* RITER_CHAIN::Take()
{
    if (!g_RiterChainType)
        return nullptr;
    void* cell = g_RiterChainType->Take();
    if (!cell)
        return nullptr;
    RITER_CHAIN* element = static_cast<RITER_CHAIN*>(cell);
    element->next = nullptr;
    element->started = 0;
    return element;
}

RITER* RITER_CHAIN::Start(INTERFACEABLE* element, const uint32_t* walkMaskAddress,
                          const uint32_t* exclusionMaskAddress)
{
    if (started)
        Iterator()->~RITER();
    started = 0;
    RITER* iterator = new (iteratorStorage) RITER(element, walkMaskAddress, exclusionMaskAddress);
    started = 1;
    return iterator;
}

void RITER_CHAIN::Destroy(RITER_CHAIN* element)
{
    if (!element)
        return;
    // Collected first and finished deepest first, as a recursion would; a
    // chain that loops back stops at the first element met again.
    DYN_ARRAY<RITER_CHAIN*> chain;
    for (RITER_CHAIN* link = element->next; link && link != element; link = link->next) {
        bool seen = false;
        for (RITER_CHAIN* kept : chain)
            seen = seen || kept == link;
        if (seen)
            break;
        *chain.Push() = link;
    }
    element->next = nullptr;
    for (int32_t i = chain.count - 1; i >= 0; --i) {
        RITER_CHAIN* link = chain[i];
        link->next = nullptr;
        if (link->started)
            link->Iterator()->~RITER();
        link->started = 0;
        ReturnToPool(link);
    }
    if (element->started)
        element->Iterator()->~RITER();
    element->started = 0;
}

void RITER_CHAIN::ReturnToPool(RITER_CHAIN* element)
{
    if (element && g_RiterChainType)
        g_RiterChainType->Give(element);
}

//-------------------------------------------------------------------------
// [SECTION] SENSOR
//-------------------------------------------------------------------------

TYPE_DESC* SENSOR::GetType() const
{
    return g_SensorType;
}

TYPE_DESC* SENSOR::RegisterType()
{
    TYPE_DESC* desc = StaticType(ST_SENSOR);
    // The dump reference reader stays the one that restores nothing: a dumped
    // sensor comes back as no element.
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(SENSOR)), DestroyPooled<SENSOR>, ConstructInStorage<SENSOR>,
                      nullptr);
    g_SensorType = desc && desc->objectSize == static_cast<int32_t>(sizeof(SENSOR)) ? desc : nullptr;
    return g_SensorType;
}

SENSOR* SENSOR::Create(vMEMORY* memory)
{
    return CreateElement<SENSOR>(g_SensorType, memory);
}

void SENSOR::Bind(SENSOR* sensor, const char* firstName, const char* secondName)
{
    if (!sensor)
        return;
    sensor->firstCallback = FindCallbackExport("SENSOR", firstName);
    sensor->secondCallback = FindCallbackExport("SENSOR", secondName);
}

void SENSOR::SetCallbacks(SENSOR* sensor, ACTUATOR_CALLBACK first, ACTUATOR_CALLBACK second)
{
    if (!sensor)
        return;
    sensor->firstCallback = first;
    sensor->secondCallback = second;
}

SENSOR* SENSOR::GetInterface(INTERFACEABLE* element)
{
    return static_cast<SENSOR*>(GetFacet(element, g_SensorType));
}

SENSOR* SENSOR::FindInherited(INTERFACEABLE* element, CONCEPT* cls)
{
    if (!element)
        return nullptr;
    if (SENSOR* own = GetInterface(element))
        return own;
    return static_cast<SENSOR*>(
        FindInheritedFacet(CONCEPT::Cast(element), cls, [](CONCEPT* c) -> void* { return GetInterface(c); }));
}

SENSOR* RELATION::GetLinkSensor(RELATION* relation)
{
    return relation ? SENSOR::FindInherited(relation->data.L, nullptr) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] ACTUATOR
//-------------------------------------------------------------------------

ACTUATOR::~ACTUATOR() = default;

TYPE_DESC* ACTUATOR::GetType() const
{
    return g_ActuatorType;
}

TYPE_DESC* ACTUATOR::RegisterType()
{
    TYPE_DESC* desc = StaticType(ST_ACTUATOR);
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(ACTUATOR)), DestroyPooled<ACTUATOR>,
                      ConstructInStorage<ACTUATOR>, ACTUATOR::ReadDumpReference);
    g_ActuatorType = desc && desc->objectSize == static_cast<int32_t>(sizeof(ACTUATOR)) ? desc : nullptr;
    return g_ActuatorType;
}

ACTUATOR* ACTUATOR::Create(vMEMORY* memory)
{
    return CreateElement<ACTUATOR>(g_ActuatorType, memory);
}

ACTUATOR_CALLBACK ACTUATOR::Bind(ACTUATOR* actuator, const char* exportName)
{
    if (!actuator)
        return nullptr;
    // An ordinal in place of a name has no text to keep.
    const bool hasText = exportName && !IsExportOrdinal(exportName);
    actuator->name.Assign(hasText ? exportName : nullptr, -1);
    actuator->callback = FindCallbackExport("ACTUATOR", hasText ? exportName : nullptr);
    return actuator->callback;
}

int32_t ACTUATOR::WriteDumpFields(char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return -1;
    buffer[0] = 0;
    const char* text = name.c_str();
    if (!text[0])
        return 0;
    // The name, its escapes included, must fit the field's room; a name cut
    // short would bind another export when read back.
    const int32_t room = size < kActuatorNameRoom ? size : kActuatorNameRoom;
    int32_t used = 0;
    auto append = [&](char c) {
        if (used + 1 >= room)
            return false;
        buffer[used++] = c;
        buffer[used] = 0;
        return true;
    };
    bool fits = append('N') && append(':') && append('"');
    // Quotes and backslashes are escaped: written raw they would end the text
    // early and make the dump unreadable.
    for (const char* p = text; fits && *p; ++p)
        fits = ((*p != '"' && *p != '\\') || append('\\')) && append(*p);
    fits = fits && append('"') && append(',');
    if (!fits) {
        buffer[0] = 0;
        return -1;
    }
    return used;
}

INTERFACEABLE* ACTUATOR::ReadDumpReference(vMEMORY* memory, const JSON_NODE* record)
{
    ACTUATOR* actuator = Create(memory);
    if (!actuator)
        return nullptr;
    const uint32_t keyN = Crc32("N", -1, 0);
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keyN && (field->flags & kJsonText))
            Bind(actuator, field->value.text.chars);
    }
    return actuator;
}

ACTUATOR* ACTUATOR::GetInterface(INTERFACEABLE* element)
{
    return static_cast<ACTUATOR*>(GetFacet(element, g_ActuatorType));
}
