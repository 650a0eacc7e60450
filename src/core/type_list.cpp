// Type descriptors' common part and the process-wide type list.
#include "core/type_list.h"

#include "core/crc32.h"
#include "core/object_store.h"

#include <cstdlib>
#include <cstring>
#include <new>

int32_t TypeFlagHookDefault()
{
    return 0;
}

TYPE_DESC_BASE::TYPE_DESC_BASE(const char* typeName, int32_t recordSize, char* ownedLockName)
    : objectSize(recordSize), lockName(ownedLockName), lock(ownedLockName)
{
    // No live list until the type asks for one (KeepLiveList).
    pool.Init(recordSize, POOL_LIVE_LIST_NONE);
    if (typeName) {
        name = typeName;
        nameLength = static_cast<int32_t>(std::strlen(typeName));
        id = Crc32(typeName, -1, 0);
    }
}

TYPE_DESC_BASE::~TYPE_DESC_BASE()
{
    // Only a descriptor whose construction did not complete is destroyed; an
    // entered one lives until the process ends.
    pool.FreeChunks();
    std::free(lockName);
}

void TYPE_DESC_BASE::KeepLiveList()
{
    CS_GUARD guard(lock);
    if (pool.capacity == 0 && pool.liveCount == 0)
        pool.Init(objectSize, POOL_LIVE_LIST_KEPT);
}

void TYPE_DESC_BASE::KeepCompactFreeLinks()
{
    CS_GUARD guard(lock);
    pool.KeepCompactFreeLinks();
}

void TYPE_DESC_BASE::NameChunksAhead()
{
    CS_GUARD guard(lock);
    pool.NameChunksAhead();
}

void* TYPE_DESC_BASE::Take()
{
    CS_GUARD guard(lock);
    return pool.Take();
}

void TYPE_DESC_BASE::Give(void* record)
{
    CS_GUARD guard(lock);
    pool.Give(record);
}

void TYPE_DESC_BASE::Reserve(int32_t n)
{
    CS_GUARD guard(lock);
    pool.Reserve(n);
}

int64_t TYPE_DESC_BASE::ChunkBytesFor(int64_t n)
{
    CS_GUARD guard(lock);
    return pool.ChunkBytesFor(n);
}

namespace {

// Asks the store for the list; only the module that creates it clears it.
TYPE_LIST* CreateTypeList()
{
    int32_t created = 0;
    void* object =
        GetOrAllocateGlobalModuleObject(Crc32("TypeList", -1, 0), static_cast<int32_t>(sizeof(TYPE_LIST)), &created);
    if (created)
        return new (object) TYPE_LIST();
    return static_cast<TYPE_LIST*>(object);
}

} // namespace

TYPE_LIST* GetTypeList()
{
    static TYPE_LIST* list = CreateTypeList();
    return list;
}

TYPE_DESC_BASE* TypeListFind(uint32_t id)
{
    TYPE_LIST* list = GetTypeList();
    for (int32_t i = 0; i < list->count; ++i)
        if ((*list)[i]->id == id)
            return (*list)[i];
    return nullptr;
}

int32_t TypeListPush(TYPE_DESC_BASE* desc)
{
    if (!desc)
        return -1;
    int32_t index = -1;
    *GetTypeList()->Push(&index) = desc;
    desc->listIndex = index;
    return index;
}
