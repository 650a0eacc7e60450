// ACCESS_STRUCT_t: construction with its own descriptor, resolution by name
// id and the cache kept by the cluster notifications.
#include "memory/model/access_struct.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include "core/type_list.h"

#include <cstring>
#include <mutex>
#include <new>

ACCESS_STRUCT_t::ACCESS_STRUCT_t(vMEMORY* owner) : INTERFACEABLE(owner)
{
    if (vMEMORY::IsLive(owner)) {
        descriptor = new (std::nothrow) TYPE_DESC(TYPE_KIND_ELEMENT, nullptr, sizeof(ACCESS_STRUCT_t), nullptr);
        if (descriptor) {
            descriptor->memoryOwned = 0;
            descriptor->dumpReadHook = &ACCESS_STRUCT_t::ReadDumpHook;
        }
    }
}

ACCESS_STRUCT_t::ACCESS_STRUCT_t(vMEMORY* owner, const char* name) : ACCESS_STRUCT_t(owner)
{
    targetType = StaticType(ST_CONCEPT);
    nameId = name ? Crc32(name, -1, 0) : 0;
    cacheKind = CACHE_CONCEPT;
}

ACCESS_STRUCT_t::ACCESS_STRUCT_t(vMEMORY* owner, CACHE_KIND kind) : ACCESS_STRUCT_t(owner)
{
    targetType = StaticType(kind == CACHE_USER ? ST_USER : ST_CONCEPT);
    cacheKind = kind;
}

ACCESS_STRUCT_t::~ACCESS_STRUCT_t()
{
    // Leave the cluster while the descriptor still answers GetType.
    if (cluster)
        CLUSTER::Remove(cluster, this, 1, 0);
    element = nullptr;
    if (descriptor && descriptor->listIndex == -1)
        delete descriptor;
    descriptor = nullptr;
}

TYPE_DESC* ACCESS_STRUCT_t::GetType() const
{
    // A handle without a live owner has no descriptor of its own; the
    // registered type keeps the cluster code from meeting a null type.
    return descriptor ? descriptor : StaticType(ST_ACCESS_STRUCT_t);
}

void ACCESS_STRUCT_t::OnClusterChanged()
{
    switch (cacheKind) {
    case CACHE_CONCEPT:
        element = CONCEPT::GetInterface(this);
        break;
    case CACHE_USER:
        element = INTERFACEABLE::GetInterface(this, StaticType(ST_USER));
        break;
    case CACHE_NOTHING:
        break;
    }
}

float ACCESS_STRUCT_t::Similarity(INTERFACEABLE*, uint32_t mode)
{
    return (mode & 1) ? 1.0f : 0.0f;
}

float ACCESS_STRUCT_t::Compare(INTERFACEABLE*, uint32_t)
{
    return -1.0f;
}

void ACCESS_STRUCT_t::Resolve()
{
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    if (!memory || !targetType || nameId == 0)
        return;
    TYPE_TABLE* table = memory->GetTableFor(targetType);
    if (!table)
        return;
    const ID_TREE& names = table->keyMap;
    if (missedMap == &names && missedAtInsert == names.insertCount)
        return;
    const ID_TREE_NODE* node = names.Find(nameId);
    if (!node) {
        missedMap = &names;
        missedAtInsert = names.insertCount;
        return;
    }
    // A node whose element left keeps value 0 and is filled again in place,
    // with no insert: that miss is not kept.
    auto* found = reinterpret_cast<INTERFACEABLE*>(node->value);
    if (!found)
        return;
    INTERFACEABLE::Attach(found, this, 1);
    element = found;
}

void ACCESS_STRUCT_t::RegisterTypeName(const char* typeName)
{
    if (!typeName || !*typeName)
        return;
    const uint32_t typeId = Crc32(typeName, -1, 0);
    // The type list holds descriptors of several kinds; only one entered here
    // is known to be a TYPE_DESC, so the handles keep their own record of it.
    static std::mutex registeredLock;
    static TYPE_DESC* registered = nullptr;
    std::lock_guard<std::mutex> guard(registeredLock);
    TYPE_DESC* found = registered && registered->id == typeId && TypeListFind(typeId) == registered ? registered : nullptr;
    if (found) {
        if (descriptor && descriptor->listIndex == -1)
            delete descriptor;
        descriptor = found;
    } else if (descriptor) {
        descriptor->name = typeName;
        descriptor->nameLength = static_cast<int32_t>(std::strlen(typeName));
        descriptor->id = typeId;
        descriptor->objectSize = sizeof(ACCESS_STRUCT_t);
        descriptor->memoryOwned = 0;
        descriptor->dumpReadHook = &ACCESS_STRUCT_t::ReadDumpHook;
        TypeListPush(descriptor);
        if (!registered && descriptor->listIndex != -1) {
            registered = descriptor; // entered: lives as long as the process
            // The dump names the handle's type by id: make it findable.
            AdoptTypeDesc(descriptor);
        }
    }
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_ACCESS_STRUCT_t)) : nullptr;
    if (!table || !descriptor)
        return;
    if (ID_TREE_NODE* node = table->keyMap.Find(descriptor->id))
        node->value = reinterpret_cast<uintptr_t>(this);
    else
        table->keyMap.Insert(descriptor->id, reinterpret_cast<uintptr_t>(this));
}

int32_t ACCESS_STRUCT_t::WriteDumpFields(char* buffer, int32_t size)
{
    if (!buffer || size < kDumpValueMax)
        return -1;
    buffer[0] = 0;
    if (!descriptor || descriptor->id == 0)
        return 0;
    return DumpWriteInt64(buffer, "NC", static_cast<int64_t>(descriptor->id), 0);
}

INTERFACEABLE* ACCESS_STRUCT_t::ReadDumpHook(vMEMORY* owner, const JSON_NODE* record)
{
    static const uint32_t kNcKey = Crc32("NC", -1, 0);
    MEMORY* memory = owner ? vMEMORY::FindMemory(owner) : nullptr;
    const JSON_NODE* field = record ? JSON_NODE::FindChild(record, kNcKey) : nullptr;
    if (!memory || !field)
        return nullptr;
    const uint32_t id = static_cast<uint32_t>(DumpReadInt64(field));
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_ACCESS_STRUCT_t));
    ID_TREE_NODE* node = (table && id != 0) ? table->keyMap.Find(id) : nullptr;
    return node ? reinterpret_cast<INTERFACEABLE*>(node->value) : nullptr;
}
