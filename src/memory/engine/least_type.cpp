// Completing a least-registered type (see least_type.h).
#include "memory/engine/least_type.h"

#include "core/named_cs.h"

void CompleteLeastType(TYPE_DESC* desc, int32_t objectSize, TYPE_DESTROY_HOOK destroyHook, TYPE_FACTORY factory,
                       TYPE_DUMP_READ_HOOK readHook)
{
    if (!desc || desc->objectSize != 0)
        return;
    CS_GUARD guard(desc->lock);
    // Cells of the least size handed out already would be too small.
    if (desc->pool.capacity != 0 || desc->pool.liveCount != 0)
        return;
    desc->pool.Init(objectSize, desc->pool.liveList);
    desc->objectSize = objectSize;
    desc->destroyHook = destroyHook;
    if (desc->HasClassTable())
        desc->factory = factory;
    if (readHook && desc->AsElementType())
        desc->dumpReadHook = readHook;
}
