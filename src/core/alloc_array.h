// ALLOC_ARRAY: an array whose storage comes from an ALLOCATOR (a thread's frame
// allocator) or, without one, from the common heap.
//
// Growth by five thirds of the requested count (at least 3) only when the
// caller asks for growth; exact reserves otherwise. The byte view {size,
// capacity, data} is part of the interface: size is always count times the
// element size. A destroyed flag makes the release idempotent.
#pragma once

#include "core/allocator.h"
#include "core/array_defaults.h"
#include "core/common_heap.h"
#include "core/dyn_array.h"

#include <cstdint>
#include <cstring>
#include <new>

// The byte-level view of an ALLOC_ARRAY's storage. It owns nothing.
struct ALLOC_BYTES {
    int32_t size = 0;     // bytes in use
    int32_t capacity = 0; // bytes reserved
    uint8_t* data = nullptr;
};

template <typename T>
struct ALLOC_ARRAY {
    int32_t count = 0;
    int32_t destroyed = 0;
    ALLOCATOR* allocator = nullptr; // null: the common heap
    ALLOC_BYTES bytes;

    ALLOC_ARRAY() = default;
    ALLOC_ARRAY(const ALLOC_ARRAY&) = delete;
    ALLOC_ARRAY& operator=(const ALLOC_ARRAY&) = delete;
    ALLOC_ARRAY(ALLOC_ARRAY&& other) noexcept
        : count(other.count), destroyed(other.destroyed), allocator(other.allocator), bytes(other.bytes)
    {
        other.count = 0;
        other.bytes = ALLOC_BYTES{};
        other.destroyed = 1;
    }
    ~ALLOC_ARRAY() { FreeOnce(); }

    T* Data() { return reinterpret_cast<T*>(bytes.data); }
    const T* Data() const { return reinterpret_cast<const T*>(bytes.data); }
    T& operator[](int32_t i) { return Data()[i]; }
    const T& operator[](int32_t i) const { return Data()[i]; }
    T* begin() { return Data(); }
    T* end() { return Data() + count; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + count; }
    int32_t Capacity() const { return bytes.capacity / static_cast<int32_t>(sizeof(T)); }

    // Every field zero, the allocator kept, then an exact reserve of n.
    void CreateOn(int32_t n, ALLOCATOR* on)
    {
        count = 0;
        destroyed = 0;
        allocator = on;
        bytes = ALLOC_BYTES{};
        if (n > 0)
            Reserve(n, false);
    }

    // Room for n elements; with grow, for trunc(n * 1.6666666f) (at least 3).
    void Reserve(int32_t n, bool grow)
    {
        if (static_cast<int64_t>(bytes.capacity) >= static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)))
            return;
        if (grow) {
            // The single-precision constant, multiplied at higher precision:
            // 12 requested gives 19, not the 20 that a float product rounds to.
            n = static_cast<int32_t>(static_cast<double>(n) * static_cast<double>(1.6666666f));
            if (n < 3)
                n = 3;
        }
        size_t newBytes = static_cast<size_t>(n) * sizeof(T);
        size_t usedBytes = static_cast<size_t>(count) * sizeof(T);
        uint8_t* block;
        if (allocator) {
            block = static_cast<uint8_t*>(bytes.data ? allocator->Realloc(bytes.data, newBytes, usedBytes)
                                                     : allocator->Alloc(newBytes));
        } else {
            block = static_cast<uint8_t*>(CommonHeapAlloc(newBytes));
            if (count > 0)
                std::memcpy(block, bytes.data, usedBytes);
            if (bytes.data)
                CommonHeapFree(bytes.data);
        }
        bytes.data = block;
        bytes.capacity = static_cast<int32_t>(newBytes);
    }

    // Exact reserve of n, then count = n (new elements not initialised).
    void Resize(int32_t n)
    {
        Reserve(n, false);
        count = n;
        bytes.size = n * static_cast<int32_t>(sizeof(T));
    }

    // Adds n uninitialised elements with growth; returns the first new index.
    int32_t Grow(int32_t n)
    {
        int32_t first = count;
        Reserve(count + n, true);
        count += n;
        bytes.size = count * static_cast<int32_t>(sizeof(T));
        return first;
    }

    // Adds n default-constructed elements; returns the first new index.
    int32_t GrowConstruct(int32_t n)
    {
        int32_t first = Grow(n);
        for (int32_t i = first; i < count; ++i) {
            if constexpr (ARRAY_DEFAULT<T>::kFills)
                ARRAY_DEFAULT<T>::Fill(Data() + i);
            else
                new (Data() + i) T();
        }
        return first;
    }

    T* Push(int32_t* outIndex = nullptr)
    {
        int32_t index = Grow(1);
        if (outIndex)
            *outIndex = index;
        return Data() + index;
    }

    int32_t IndexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (Data()[i] == value)
                return i;
        return -1;
    }

    void Copy(const ALLOC_ARRAY& other)
        requires(!kArrayConstructs<T>)
    {
        Reserve(other.count, false);
        count = other.count;
        bytes.size = other.bytes.size;
        if (count > 0)
            std::memcpy(bytes.data, other.bytes.data, static_cast<size_t>(bytes.size));
    }

    // Swap-removal of element i (the last element fills its slot).
    int RemoveAtSwap(int32_t i)
    {
        if (i < 0 || i >= count)
            return 0;
        DestroyRange(i, 1);
        --count;
        if (i != count)
            std::memcpy(static_cast<void*>(Data() + i), static_cast<const void*>(Data() + count), sizeof(T));
        bytes.size = count * static_cast<int32_t>(sizeof(T));
        return 1;
    }

    // Ordered removal of n elements at position.
    int RemoveOrdered(int32_t position, int32_t n)
    {
        if (position < 0 || n < 0 || position > count - n)
            return 0;
        DestroyRange(position, n);
        RemoveRangeKeepOrder(bytes.data, count, position, n, sizeof(T));
        bytes.size = count * static_cast<int32_t>(sizeof(T));
        return 1;
    }

    // Storage back to its allocator (or the heap); count and size 0. The
    // capacity field is left: an array is not used again after its release.
    void FreeData()
    {
        if (bytes.data) {
            DestroyRange(0, count);
            if (allocator)
                allocator->Free(bytes.data);
            else
                CommonHeapFree(bytes.data);
        }
        count = 0;
        bytes.size = 0;
        bytes.data = nullptr;
    }

    void FreeOnce()
    {
        if (!destroyed)
            FreeData();
        destroyed = 1;
    }

private:
    void DestroyRange(int32_t first, int32_t n)
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int32_t i = first + n - 1; i >= first; --i)
                Data()[i].~T();
        }
    }
};
