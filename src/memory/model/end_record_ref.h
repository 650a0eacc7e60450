// END_RECORD_REF: a concept's reference to one of its end records, and
// END_LIST, the concept's list of them (CONCEPT::relationEnds).
//
// A million relations have three million end records, each listed once at
// its end concept: the list holds the records' 32-bit compact addresses
// (core/compact_address.h) rather than pointers. The record pool names each
// chunk's range as it makes it, so a record from the pool is always named.
#pragma once

#include "core/compact_pointer.h"
#include "core/dyn_array.h"

#include <cstddef>
#include <cstdint>

struct COMPLETE_RELATION;

// It reads as the record it names; null reads as 0.
using END_RECORD_REF = COMPACT_POINTER<COMPLETE_RELATION>;

static_assert(sizeof(END_RECORD_REF) == 4, "three million list entries: each byte counts");
static_assert(!kArrayConstructs<END_RECORD_REF>, "a list of references grows by reallocation");

using END_LIST = DYN_ARRAY<END_RECORD_REF>;
