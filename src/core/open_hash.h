// OPEN_HASH: an open-addressing map from a non-zero key to a value, probed
// linearly from the CRC-32 of the key's bytes.
//
// The reactivation monitor maps concept addresses to their track index with
// it, so key and value are pointer-sized: one compiled map serves that user,
// and a value may hold an index or an address. Key 0 marks an empty slot and
// key all-ones a deleted one; neither can be stored. An empty table has no
// heap block: its one slot is the inline entry. The table grows at four fifths
// load through the capacities 1, 5, 15, 38, 92, 218, 513, ... No entry is ever
// removed; the deleted mark is still honoured by every probe and by Next. No
// lock: a map belongs to its owner.
#pragma once

#include <cstdint>

struct OPEN_HASH {
    struct ENTRY {
        uintptr_t key;
        uintptr_t value;
    };
    static constexpr uintptr_t kEmptyKey = 0;
    static constexpr uintptr_t kDeletedKey = ~static_cast<uintptr_t>(0);

    uint32_t count = 0; // live entries
    uint32_t used = 0;  // slots whose key is not 0 (live entries and deleted marks)
    ENTRY inlineEntry{kEmptyKey, 0};
    ENTRY* entries = &inlineEntry;
    uint32_t capacity = 1;
    uint32_t threshold = 0; // capacity * 4 / 5: the used count at which the table grows

    OPEN_HASH() = default;
    ~OPEN_HASH();
    // The entries pointer may point into the record itself: no copies.
    OPEN_HASH(const OPEN_HASH&) = delete;
    OPEN_HASH& operator=(const OPEN_HASH&) = delete;

    // Address of the key's value. found = 1 when the key was present; else the
    // key is stored (its value is what the slot held, 0 in a fresh table) and
    // found = 0. Keys 0 and all-ones are refused: null, found = 0.
    uintptr_t* Insert(uintptr_t key, int* found = nullptr);

    // The key's slot, or the empty slot where the probe ended when the key is
    // absent (deleted marks are stepped over): the caller tests the slot's key.
    // Never null while the table keeps an empty slot, which growth ensures.
    ENTRY* Find(uintptr_t key);

    // Advances cursor to the next live slot after it (slot 0 first when it is
    // null) and returns 1; returns 0 at the end. Slot order.
    int Next(ENTRY** cursor);

    // Empties the table and makes room for n entries (capacity
    // (n * 5 + 3) / 4 at least). Returns 0, changing nothing, when the table
    // could not be that large.
    int Reserve(uint32_t n);

    // Zeroes every slot; the capacity stays.
    void Clear();

    // Exchanges the storage and counts of two tables.
    void Swap(OPEN_HASH& other);

    // Grows the table by about two and a half times, keeping its entries.
    // Returns 0, changing nothing, when the larger table cannot be had.
    int Rehash();

private:
    ENTRY* Probe(uintptr_t key, bool reuseDeleted);
    void ReleaseEntries();
};
