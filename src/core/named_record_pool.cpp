// Named record pools: registration by name and the pool's destroy hook.
#include "core/named_record_pool.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/format.h"

#include <cstdlib>
#include <new>

void NamedRecordPoolDestroy(TYPE_DESC_BASE* type, void* record)
{
    if (type)
        type->Give(record);
}

TYPE_DESC_BASE* RegisterNamedRecordPool(NAMED_RECORD_POOL_INIT init, const char* name, int32_t recordSize)
{
    if (!name)
        return nullptr;
    if (TYPE_DESC_BASE* found = TypeListFind(Crc32(name, -1, 0))) {
        // A second registration shares the first descriptor; one asking for
        // larger records than its cells hold would overrun them.
        return found->objectSize >= recordSize ? found : nullptr;
    }

    char* lockName = FormatAlloc("%s CS", name);
    if (!lockName)
        return nullptr;
    void* storage = CommonHeapAlloc(sizeof(TYPE_DESC_BASE));
    if (!storage) {
        std::free(lockName);
        return nullptr;
    }
    TYPE_DESC_BASE* type = new (storage) TYPE_DESC_BASE(name, recordSize, lockName);
    type->destroyHook = NamedRecordPoolDestroy;
    if (init)
        init(type);
    TypeListPush(type);
    return type;
}
