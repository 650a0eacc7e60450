// The override lists of the relation end entries that have any, held beside
// the entries: few entries override or are overridden, and the millions that
// are not would each carry a pointer to nothing. An entry keeps a 32-bit
// reference to its lists (0 for none); the table is process-wide, so that an
// entry finds its lists without its memory.
//
// References are taken and given back under the table's own lock; a look-up
// takes none: a block, once made, stays where it is until the process ends,
// and a reference is read only by the holder of its entry.
#pragma once

#include <cstdint>

struct RELATION_OVERRIDES;

struct OVERRIDE_LISTS_TABLE {
    static constexpr uint32_t kBlockShift = 10;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;
    static constexpr uint32_t kBlockCount = 1u << 16;

    // Block b holds the lists of references b * kBlockSize and up; null
    // while no reference of it was handed out. Reference 0 is never given.
    RELATION_OVERRIDES** blocks[kBlockCount];
};

// The process's table (zero-initialised storage: only the directory's pages
// that blocks were made for become resident). Its address is what a reader of
// another process of the same program finds the target's table from.
extern OVERRIDE_LISTS_TABLE g_OverrideListsTable;

// The lists of a reference; null for 0 or a reference given back.
inline RELATION_OVERRIDES* OverrideListsAt(uint32_t ref)
{
    if (ref == 0)
        return nullptr;
    RELATION_OVERRIDES** block = g_OverrideListsTable.blocks[(ref >> OVERRIDE_LISTS_TABLE::kBlockShift) &
                                                             (OVERRIDE_LISTS_TABLE::kBlockCount - 1)];
    return block ? block[ref & (OVERRIDE_LISTS_TABLE::kBlockSize - 1)] : nullptr;
}

// A reference to the lists (not owned by the table); 0 when the table is
// full or a block cannot be made.
uint32_t AddOverrideLists(RELATION_OVERRIDES* lists);
// Empties the reference's slot, which a later AddOverrideLists may hand out
// again; the lists are the caller's to free. Nothing for 0.
void RemoveOverrideLists(uint32_t ref);
// References in use, for the tests of the lists' lifetime.
int32_t OverrideListsInUse();
