// Compact addresses: a 32-bit name for an 8-byte aligned address of this
// process, so that a record of millions can point at another in half a word.
//
// The process's address space is cut into regions of kRegionBytes, aligned on
// their size. A region takes an index the first time an address in it is
// named: the compact address is the index above, and the address's 8-byte
// step within the region below. The table names at most kRegionCount - 1
// regions at once (65,535 regions of 512 kB: 32 GB of records).
//
// A block whose addresses will be named is best named whole when it is made
// (NameCompactRange) and forgotten when it is given back
// (ForgetCompactRange): a region counts the blocks named in it, and a region
// whose blocks are all given back gives its index back for another region,
// so that a program that makes and frees records for weeks never runs out.
// A region named through an address alone (CompactAddressOf outside any
// named block) keeps its index for the process's life. Naming a region is one look
// into a table hashed by the region's base; the way back is one load from the
// table of bases, whose used front stays small (a million records of a
// hundred bytes span a few hundred regions) and so stays in the cache.
//
// Compact address 0 is the null pointer: index 0 is never handed out. The
// tables lie in zero-filled storage, so only the pages that regions use become
// resident; a reader of another process of the same program finds the
// target's table of bases from the address of this one.
//
// Any thread may name addresses: a region is entered and given back under
// the table's lock, its base written before its slot is published, and a
// look-up takes no lock. A look-up that misses while another thread moves
// slots (a region given back closes the gap it leaves) looks again under the
// lock. A compact address names nothing once its block is given back: its
// index may then name another region.
//
// The first time the table cannot name a region, a log line and a notice to
// the user say so; whatever asked for the name fails as a refused
// allocation does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct COMPACT_ADDRESS_TABLE {
    static constexpr int32_t kStepShift = 3;
    static constexpr int32_t kOffsetBits = 16;
    static constexpr int32_t kRegionShift = kStepShift + kOffsetBits;
    static constexpr uintptr_t kRegionBytes = uintptr_t{1} << kRegionShift;
    static constexpr uint32_t kRegionCount = 1u << (32 - kOffsetBits);
    // Twice the regions: a probe of the hashed table stays short.
    static constexpr uint32_t kSlotCount = 2 * kRegionCount;

    // Region index -> the region's base; entry 0 stays unused.
    uintptr_t bases[kRegionCount];
    // Hashed by base: base | index, 0 for an empty slot (a base's low
    // kRegionShift bits are free for the index). Linear probing; a slot
    // emptied is filled again by the entries after it that belong before.
    std::atomic<uintptr_t> slots[kSlotCount];
    // Per index: the named blocks that lie in the region, or kKept for a
    // region named through an address alone.
    uint32_t blocks[kRegionCount];
    // Indices given back, handed out again before new ones.
    uint32_t freeIndices[kRegionCount];
    uint32_t freeCount;
    uint32_t highest; // the highest index ever handed out
    uint32_t used;    // regions named now, 0 not counted
    int32_t lock;
    bool toldFull; // the table was full once: told
    static constexpr uint32_t kKept = 0xFFFFFFFFu;
};

extern COMPACT_ADDRESS_TABLE g_CompactAddresses;

// The address a compact address names; null for 0.
inline void* AddressOfCompact(uint32_t compact)
{
    if (compact == 0)
        return nullptr;
    return reinterpret_cast<void*>(g_CompactAddresses.bases[compact >> COMPACT_ADDRESS_TABLE::kOffsetBits] +
                                   (static_cast<uintptr_t>(compact & ((1u << COMPACT_ADDRESS_TABLE::kOffsetBits) - 1))
                                    << COMPACT_ADDRESS_TABLE::kStepShift));
}

// The compact address of an address; 0 for null, for an address not 8-byte
// aligned, and when the table can name no more regions.
uint32_t CompactAddressOf(const void* address);

// Names the block [start, start + bytes) ahead, so that its addresses are
// then named without fail: each region it touches counts one block more.
// False when the table cannot take every region (nothing of the block stays
// named).
bool NameCompactRange(const void* start, size_t bytes);

// The block [start, start + bytes), named by NameCompactRange, is given
// back: each region it touches counts one block less, and a region left
// without blocks gives its index back. Its compact addresses must no longer
// be read.
void ForgetCompactRange(const void* start, size_t bytes);

// Regions named now, for the tests.
uint32_t CompactRegionsUsed();

// The tests' hook: names every region the table can still name as one block
// of an address range no system maps (above the highest user address), so
// that the table is full; answers the block's size, which
// ForgetCompactRange(CompactFillStart(), size) gives back.
size_t FillCompactTable();
const void* CompactFillStart();
