// DYN_ARRAY: the plain growable array of the whole code base.
//
// Index of this file:
// [SECTION] Byte-range removals shared with ALLOC_ARRAY
// [SECTION] DYN_ARRAY
//
// Three fields {count, capacity, data}; storage on the common heap, or on the
// heap the array names (core/array_block_heap.h for the largest); a push into
// a full array grows the capacity to (capacity*3+3)/2 (1, 3, 6, 10, 16, ...),
// every other reserve is exact, and nothing shrinks the storage but Free.
// Elements move by exchanging bytes; slots past count are not cleared when
// elements are removed. No lock: an array belongs to one owner.
#pragma once

#include "core/array_defaults.h"
#include "core/common_heap.h"
#include "core/mem_swap.h"

#include <cstdint>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Byte-range removals shared with ALLOC_ARRAY
//-------------------------------------------------------------------------

// Unordered removal of n elements at position: the last min(n, count-position-n)
// elements are copied over the hole. Returns 0 (and changes nothing) when the
// range is not inside the array.
inline int RemoveRangeUnordered(uint8_t* data, int32_t& count, int32_t position, int32_t n, size_t elementSize)
{
    if (position < 0 || position >= count || n < 0 || n > count - position)
        return 0;
    int32_t m = count - position - n;
    if (m > n)
        m = n;
    if (m > 0)
        std::memcpy(data + position * elementSize, data + (count - m) * elementSize, m * elementSize);
    count -= n;
    return 1;
}

// Ordered removal: the elements after the range move down over it.
inline int RemoveRangeKeepOrder(uint8_t* data, int32_t& count, int32_t position, int32_t n, size_t elementSize)
{
    if (position < 0 || n < 0 || position > count - n)
        return 0;
    count -= n;
    if (position != count)
        std::memmove(data + position * elementSize, data + (position + n) * elementSize,
                     (count - position) * elementSize);
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] DYN_ARRAY
//-------------------------------------------------------------------------

// The common heap as an array's storage: every array's unless it names another.
struct COMMON_ARRAY_HEAP {
    static void* Alloc(size_t bytes) { return CommonHeapAlloc(bytes); }
    static void* Realloc(void* block, size_t bytes) { return CommonHeapRealloc(block, bytes); }
    static void Free(void* block) { CommonHeapFree(block); }
};

template <typename T, typename HEAP = COMMON_ARRAY_HEAP>
struct DYN_ARRAY {
    int32_t count = 0;
    int32_t capacity = 0;
    T* data = nullptr;

    // Plain elements whose fresh slots need no filling: their block may be
    // grown by the heap's reallocation.
    static constexpr bool kMovesByReallocation = !kArrayConstructs<T> && !ARRAY_DEFAULT<T>::kFills;

    DYN_ARRAY() = default;
    explicit DYN_ARRAY(int32_t n)
    {
        if (n > 0)
            Reserve(n);
    }
    DYN_ARRAY(const DYN_ARRAY&) = delete;
    DYN_ARRAY& operator=(const DYN_ARRAY&) = delete;
    DYN_ARRAY(DYN_ARRAY&& other) noexcept : count(other.count), capacity(other.capacity), data(other.data)
    {
        other.InitEmpty();
    }
    ~DYN_ARRAY() { Free(); }

    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Sets the fields to zero without releasing anything (for raw memory).
    void InitEmpty()
    {
        count = 0;
        capacity = 0;
        data = nullptr;
    }

    // The capacity a push into a full array of capacity c grows to.
    static constexpr int32_t GrownCapacity(int32_t c) { return (c * 3 + 3) / 2; }

    // Exact reallocation to n elements; callers only grow (n >= count).
    void Reserve(int32_t n)
    {
        if constexpr (kMovesByReallocation) {
            if (TryReserve(n))
                return;
        }
        T* fresh = MakeBlock(n);
        if (fresh != data) {
            // Plain elements are copied: the old block is released unread.
            if constexpr (kArrayConstructs<T>) {
                if (count > 0)
                    MemSwap(fresh, data, static_cast<size_t>(count) * sizeof(T));
            } else if (count > 0) {
                std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(data),
                            static_cast<size_t>(count) * sizeof(T));
            }
            // The old block now holds fresh slots: destroying it releases nothing
            // the live elements own.
            if (data)
                ReleaseBlock(data, capacity);
        }
        data = fresh;
        capacity = n;
    }

    // Reserve for plain elements, through the heap's reallocation: a large
    // block grows in place or moves by its pages instead of being copied.
    // False, and the array as it was, when the heap refuses.
    bool TryReserve(int32_t n)
        requires(kMovesByReallocation)
    {
        void* block = HEAP::Realloc(data, static_cast<size_t>(n) * sizeof(T));
        if (!block)
            return false;
        data = static_cast<T*>(block);
        capacity = n;
        return true;
    }

    void EnsureCapacity(int32_t n)
    {
        if (capacity < n)
            Reserve(n);
    }

    // Address of a new last slot (not initialised beyond the slot default).
    T* Push(int32_t* outIndex = nullptr)
    {
        if (count == capacity)
            Reserve(GrownCapacity(capacity));
        int32_t index = count++;
        if (outIndex)
            *outIndex = index;
        return data + index;
    }

    // Address of slot i, growing count (and capacity, by the push factor) to i+1.
    T* GrowToIndex(int32_t i)
    {
        if (i >= count) {
            if (capacity < i + 1) {
                int32_t c = capacity;
                while (c < i + 1)
                    c = GrownCapacity(c);
                Reserve(c);
            }
            count = i + 1;
        }
        return data + i;
    }

    int RemoveAtSwap(int32_t i)
    {
        if (i < 0 || i >= count)
            return 0;
        --count;
        if (i != count) {
            // Constructed elements are exchanged, so that every slot still holds
            // exactly one live object; plain ones are copied.
            if constexpr (kArrayConstructs<T>)
                MemSwap(data + i, data + count, sizeof(T));
            else
                std::memcpy(static_cast<void*>(data + i), static_cast<const void*>(data + count), sizeof(T));
        }
        return 1;
    }

    // Unordered removal (the last elements fill the hole).
    int RemoveRange(int32_t position, int32_t n)
    {
        if constexpr (kArrayConstructs<T>) {
            if (position < 0 || position >= count || n < 0 || n > count - position)
                return 0;
            int32_t m = count - position - n;
            if (m > n)
                m = n;
            if (m > 0)
                MemSwap(data + position, data + count - m, static_cast<size_t>(m) * sizeof(T));
            count -= n;
            return 1;
        } else {
            return RemoveRangeUnordered(reinterpret_cast<uint8_t*>(data), count, position, n, sizeof(T));
        }
    }

    int RemoveRangeOrdered(int32_t position, int32_t n)
    {
        if constexpr (kArrayConstructs<T>) {
            if (position < 0 || n < 0 || position > count - n)
                return 0;
            // Rotating keeps the removed objects alive past the new count.
            for (int32_t i = position; i + n < count; ++i)
                MemSwap(data + i, data + i + n, sizeof(T));
            count -= n;
            return 1;
        } else {
            return RemoveRangeKeepOrder(reinterpret_cast<uint8_t*>(data), count, position, n, sizeof(T));
        }
    }

    int32_t IndexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (data[i] == value)
                return i;
        return -1;
    }

    // Shallow copy: reserves the other's capacity (not its count) when larger.
    void Assign(const DYN_ARRAY& other)
        requires(!kArrayConstructs<T>)
    {
        count = 0;
        if (capacity < other.capacity)
            Reserve(other.capacity);
        count = other.count;
        if (count > 0)
            std::memcpy(static_cast<void*>(data), static_cast<const void*>(other.data),
                        static_cast<size_t>(count) * sizeof(T));
    }

    void Free()
    {
        if (data)
            ReleaseBlock(data, capacity);
        InitEmpty();
    }

private:
    static T* MakeBlock(int32_t n)
    {
        T* block = static_cast<T*>(HEAP::Alloc(static_cast<size_t>(n) * sizeof(T)));
        if constexpr (kArrayConstructs<T>) {
            for (int32_t i = 0; i < n; ++i)
                new (block + i) T();
        } else if constexpr (ARRAY_DEFAULT<T>::kFills) {
            for (int32_t i = 0; i < n; ++i)
                ARRAY_DEFAULT<T>::Fill(block + i);
        }
        return block;
    }

    static void ReleaseBlock(T* block, int32_t n)
    {
        if constexpr (kArrayConstructs<T>) {
            for (int32_t i = n - 1; i >= 0; --i)
                block[i].~T();
        }
        HEAP::Free(block);
    }
};
