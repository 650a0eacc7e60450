// BIT_HASH: probing, doubling and iteration over the occupancy bits.
#include "core/bit_hash.h"

#include "core/common_heap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Capacities stay within a signed 32-bit slot index.
constexpr int64_t kMaxSlots = 0x40000000;

} // namespace

BIT_HASH::BIT_HASH(int32_t n)
{
    Reserve(n);
}

BIT_HASH::~BIT_HASH()
{
    Release();
}

void BIT_HASH::Release()
{
    CommonHeapFree(keys);
    CommonHeapFree(values);
    CommonHeapFree(occupied);
    keys = nullptr;
    values = nullptr;
    occupied = nullptr;
    capacity = 0;
    bitWords = 0;
}

int BIT_HASH::Reserve(int32_t n)
{
    int result = 1;
    int64_t slots = 2 * static_cast<int64_t>(n);
    if (capacity < slots) {
        if (slots > kMaxSlots) {
            result = 0;
        } else {
            int32_t words = static_cast<int32_t>((slots + 31) / 32);
            uint32_t* freshKeys = static_cast<uint32_t*>(CommonHeapAlloc(static_cast<size_t>(slots) * sizeof(uint32_t)));
            uintptr_t* freshValues =
                static_cast<uintptr_t*>(CommonHeapAlloc(static_cast<size_t>(slots) * sizeof(uintptr_t)));
            uint32_t* freshBits = static_cast<uint32_t*>(CommonHeapAlloc(static_cast<size_t>(words) * sizeof(uint32_t)));
            if (freshKeys && freshValues && freshBits) {
                Release();
                std::memset(freshValues, 0, static_cast<size_t>(slots) * sizeof(uintptr_t));
                keys = freshKeys;
                values = freshValues;
                occupied = freshBits;
                capacity = static_cast<int32_t>(slots);
                bitWords = words;
            } else {
                CommonHeapFree(freshKeys);
                CommonHeapFree(freshValues);
                CommonHeapFree(freshBits);
                result = 0;
            }
        }
    }
    Clear();
    return result;
}

void BIT_HASH::Clear()
{
    if (occupied)
        std::memset(occupied, 0, static_cast<size_t>(bitWords) * sizeof(uint32_t));
    count = 0;
}

int32_t BIT_HASH::Probe(uint32_t key, int* found) const
{
    *found = 0;
    if (capacity <= 0)
        return -1;
    int32_t h = static_cast<int32_t>(key % static_cast<uint32_t>(capacity));
    // At most one lap: a full table has no clear bit to stop at.
    for (int32_t step = 0; step < capacity; ++step) {
        if (!IsOccupied(h))
            return h;
        if (keys[h] == key) {
            *found = 1;
            return h;
        }
        if (++h == capacity)
            h = 0;
    }
    return -1;
}

int32_t BIT_HASH::Insert(uint32_t key, int* found)
{
    int dummy;
    int* wasFound = found ? found : &dummy;
    *wasFound = 0;
    if ((static_cast<int64_t>(count) + 1) * 5 >= static_cast<int64_t>(capacity) * 4)
        Grow(); // on failure the map goes on while a slot is free
    int32_t slot = Probe(key, wasFound);
    if (slot < 0 || *wasFound)
        return slot;
    keys[slot] = key;
    occupied[slot >> 5] |= 1u << (slot & 31);
    ++count;
    return slot;
}

uint32_t* BIT_HASH::Find(uint32_t key) const
{
    int found;
    int32_t slot = Probe(key, &found);
    return found ? keys + slot : nullptr;
}

int BIT_HASH::Next(uint32_t** cursor, uintptr_t** value) const
{
    if (capacity <= 0)
        return 0;
    int64_t i = 0;
    if (*cursor) {
        // A cursor that is not a slot of this map ends the iteration.
        uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        uintptr_t first = reinterpret_cast<uintptr_t>(keys);
        if (at < first || (at - first) % sizeof(uint32_t) != 0 || (at - first) / sizeof(uint32_t) >= static_cast<uintptr_t>(capacity))
            return 0;
        i = static_cast<int64_t>((at - first) / sizeof(uint32_t)) + 1;
    }
    while (i < capacity) {
        uint32_t word = occupied[i >> 5] >> (i & 31);
        if (word == 0) {
            // Nothing at or after i in this word: go to the next word.
            i = ((i >> 5) + 1) << 5;
            continue;
        }
        i += __builtin_ctz(word);
        // Bits past the capacity are never set, so i is a slot.
        *cursor = keys + i;
        if (value)
            *value = values + i;
        return 1;
    }
    return 0;
}

int BIT_HASH::Grow()
{
    int32_t n = std::max(capacity, count + 1);
    if (capacity == 0)
        return Reserve(n);
    BIT_HASH grown(n);
    if (grown.capacity < 2 * static_cast<int64_t>(n))
        return 0;
    grown.Reserve(capacity / 2); // only clears it
    for (int32_t i = 0; i < capacity; ++i) {
        if (!IsOccupied(i))
            continue;
        int found;
        int32_t slot = grown.Probe(keys[i], &found);
        // The doubled table has room for every entry: no growth while re-inserting.
        grown.keys[slot] = keys[i];
        grown.values[slot] = values[i];
        grown.occupied[slot >> 5] |= 1u << (slot & 31);
        ++grown.count;
    }
    std::swap(keys, grown.keys);
    std::swap(values, grown.values);
    std::swap(occupied, grown.occupied);
    std::swap(capacity, grown.capacity);
    std::swap(bitWords, grown.bitWords);
    return 1;
}
