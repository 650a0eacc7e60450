// END_RECORD_REF: a concept's reference to one of its end records, and
// END_LIST, the concept's list of them (CONCEPT::relationEnds).
//
// A million relations have three million end records, each listed once at
// its end concept: the list holds the records' 32-bit compact addresses
// (core/compact_address.h) rather than pointers. The record pool names each
// chunk's range as it makes it, so a record from the pool is always named.
#pragma once

#include "core/compact_address.h"
#include "core/dyn_array.h"

#include <cstddef>
#include <cstdint>

struct COMPLETE_RELATION;

// It reads as the record it names; null reads as 0. Plain bytes with no
// default, like the pointer it replaces, so that a list grows by the heap's
// reallocation and moves as bytes.
struct END_RECORD_REF {
    uint32_t compact;

    END_RECORD_REF() = default;
    END_RECORD_REF(COMPLETE_RELATION* entry) : compact(CompactAddressOf(entry)) {}
    END_RECORD_REF& operator=(COMPLETE_RELATION* entry)
    {
        compact = CompactAddressOf(entry);
        return *this;
    }
    COMPLETE_RELATION* Get() const { return static_cast<COMPLETE_RELATION*>(AddressOfCompact(compact)); }
    operator COMPLETE_RELATION*() const { return Get(); }
    COMPLETE_RELATION* operator->() const { return Get(); }
    friend bool operator==(END_RECORD_REF a, END_RECORD_REF b) { return a.compact == b.compact; }
    friend bool operator==(END_RECORD_REF a, const COMPLETE_RELATION* entry) { return a.Get() == entry; }
    friend bool operator==(END_RECORD_REF a, COMPLETE_RELATION* entry) { return a.Get() == entry; }
    friend bool operator==(END_RECORD_REF a, std::nullptr_t) { return a.compact == 0; }
};

static_assert(sizeof(END_RECORD_REF) == 4, "three million list entries: each byte counts");
static_assert(!kArrayConstructs<END_RECORD_REF>, "a list of references grows by reallocation");

using END_LIST = DYN_ARRAY<END_RECORD_REF>;
