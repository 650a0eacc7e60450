// The debugger's registered types and the class-table index of every
// registered type.
//
// Index of this file:
// [SECTION] Registration
// [SECTION] Class tables
#include "debugger/debugger_types.h"

#include "core/common_heap.h"
#include "memory/engine/least_type.h"
#include "memory/model/interfaceable.h"
#include "memory/model/pipeline.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

static_assert(sizeof(PTR_ARRAY) == sizeof(DYN_ARRAY<INTERFACEABLE*>), "a pointer array is a DYN_ARRAY");
static_assert(offsetof(PTR_ARRAY, elements) == offsetof(DYN_ARRAY<INTERFACEABLE*>, data),
              "a pointer array is a DYN_ARRAY");

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

// A pointer array's record goes back to its pool after its elements.
void DestroyPtrArray(TYPE_DESC_BASE* type, void* object)
{
    if (!object)
        return;
    PTR_ARRAY* array = static_cast<PTR_ARRAY*>(object);
    CommonHeapFree(array->elements);
    array->elements = nullptr;
    type->Give(object);
}

void DestroyRelCorePtr(TYPE_DESC_BASE* type, void* object)
{
    if (object)
        type->Give(object);
}

struct DEBUGGER_TYPES_STARTER {
    DEBUGGER_TYPES_STARTER() { CompleteDebuggerTypes(); }
};
DEBUGGER_TYPES_STARTER g_debuggerTypesStarter;

} // namespace

void CompleteDebuggerTypes()
{
    CompleteLeastType(StaticType(ST_PTR_ARRAY), static_cast<int32_t>(sizeof(PTR_ARRAY)), DestroyPtrArray, nullptr,
                      nullptr);
    CompleteLeastType(StaticType(ST_REL_CORE_PTR), static_cast<int32_t>(sizeof(REL_CORE_PTR)), DestroyRelCorePtr,
                      nullptr, nullptr);
    // The pipeline's records get their size at their first use; a debugger
    // that runs no memory of its own must know it before comparing types.
    PIPELINE_ELEM::FixRecordSize();
}

TYPE_DESC* PtrArrayType()
{
    return DescOfSize<PTR_ARRAY>(StaticType(ST_PTR_ARRAY));
}

TYPE_DESC* RelCorePtrType()
{
    return DescOfSize<REL_CORE_PTR>(StaticType(ST_REL_CORE_PTR));
}

//-------------------------------------------------------------------------
// [SECTION] Class tables
//-------------------------------------------------------------------------

namespace {

struct CLASS_TABLES {
    std::mutex lock;
    int32_t typesSeen = 0; // TypeList entries indexed so far
    std::map<const TYPE_DESC*, const void*> tableOfType;
    std::map<const void*, TYPE_DESC*> typeOfTable;
};

CLASS_TABLES& ClassTables()
{
    static CLASS_TABLES* tables = new CLASS_TABLES; // read until the process ends
    return *tables;
}

// The first word of a temporary object of the type, whose elements belong to
// a temporary memory (which touches no list and no cluster).
const void* ReadClassTable(TYPE_DESC* desc)
{
    if (!desc->HasClassTable() || !desc->factory || desc->objectSize < static_cast<int32_t>(sizeof(void*)))
        return nullptr;
    vMEMORY temporaryOwner{vMEMORY::TEMPORARY_TAG{}};
    void* storage = ::operator new(static_cast<size_t>(desc->objectSize), std::align_val_t{16});
    std::memset(storage, 0, static_cast<size_t>(desc->objectSize));
    void* object = desc->factory(storage, &temporaryOwner);
    const void* table = nullptr;
    if (object) {
        std::memcpy(&table, object, sizeof table);
        if (desc->kind == TYPE_KIND_SINGLETON)
            static_cast<vMEMORY*>(object)->~vMEMORY();
        else
            static_cast<INTERFACEABLE*>(object)->~INTERFACEABLE();
    }
    ::operator delete(storage, std::align_val_t{16});
    return table;
}

// Indexes the types registered since the last call.
void IndexNewTypes(CLASS_TABLES& tables)
{
    TYPE_LIST* list = GetTypeList();
    if (!list)
        return;
    for (; tables.typesSeen < list->count; ++tables.typesSeen) {
        TYPE_DESC_BASE* base = (*list)[tables.typesSeen];
        TYPE_DESC* desc = base ? TypeDescFindById(base->id) : nullptr;
        if (!desc || desc != base)
            continue; // a plain record pool of the core: no class
        if (const void* table = ReadClassTable(desc)) {
            tables.tableOfType[desc] = table;
            // Two descriptors of one class (a type registered under two names
            // with one class): the first keeps the table.
            tables.typeOfTable.emplace(table, desc);
        }
    }
}

} // namespace

const void* ClassTableOfType(const TYPE_DESC* desc)
{
    if (!desc)
        return nullptr;
    CLASS_TABLES& tables = ClassTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    IndexNewTypes(tables);
    auto found = tables.tableOfType.find(desc);
    return found == tables.tableOfType.end() ? nullptr : found->second;
}

TYPE_DESC* TypeOfClassTable(const void* classTable)
{
    if (!classTable)
        return nullptr;
    CLASS_TABLES& tables = ClassTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    IndexNewTypes(tables);
    auto found = tables.typeOfTable.find(classTable);
    return found == tables.typeOfTable.end() ? nullptr : found->second;
}
