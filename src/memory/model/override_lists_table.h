// The override lists of the relation end entries that have any, held beside
// the entries: few entries override or are overridden, and the millions that
// are not would each carry a reference to nothing. The table is keyed by the
// entry's address and an entry only flags that it has lists (kEndOverrides),
// so that an entry without any never looks; the table is process-wide, so
// that an entry finds its lists without its memory.
//
// Open addressing with linear probes, half full at most; a removal moves the
// later slots of its run back, so no slot is ever a tombstone. Every call
// takes the table's lock: the table grows (and moves) as entries come.
#pragma once

#include <cstdint>

struct RELATION_OVERRIDES;

struct OVERRIDE_LISTS_SLOT {
    const void* entry; // null for an empty slot
    RELATION_OVERRIDES* lists;
};

struct OVERRIDE_LISTS_TABLE {
    OVERRIDE_LISTS_SLOT* slots; // null while no entry ever had lists
    uint32_t mask;              // slots - 1 (a power of two)
    int32_t count;
};

// The process's table. Its address is what a reader of another process of
// the same program finds the target's table from.
extern OVERRIDE_LISTS_TABLE g_OverrideListsTable;

// Where the probe for an entry starts in a table of mask + 1 slots.
inline uint32_t OverrideListsHome(uintptr_t entry, uint32_t mask)
{
    return static_cast<uint32_t>(((entry >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// The entry's lists; null when it has none.
RELATION_OVERRIDES* OverrideListsOf(const void* entry);
// Files the lists (not owned by the table) under the entry, replacing any;
// false when the table cannot grow.
bool AddOverrideLists(const void* entry, RELATION_OVERRIDES* lists);
// Takes the entry's lists out of the table and answers them (the caller's to
// free); null when it had none.
RELATION_OVERRIDES* RemoveOverrideLists(const void* entry);
// Entries with lists: none, and no entry's walk need look for them.
int32_t OverrideListsInUse();
