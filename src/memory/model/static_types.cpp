// The one table of static type registrations, in the fixed order of the list.
#include "memory/model/static_types.h"

#include "core/common_heap.h"
#include "core/comparison_history.h"
#include "core/named_record_pool.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/emotion.h"
#include "memory/model/relation.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"

namespace {

// Dump-read hook of pooled element types that have nothing to read.
INTERFACEABLE* FindNothing(vMEMORY* memory, const JSON_NODE* record)
{
    (void)memory;
    (void)record;
    return nullptr;
}

// The debugger's heap copies of unresolved type.
void FreeHeapCopy(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    CommonHeapFree(object);
}

// The types whose instances the program walks: the description windows
// (recoloured after a debugger reload) and the emotions (listed by the
// memory's filter in their order). Every other pool only counts its cells.
void KeepLiveList(TYPE_DESC* desc)
{
    desc->KeepLiveList();
}

// The end records: 8 bytes, whose second word (the finished bit) a walk
// still reads after the release.
void KeepCompactFreeLinks(TYPE_DESC* desc)
{
    desc->KeepCompactFreeLinks();
}

// The records that others hold by compact address (RELATION_REF, a
// relation's update): their chunks are named while they live, so that a
// record that could not be named is never made.
void NameChunksAhead(TYPE_DESC* desc)
{
    desc->NameChunksAhead();
}

void ClearFlagHooks(TYPE_DESC* desc)
{
    desc->firstFlagHook = nullptr;
    desc->secondFlagHook = nullptr;
}

struct STATIC_ROW {
    TYPE_REGISTRATION registration;
    TYPE_INIT_CALLBACK callback;
};

template <typename T>
TYPE_REGISTRATION PooledElement(const char* name, TYPE_DUMP_READ_HOOK readHook = FindNothing,
                                TYPE_FLAG_HOOK first = nullptr, TYPE_FLAG_HOOK second = nullptr)
{
    return {name, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(T)), DestroyPooled<T>, ConstructInStorage<T>,
            readHook, first, second};
}

template <typename T>
TYPE_REGISTRATION RecordPool(const char* name, TYPE_FLAG_HOOK first = nullptr)
{
    return {name, TYPE_KIND_RECORD_POOL, static_cast<int32_t>(sizeof(T)), DestroyPooled<T>, nullptr, nullptr, first, nullptr};
}

template <typename T>
TYPE_REGISTRATION Singleton(const char* name)
{
    return {name, TYPE_KIND_SINGLETON, static_cast<int32_t>(sizeof(T)), DeleteSingleton<T>, ConstructTemporary<T>,
            nullptr, nullptr, nullptr};
}

// The least descriptor of a kind, for types whose classes come later.
TYPE_REGISTRATION Later(const char* name, TYPE_KIND kind, TYPE_FLAG_HOOK first = nullptr,
                        TYPE_FLAG_HOOK second = nullptr)
{
    return {name, kind, 0, nullptr, nullptr, kind == TYPE_KIND_POOLED_ELEMENT ? FindNothing : nullptr, first, second};
}

constexpr TYPE_KIND kPooled = TYPE_KIND_POOLED_ELEMENT;
constexpr TYPE_KIND kRecords = TYPE_KIND_RECORD_POOL;
constexpr TYPE_KIND kSingleton = TYPE_KIND_SINGLETON;

struct STATIC_TYPES {
    TYPE_DESC* desc[ST_COUNT] = {};
    TYPE_DESC_BASE* base[ST_COUNT] = {};
    const char* names[ST_COUNT] = {};

    STATIC_TYPES()
    {
        const STATIC_ROW rows[ST_COUNT] = {
            {Later("IM_DESC_WINDOW", kPooled), KeepLiveList},
            {Later("PERSONAL_REF", kPooled), nullptr},
            {Later("PERSONAL_MEMORY", kSingleton), nullptr},
            {Later("MEMORYGUI", kSingleton), nullptr},
            {Later("CONCEPT_GRAPH::C", kPooled), nullptr},
            {Later("CONCEPT_GRAPH::ELEM", kPooled), nullptr},
            {Later("CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM", kPooled), nullptr},
            {Later("CONCEPT_GRAPH", kRecords), nullptr},
            {Later("BEHAVIOUR", kPooled), nullptr},
            {Later("CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM::CAPSULE", kRecords), nullptr},
            {Later("ICONCEPT_UIDATA", kPooled), nullptr},
            {Later("PROXIMITY_DATA", kPooled), nullptr},
            {Later("NOTE", kRecords), nullptr},
            {Later("TODO_PANEL", kSingleton), nullptr},
            {Later("PEMROD", kSingleton), nullptr},
            {PooledElement<CONCEPT>("CONCEPT", FindConceptOfDumpRecord, TypeFlagHookOne, TypeFlagHookOne), nullptr},
            {PooledElement<DOUBLOON_t>("DOUBLOON_t"), nullptr},
            {PooledElement<IFLOAT>("IFLOAT"), nullptr},
            {PooledElement<ILINK>("ILINK", ILINK::ReadDump), nullptr},
            {RecordPool<INTERFACEABLE::CLUSTER>("INTERFACEABLE::CLUSTER"), nullptr},
            {RecordPool<MEMORY_UPDATE>("MEMORY_UPDATE", TypeFlagHookOne), NameChunksAhead},
            {PooledElement<IGARBAGE_COLLECTOR>("IGARBAGE_COLLECTOR"), nullptr},
            {Later("ACCESS_STRUCT_t", kRecords), nullptr},
            {Singleton<vMEMORY>("vMEMORY"), nullptr},
            {{"INTERFACEABLE", kPooled, static_cast<int32_t>(sizeof(INTERFACEABLE)), DestroyHeapCopy<INTERFACEABLE>,
              ConstructInStorage<INTERFACEABLE>, FindNothing, nullptr, nullptr},
             nullptr},
            {{"BASE_TYPE_t", kRecords, static_cast<int32_t>(sizeof(BASE_TYPE_t)), FreeHeapCopy, nullptr, nullptr,
              nullptr, nullptr},
             ClearFlagHooks},
            {PooledElement<USER>("USER"), nullptr},
            {Later("PIPELINE_ELEM", kRecords), nullptr},
            {Later("BRACKET", kRecords), nullptr},
            {Later("INFO_SOURCE", kRecords), nullptr},
            {Singleton<MEMORY>("MEMORY"), nullptr},
            {PooledElement<IEMOTION>("IEMOTION"), KeepLiveList},
            {Later("RITER_CHAIN", kRecords), nullptr},
            {PooledElement<RELATION>("RELATION", FindNothing, TypeFlagHookOne), NameChunksAhead},
            {Later("SENSOR", kPooled), nullptr},
            {Later("ACTUATOR", kPooled), nullptr},
            {RecordPool<COMPLETE_RELATION>("COMPLETE_RELATION"), KeepCompactFreeLinks},
            {Later("NLG::NLG_TEST", kRecords), nullptr},
            {Later("TEST", kRecords), nullptr},
            {Later("CONJUGATION_TEST", kRecords), nullptr},
            {Later("ITIME", kPooled), nullptr},
            {Later("IPOSITION3D", kPooled), nullptr},
            {Later("TAL::INSTANCE", kPooled), nullptr},
            {Later("TAL::MODEL::STRUCTURE", kPooled), nullptr},
            {Later("TAL::MODEL", kRecords), nullptr},
            {Later("DIALOG::SCENARIO", kRecords), nullptr},
            {Later("DIALOG::SITUATION", kRecords), nullptr},
            {Later("GENERATED_SENTENCE", kPooled), nullptr},
            {Later("GENERATED_WORD_GROUP", kPooled), nullptr},
            {Later("GENERATED_WORD", kRecords), nullptr},
            {Later("NLG::HARDCODE", kRecords), nullptr},
            {Later("WORD_SNIPPET", kPooled), nullptr},
            {Later("WORD_PREFIX", kPooled, nullptr, TypeFlagHookOne), nullptr},
            {Later("WORD_ROOT", kPooled, nullptr, TypeFlagHookOne), nullptr},
            {Later("WORD_SUFFIX", kPooled, nullptr, TypeFlagHookOne), nullptr},
            {Later("ENDING_TAB", kRecords), nullptr},
            {Later("ASSOCIATION", kPooled), nullptr},
            {Later("WORD_TYPE", kPooled), nullptr},
            {Later("COMPARISON_HISTORY", kRecords), nullptr}, // the core's record pool: registered below
            {Later("PTR_ARRAY", kRecords), nullptr},
            {Later("REL_CORE_PTR", kRecords), nullptr},
            {Later("MEMORY_DEBUGGER", kSingleton), nullptr},
        };
        for (int32_t i = 0; i < ST_COUNT; ++i) {
            names[i] = rows[i].registration.name;
            if (i == ST_COMPARISON_HISTORY) {
                // The core owns this pool and registers it as a plain record
                // pool; registering it here the core's way keeps its index
                // whichever of the two runs first.
                base[i] = RegisterNamedRecordPool(nullptr, names[i], kComparisonHistoryRecordSize);
                continue;
            }
            desc[i] = RegisterType(rows[i].callback, rows[i].registration);
            base[i] = desc[i];
        }
        for (int32_t i = 0; i < ST_COUNT; ++i)
            g_StaticTypeDescs[i] = desc[i];
    }
};

STATIC_TYPES& Types()
{
    static STATIC_TYPES types;
    return types;
}

// Registers the list at start-up ahead of every default-priority static
// initialiser (the core's own pool registrations included), so the list
// indices are the fixed ones whatever the link order.
struct STATIC_TYPES_STARTER {
    STATIC_TYPES_STARTER() { Types(); }
};
STATIC_TYPES_STARTER g_staticTypesStarter __attribute__((init_priority(101)));

} // namespace

TYPE_DESC* g_StaticTypeDescs[ST_COUNT] = {};

TYPE_DESC* RegisteredStaticType(STATIC_TYPE which)
{
    if (which < 0 || which >= ST_COUNT)
        return nullptr;
    return Types().desc[which];
}

TYPE_DESC_BASE* StaticTypeBase(STATIC_TYPE which)
{
    if (which < 0 || which >= ST_COUNT)
        return nullptr;
    return Types().base[which];
}

const char* StaticTypeName(STATIC_TYPE which)
{
    if (which < 0 || which >= ST_COUNT)
        return nullptr;
    return Types().names[which];
}
