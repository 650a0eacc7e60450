// Named record pools: a pool of fixed-size records registered by name in the
// type list, with its lock "%s CS".
//
// Users take and give records through the descriptor (TYPE_DESC_BASE::Take,
// Give, Reserve), which hold the type lock around the pool.
#pragma once

#include "core/type_list.h"

#include <cstdint>

using NAMED_RECORD_POOL_INIT = void (*)(TYPE_DESC_BASE* type);

// The descriptor registered under name: the one already in TypeList when the
// name's identifier is found there (nothing built, init not called), else a
// new one (empty pool, lock "%s CS", default hooks, init called when not null
// before it enters TypeList). Returns null when name is null, when the heap
// refuses, or when the registered type's records are smaller than
// recordSize (its cells could not hold them).
TYPE_DESC_BASE* RegisterNamedRecordPool(NAMED_RECORD_POOL_INIT init, const char* name, int32_t recordSize);

// The destroy hook of named record pools: gives the record back under the
// type lock.
void NamedRecordPoolDestroy(TYPE_DESC_BASE* type, void* record);
