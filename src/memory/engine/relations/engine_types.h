// The relation engine's registered types: the chained iterator record
// (`RITER_CHAIN`), the registrations of `RELATION` and `COMPLETE_RELATION`,
// and the two attachments that bind a concept to callbacks exported by name,
// `SENSOR` and `ACTUATOR`.
//
// Index of this file:
// [SECTION] Registrations
// [SECTION] RITER_CHAIN
// [SECTION] SENSOR
// [SECTION] ACTUATOR
//
// The object model enters these types in `TypeList` at their fixed indices in
// their least form; the registrations here give them their records, pools
// and hooks. A callback name only ever reaches the actuator callbacks of the
// program's own export registry (core/exports.h): a name read from a dump
// cannot select any other code, nor an export of another kind. Everything
// runs under the memory lock except the pool operations, which take the
// type's own lock ("%s CS").
#pragma once

#include "core/exports.h"
#include "core/text.h"
#include "memory/model/concept.h"
#include "memory/model/riter.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Registrations
//-------------------------------------------------------------------------

// The descriptors of the five types, set by their registrations (null until
// then, or when the object model did not register the name).
extern TYPE_DESC* g_RiterChainType;
extern TYPE_DESC* g_RelationType;
extern TYPE_DESC* g_SensorType;
extern TYPE_DESC* g_ActuatorType;
extern TYPE_DESC* g_CompleteRelationType;

// Registers all five in their fixed order (RITER_CHAIN, RELATION, SENSOR,
// ACTUATOR, COMPLETE_RELATION); runs at start-up, may be called again.
void RegisterRelationEngineTypes();

//-------------------------------------------------------------------------
// [SECTION] RITER_CHAIN
//-------------------------------------------------------------------------

// A pooled iterator and the link to the next chain element. The record comes
// from the pool uninitialised; its iterator exists only once started.
struct RITER_CHAIN {
    alignas(RITER) unsigned char iteratorStorage[sizeof(RITER)];
    RITER_CHAIN* next;
    // The iterator was constructed in the record: only then is it finished.
    int32_t started;

    static TYPE_DESC* RegisterType();

    // A record from the type's pool (taken under its lock, linked at the head
    // of the pool's live list) with no iterator and no next element; null
    // when the type is not registered or the heap refuses a chunk.
    static RITER_CHAIN* Take();
    // Starts the record's iterator on element (finishing the one it held).
    RITER* Start(INTERFACEABLE* element, const uint32_t* walkMaskAddress, const uint32_t* exclusionMaskAddress);
    RITER* Iterator() { return started ? reinterpret_cast<RITER*>(iteratorStorage) : nullptr; }

    // The chain after this element is destroyed and given back, deepest
    // first, then this element's iterator is finished.
    static void Destroy(RITER_CHAIN* element);
    // Unlinks the record from the pool's live list and frees its cell.
    static void ReturnToPool(RITER_CHAIN* element);
};

//-------------------------------------------------------------------------
// [SECTION] SENSOR
//-------------------------------------------------------------------------

struct SENSOR : INTERFACEABLE {
    // A sensor's callbacks are element callbacks of the actuator's form: the
    // only callbacks on a memory element the registry holds.
    ACTUATOR_CALLBACK firstCallback = nullptr;
    ACTUATOR_CALLBACK secondCallback = nullptr;

    explicit SENSOR(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    static TYPE_DESC* RegisterType();
    // A new sensor from the pool, entered in the memory's SENSOR table.
    static SENSOR* Create(vMEMORY* memory);

    // Each callback becomes the actuator callback exported under its name; a
    // name that is not exported as one (or no name) leaves that callback null.
    static void Bind(SENSOR* sensor, const char* firstName, const char* secondName);
    static void SetCallbacks(SENSOR* sensor, ACTUATOR_CALLBACK first, ACTUATOR_CALLBACK second);

    // The element itself when it is a sensor, else the sensor of its cluster.
    static SENSOR* GetInterface(INTERFACEABLE* element);
    // The element's sensor, else the first one found depth first through its
    // parents (only parents that are a kind of cls, any parent without cls).
    static SENSOR* FindInherited(INTERFACEABLE* element, CONCEPT* cls);
};

//-------------------------------------------------------------------------
// [SECTION] ACTUATOR
//-------------------------------------------------------------------------

// Room of the name field in a dump record.
constexpr int32_t kActuatorNameRoom = 256;

struct ACTUATOR : INTERFACEABLE {
    ACTUATOR_CALLBACK callback = nullptr;
    // The bound name, kept even when nothing is exported under it, so that a
    // save writes it back and a later program can bind it.
    STRING name;

    explicit ACTUATOR(vMEMORY* owner) : INTERFACEABLE(owner) {}
    ~ACTUATOR() override;
    TYPE_DESC* GetType() const override;
    // The field "N" with the bound name; nothing for an empty name, -1 when
    // it does not fit.
    int32_t WriteDumpFields(char* buffer, int32_t size) override;

    static TYPE_DESC* RegisterType();
    // A new actuator from the pool with an empty name, entered in the
    // memory's ACTUATOR table; null when the pool cannot supply one.
    static ACTUATOR* Create(vMEMORY* memory);
    // Copies the name and answers the callback: the actuator callback exported
    // under that name, or null (logged) when the program exports nothing under
    // it or an export of another kind (a data block, a demo panel).
    static ACTUATOR_CALLBACK Bind(ACTUATOR* actuator, const char* exportName);
    // The dump's reference reader: a new actuator bound to each "N" field of
    // the record in turn (the last one wins).
    static INTERFACEABLE* ReadDumpReference(vMEMORY* memory, const JSON_NODE* record);
    static ACTUATOR* GetInterface(INTERFACEABLE* element);
};
