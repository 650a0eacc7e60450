// RING_BUFFER: fixed-size entries in a ring that overwrites its oldest entry
// once full, addressed by a 64-bit running index.
//
// The entry with running index i lives in slot i modulo capacity. The index
// starts at all ones (-1) so that the first entry written gets index 0, and
// 64 bits never wrap in practice. Storage on the common heap; no lock.
#pragma once

#include "core/common_heap.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
struct RING_BUFFER {
    // Entries are moved and dropped as raw bytes.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

    int32_t count = 0;    // entries written, at most capacity
    int32_t capacity = 0; // slots
    T* data = nullptr;
    uint64_t index = ~uint64_t(0); // running index of the last entry written

    RING_BUFFER() = default;
    RING_BUFFER(const RING_BUFFER&) = delete;
    RING_BUFFER& operator=(const RING_BUFFER&) = delete;
    ~RING_BUFFER()
    {
        if (data)
            CommonHeapFree(data);
    }

    // The slot for the next entry (its previous content left as it was);
    // *outIndex receives the entry's running index. Null while the ring has
    // no slot at all, where the slot number would be a division by zero.
    T* Push(uint64_t* outIndex = nullptr)
    {
        if (capacity <= 0)
            return nullptr;
        if (count < capacity)
            ++count;
        ++index;
        if (outIndex)
            *outIndex = index;
        return data + index % static_cast<uint64_t>(capacity);
    }

    // Grows the ring to n slots, keeping every entry at slot (running index
    // modulo n). Never shrinks.
    void Reserve(int32_t n)
    {
        if (capacity >= n)
            return;
        T* fresh = static_cast<T*>(CommonHeapAlloc(static_cast<size_t>(n) * sizeof(T)));
        // Once the running index has reached the capacity, the ring has wrapped
        // and its slots no longer follow the index order: each live entry moves
        // to its slot in the new ring. (Starting this at index > capacity would
        // leave the entry of index == capacity in slot 0 instead of its own.)
        if (count > 0 && index >= static_cast<uint64_t>(capacity)) {
            uint64_t start = count < n ? index + 1 - static_cast<uint64_t>(count) : index + 1 - static_cast<uint64_t>(n);
            for (uint64_t i = start; i <= index; ++i)
                std::memcpy(static_cast<void*>(fresh + i % static_cast<uint64_t>(n)),
                            static_cast<const void*>(data + i % static_cast<uint64_t>(capacity)), sizeof(T));
        } else if (count > 0) {
            std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(data), static_cast<size_t>(count) * sizeof(T));
        }
        if (data)
            CommonHeapFree(data);
        data = fresh;
        capacity = n;
        if (count > n)
            count = n;
    }
};
