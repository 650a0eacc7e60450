// A pointer held as a 32-bit compact address (core/compact_address.h): half
// a word in a record of millions, read and written as the pointer it names.
//
// The pointee must be 8-byte aligned. Assigning an address the table cannot
// name stores 0, which reads back null: whoever makes a record that must not
// lose its pointer checks the word where the record is made.
//
// Plain bytes with no default value, like the pointer it replaces, so that an
// array of them grows by reallocation and moves as bytes: a field that must
// start null says so (`COMPACT_POINTER<T> p{};`).
#pragma once

#include "core/compact_address.h"

#include <cstddef>
#include <cstdint>

template <typename T>
struct COMPACT_POINTER {
    uint32_t compact;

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
    // Whether it names anything, read from the word without decoding it.
    explicit operator bool() const { return compact != 0; }
    friend bool operator==(COMPACT_POINTER a, COMPACT_POINTER b) { return a.compact == b.compact; }
    friend bool operator==(COMPACT_POINTER a, const T* pointer) { return a.Get() == pointer; }
    friend bool operator==(COMPACT_POINTER a, T* pointer) { return a.Get() == pointer; }
    friend bool operator==(COMPACT_POINTER a, std::nullptr_t) { return a.compact == 0; }
};
