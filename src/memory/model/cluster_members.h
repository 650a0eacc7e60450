// CLUSTER_MEMBERS: the member array of a cluster, with room for one member
// inside the array itself.
//
// Most clusters have one member (a relation weighted or named on its own):
// a heap block for that one pointer would cost a minimum heap block each.
// The array keeps DYN_ARRAY's three fields {count, capacity, data}; while the
// capacity is at most 1 the data word holds the member itself, and a second
// member moves both to a heap block of 3, growing from there as DYN_ARRAY
// does ((capacity*3+3)/2) and never shrinking but by Free. Elements are
// pointers: they are copied, never constructed. Data() is the array's first
// element wherever it lives, so an inline array must not be moved by a byte
// copy while someone holds Data().
#pragma once

#include "core/common_heap.h"

#include <cstdint>
#include <cstring>

template <typename T>
struct CLUSTER_MEMBERS {
    int32_t count = 0;
    int32_t capacity = 0; // 0 or 1: the member is inline
    union {
        T* data = nullptr; // capacity > 1
        T inlineMember;    // capacity <= 1
    };

    CLUSTER_MEMBERS() = default;
    CLUSTER_MEMBERS(const CLUSTER_MEMBERS&) = delete;
    CLUSTER_MEMBERS& operator=(const CLUSTER_MEMBERS&) = delete;
    ~CLUSTER_MEMBERS() { Free(); }

    bool IsInline() const { return capacity <= 1; }
    T* Data() { return IsInline() ? &inlineMember : data; }
    const T* Data() const { return IsInline() ? &inlineMember : data; }
    T& operator[](int32_t i) { return Data()[i]; }
    const T& operator[](int32_t i) const { return Data()[i]; }
    T* begin() { return Data(); }
    T* end() { return Data() + count; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + count; }

    // Forgets the storage without releasing it (a byte copy's header).
    void InitEmpty()
    {
        count = 0;
        capacity = 0;
        data = nullptr;
    }

    // Room for n members, exactly (inline for 1); callers only grow.
    void Reserve(int32_t n)
    {
        if (n <= capacity)
            return;
        if (n <= 1) {
            capacity = 1;
            return;
        }
        T* block = static_cast<T*>(CommonHeapAlloc(static_cast<size_t>(n) * sizeof(T)));
        if (count > 0)
            std::memcpy(static_cast<void*>(block), Data(), static_cast<size_t>(count) * sizeof(T));
        if (!IsInline())
            CommonHeapFree(data);
        data = block;
        capacity = n;
    }
    void EnsureCapacity(int32_t n) { Reserve(n); }

    // Address of a new last slot.
    T* Push()
    {
        if (count == capacity)
            Reserve(capacity == 0 ? 1 : capacity == 1 ? 3 : (capacity * 3 + 3) / 2);
        return Data() + count++;
    }

    // The last member fills slot i; 0 when i is outside the array.
    int RemoveAtSwap(int32_t i)
    {
        if (i < 0 || i >= count)
            return 0;
        --count;
        T* slots = Data();
        if (i != count)
            slots[i] = slots[count];
        return 1;
    }

    int32_t IndexOf(const T& value) const
    {
        const T* slots = Data();
        for (int32_t i = 0; i < count; ++i)
            if (slots[i] == value)
                return i;
        return -1;
    }

    void Free()
    {
        if (!IsInline())
            CommonHeapFree(data);
        InitEmpty();
    }
};
