// Compact addresses: a 32-bit name for an 8-byte aligned address of this
// process, so that a record of millions can point at another in half a word.
//
// The process's address space is cut into regions of kRegionBytes, aligned on
// their size. A region takes an index the first time an address in it is
// named (never given back): the compact address is the index above, and the
// address's 8-byte step within the region below. Naming a region is one look
// into a table hashed by the region's base; the way back is one load from the
// table of bases, whose used front stays small (a million records of a
// hundred bytes span a few hundred regions) and so stays in the cache.
//
// Compact address 0 is the null pointer: index 0 is never handed out. The
// tables lie in zero-filled storage, so only the pages that regions use become
// resident; a reader of another process of the same program finds the
// target's table of bases from the address of this one.
//
// Any thread may name addresses: a new region is entered under the table's
// lock, after its base is written, and a look-up takes no lock.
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
    // kRegionShift bits are free for the index).
    std::atomic<uintptr_t> slots[kSlotCount];
    uint32_t used; // indices handed out, 0 not counted
    int32_t lock;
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

// Names every region of [start, start + bytes) ahead, so that the addresses
// in the range are then named without fail; false when the table cannot take
// them all (the regions named so far stay).
bool NameCompactRange(const void* start, size_t bytes);

// Regions named so far, for the tests.
uint32_t CompactRegionsUsed();
