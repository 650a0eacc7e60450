// A pointer held as a 32-bit compact address (core/compact_address.h): half
// a word in a record of millions, read and written as the pointer it names.
//
// The pointee must be 8-byte aligned. Assigning an address the table cannot
// name stores 0, which reads back null: whoever makes a record that must not
// lose its pointer checks the word where the record is made.
#pragma once

#include "core/compact_address.h"

#include <cstdint>

template <typename T>
struct COMPACT_POINTER {
    uint32_t compact = 0;

    COMPACT_POINTER() = default;
    COMPACT_POINTER(T* pointer) : compact(CompactAddressOf(pointer)) {}
    COMPACT_POINTER& operator=(T* pointer)
    {
        compact = CompactAddressOf(pointer);
        return *this;
    }
    T* Get() const { return static_cast<T*>(AddressOfCompact(compact)); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
};
