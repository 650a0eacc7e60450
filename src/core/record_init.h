// Record initialisers: whole-record zeroing and the {1, value} records.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Sets every field of the record to zero. The name keeps the HTTP client's
// 28-byte connection record of the 32-bit layout; the record's own size is
// used, which pointers make larger in this build.
template <typename T>
void ZeroFill28(T* record)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain records are zeroed byte-wise");
    std::memset(static_cast<void*>(record), 0, sizeof(T));
}

// {1, value}: a one-element count and its value.
template <typename T>
struct ONE_VALUE_t {
    int32_t count;
    T value;

    constexpr explicit ONE_VALUE_t(T v) : count(1), value(v) {}
};
