// Record types that the object model enters in the type list by name only
// (a least descriptor, no size): the code that owns the record gives the
// size before the first cell is taken.
#pragma once

#include "memory/model/static_types.h"

#include <cstdint>

// The type's descriptor, its records and pool made `size` bytes on first use;
// null when the type is missing or its pool already serves smaller records.
TYPE_DESC* SizedRecordType(STATIC_TYPE which, int32_t size);
