// BIT_HASH: an open-addressing map from a 32-bit identifier to a value, with a
// bit per slot for occupancy so that every key value may be stored.
//
// Keys are CRC-32 identifiers already, so the probe starts at key modulo the
// capacity. The table doubles (2, 4, 8, ...) when an insertion would bring the
// count to four fifths of the capacity. Values are pointer-sized: the
// translation cache keeps text addresses in them. No entry is ever removed.
// No lock: a map belongs to its owner.
#pragma once

#include <cstdint>

struct BIT_HASH {
    int32_t count = 0;
    uint32_t* keys = nullptr;
    uintptr_t* values = nullptr; // zero-filled when allocated
    uint32_t* occupied = nullptr; // bit i of word i / 32 set when slot i holds a key
    int32_t capacity = 0;        // always even: twice the reserved entry count
    int32_t bitWords = 0;        // (capacity + 31) / 32

    // Reserves room for n entries (2n slots).
    explicit BIT_HASH(int32_t n = 0);
    ~BIT_HASH();
    BIT_HASH(const BIT_HASH&) = delete;
    BIT_HASH& operator=(const BIT_HASH&) = delete;

    // When the capacity is below 2n, replaces the arrays by fresh ones of 2n
    // slots (the entries are lost); then Clear. Returns 0 when 2n slots cannot
    // be had (the map is still cleared).
    int Reserve(int32_t n);

    // Forgets every entry; keys and values keep their old contents.
    void Clear();

    // Slot index of the key: found = 1 when it was present, else the key is
    // stored in the first free slot of its probe and found = 0. The caller
    // writes values[index]. -1 only when the map is full and cannot grow.
    int32_t Insert(uint32_t key, int* found = nullptr);

    // Address of the key's slot in keys, or null.
    uint32_t* Find(uint32_t key) const;

    // Advances cursor (an address in keys) to the next occupied slot after it,
    // slot 0 first when it is null, sets value to that slot's value address
    // (when value is not null) and returns 1; 0 at the end.
    int Next(uint32_t** cursor, uintptr_t** value = nullptr) const;

    // Doubles the table (or makes its first 2 slots), keeping the entries.
    // Returns 0, changing nothing, when the larger arrays cannot be had.
    int Grow();

private:
    int32_t Probe(uint32_t key, int* found) const;
    bool IsOccupied(int32_t slot) const { return (occupied[slot >> 5] >> (slot & 31)) & 1u; }
    void Release();
};
