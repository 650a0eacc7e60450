// Record types sized by the code that owns their records.
#include "memory/model/record_type.h"

#include "core/named_cs.h"
#include "memory/model/type_registry.h"

TYPE_DESC* SizedRecordType(STATIC_TYPE which, int32_t size)
{
    TYPE_DESC* desc = StaticType(which);
    if (!desc)
        return nullptr;
    CS_GUARD guard(desc->lock);
    if (desc->objectSize < size) {
        // Cells already handed out are of the old size: they cannot grow.
        if (desc->pool.capacity != 0 || desc->pool.liveCount != 0)
            return nullptr;
        desc->objectSize = size;
        desc->pool.Init(size, desc->pool.liveList);
    }
    return desc;
}
