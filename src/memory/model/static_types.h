// The statically registered types: their fixed registration order (the list
// indices that dump files and the debugger see) and their descriptors.
//
// All 62 registrations run from one table in one translation unit, so the
// order never depends on the linker's file order. Types whose classes belong
// to later subsystems (panels, language, dialog, behaviour, debugger, relation
// engine) are entered by name with the least descriptor of their kind: no
// object size, no factory and, for pooled elements, a dump-read hook that
// finds nothing, so that their indices hold until their owners fill them in.
#pragma once

#include "memory/model/type_registry.h"

enum STATIC_TYPE : int32_t {
    ST_IM_DESC_WINDOW,
    ST_PERSONAL_REF,
    ST_PERSONAL_MEMORY,
    ST_MEMORYGUI,
    ST_CONCEPT_GRAPH_C,
    ST_CONCEPT_GRAPH_ELEM,
    ST_CONCEPT_GRAPH_NETWORK_ELEM,
    ST_CONCEPT_GRAPH,
    ST_BEHAVIOUR,
    ST_CONCEPT_GRAPH_CAPSULE,
    ST_ICONCEPT_UIDATA,
    ST_PROXIMITY_DATA,
    ST_NOTE,
    ST_TODO_PANEL,
    ST_PEMROD,
    ST_CONCEPT,
    ST_DOUBLOON_t,
    ST_IFLOAT,
    ST_ILINK,
    ST_CLUSTER,
    ST_MEMORY_UPDATE,
    ST_IGARBAGE_COLLECTOR,
    ST_ACCESS_STRUCT_t,
    ST_vMEMORY,
    ST_INTERFACEABLE,
    ST_BASE_TYPE_t,
    ST_USER,
    ST_PIPELINE_ELEM,
    ST_BRACKET,
    ST_INFO_SOURCE,
    ST_MEMORY,
    ST_IEMOTION,
    ST_RITER_CHAIN,
    ST_RELATION,
    ST_SENSOR,
    ST_ACTUATOR,
    ST_COMPLETE_RELATION,
    ST_NLG_TEST,
    ST_TEST,
    ST_CONJUGATION_TEST,
    ST_ITIME,
    ST_IPOSITION3D,
    ST_TAL_INSTANCE,
    ST_TAL_MODEL_STRUCTURE,
    ST_TAL_MODEL,
    ST_DIALOG_SCENARIO,
    ST_DIALOG_SITUATION,
    ST_GENERATED_SENTENCE,
    ST_GENERATED_WORD_GROUP,
    ST_GENERATED_WORD,
    ST_NLG_HARDCODE,
    ST_WORD_SNIPPET,
    ST_WORD_PREFIX,
    ST_WORD_ROOT,
    ST_WORD_SUFFIX,
    ST_ENDING_TAB,
    ST_ASSOCIATION,
    ST_WORD_TYPE,
    ST_COMPARISON_HISTORY,
    ST_PTR_ARRAY,
    ST_REL_CORE_PTR,
    ST_MEMORY_DEBUGGER,
    ST_COUNT
};
static_assert(ST_COUNT == 62, "62 static registrations");

// Registers every static type on first call (in the order above) and answers
// the descriptor of one of them; null when its registration failed.
TYPE_DESC* RegisteredStaticType(STATIC_TYPE which);
// The descriptors once registered, by list index (null before): the element
// code asks for its types at every step, so the common answer is one load.
extern TYPE_DESC* g_StaticTypeDescs[ST_COUNT];
inline TYPE_DESC* StaticType(STATIC_TYPE which)
{
    if (static_cast<uint32_t>(which) < static_cast<uint32_t>(ST_COUNT))
        if (TYPE_DESC* desc = g_StaticTypeDescs[which])
            return desc;
    return RegisteredStaticType(which);
}
// Descriptor of any static type, the core's plain record pool
// (COMPARISON_HISTORY, for which StaticType answers null) included.
TYPE_DESC_BASE* StaticTypeBase(STATIC_TYPE which);
// Registered name of a static type.
const char* StaticTypeName(STATIC_TYPE which);
