// COMPACT_ADDRESS_TABLE: naming regions, finding a region's index, and
// giving back the regions whose blocks are all given back.
//
// Slots change only under the lock. A look-up without the lock reads whole
// slot words: an index it finds was published after its base was written.
// One that misses may have raced a slot that moved; it looks again under the
// lock before entering anything.
#include "core/compact_address.h"

#include "core/file_trouble.h"
#include "core/spin_lock.h"

COMPACT_ADDRESS_TABLE g_CompactAddresses;

namespace {

using TABLE = COMPACT_ADDRESS_TABLE;

constexpr uintptr_t kIndexMask = TABLE::kRegionBytes - 1;
constexpr uint32_t kSlotMask = TABLE::kSlotCount - 1;

// Regions handed out together lie side by side: their slots do too.
uint32_t HomeSlot(uintptr_t base)
{
    return static_cast<uint32_t>(base >> TABLE::kRegionShift) & kSlotMask;
}

// The slot that holds base, or the empty slot that ends its probe.
uint32_t ProbeSlot(const TABLE& table, uintptr_t base, std::memory_order order)
{
    uint32_t slot = HomeSlot(base);
    for (uint32_t probes = 0; probes < TABLE::kSlotCount; ++probes) {
        const uintptr_t word = table.slots[slot].load(order);
        if (word == 0 || (word & ~kIndexMask) == base)
            return slot;
        slot = (slot + 1) & kSlotMask;
    }
    // Twice the slots of the indices: a full probe never happens.
    return slot;
}

uint32_t IndexIn(uintptr_t word)
{
    return static_cast<uint32_t>(word & kIndexMask);
}

// Under the lock: an index for a new region, or 0 when none is left.
uint32_t TakeIndex(TABLE& table)
{
    if (table.freeCount > 0)
        return table.freeIndices[--table.freeCount];
    if (table.highest + 1 >= TABLE::kRegionCount)
        return 0;
    return ++table.highest;
}

// Under the lock: the slot emptied, and the entries after it that belong at
// or before it moved back, so that every probe still meets its entry before
// an empty slot.
void EmptySlot(TABLE& table, uint32_t hole)
{
    uint32_t next = (hole + 1) & kSlotMask;
    for (;;) {
        const uintptr_t word = table.slots[next].load(std::memory_order_relaxed);
        if (word == 0)
            break;
        const uint32_t home = HomeSlot(word & ~kIndexMask);
        // The entry may move when its home is not within (hole, next].
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            table.slots[hole].store(word, std::memory_order_release);
            hole = next;
        }
        next = (next + 1) & kSlotMask;
    }
    table.slots[hole].store(0, std::memory_order_release);
}

enum class NAMING { kAddress, kBlock };

// Under the lock: the index of the region at base, entered when absent; a
// block counts one more in it. 0 when the table is full (*full set).
uint32_t EnterRegion(TABLE& table, uintptr_t base, NAMING naming, bool* full)
{
    const uint32_t slot = ProbeSlot(table, base, std::memory_order_relaxed);
    const uintptr_t word = table.slots[slot].load(std::memory_order_relaxed);
    if (word != 0) {
        const uint32_t index = IndexIn(word);
        if (naming == NAMING::kBlock && table.blocks[index] != TABLE::kKept)
            table.blocks[index] += 1;
        return index;
    }
    const uint32_t index = TakeIndex(table);
    if (index == 0) {
        *full = true;
        return 0;
    }
    table.bases[index] = base;
    table.blocks[index] = naming == NAMING::kBlock ? 1 : TABLE::kKept;
    table.used += 1;
    table.slots[slot].store(base | index, std::memory_order_release);
    return index;
}

// Under the lock: one block less in the region at base; a region left
// without blocks gives its index back.
void LeaveRegion(TABLE& table, uintptr_t base)
{
    const uint32_t slot = ProbeSlot(table, base, std::memory_order_relaxed);
    const uintptr_t word = table.slots[slot].load(std::memory_order_relaxed);
    if (word == 0)
        return;
    const uint32_t index = IndexIn(word);
    if (table.blocks[index] == TABLE::kKept || --table.blocks[index] > 0)
        return;
    EmptySlot(table, slot);
    table.bases[index] = 0;
    table.freeIndices[table.freeCount++] = index;
    table.used -= 1;
}

// The first time the table is full, the user is told (after the lock).
void TellFullOnce(bool full)
{
    if (!full)
        return;
    {
        SPIN_GUARD guard(&g_CompactAddresses.lock);
        if (g_CompactAddresses.toldFull)
            return;
        g_CompactAddresses.toldFull = true;
    }
    TellFileTrouble("The table of record addresses is full (%u regions of %u kB): no more records can be made "
                    "until some are deleted",
                    TABLE::kRegionCount - 1, static_cast<unsigned>(TABLE::kRegionBytes >> 10));
}

// The region's index, entered when absent; 0 when the table is full.
uint32_t RegionIndex(uintptr_t base)
{
    TABLE& table = g_CompactAddresses;
    const uintptr_t word = table.slots[ProbeSlot(table, base, std::memory_order_acquire)].load(
        std::memory_order_acquire);
    if (word != 0 && (word & ~kIndexMask) == base)
        return IndexIn(word);
    bool full = false;
    uint32_t index = 0;
    {
        SPIN_GUARD guard(&table.lock);
        index = EnterRegion(table, base, NAMING::kAddress, &full);
    }
    TellFullOnce(full);
    return index;
}

uintptr_t FirstBase(const void* start)
{
    return reinterpret_cast<uintptr_t>(start) & ~kIndexMask;
}

uintptr_t LastBase(const void* start, size_t bytes)
{
    return (reinterpret_cast<uintptr_t>(start) + (bytes > 0 ? bytes - 1 : 0)) & ~kIndexMask;
}

} // namespace

uint32_t CompactAddressOf(const void* address)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a == 0 || (a & ((uintptr_t{1} << TABLE::kStepShift) - 1)) != 0)
        return 0;
    const uint32_t index = RegionIndex(a & ~kIndexMask);
    if (index == 0)
        return 0;
    return index << TABLE::kOffsetBits | static_cast<uint32_t>((a & kIndexMask) >> TABLE::kStepShift);
}

bool NameCompactRange(const void* start, size_t bytes)
{
    TABLE& table = g_CompactAddresses;
    const uintptr_t first = FirstBase(start), last = LastBase(start, bytes);
    bool full = false;
    {
        SPIN_GUARD guard(&table.lock);
        for (uintptr_t base = first;; base += TABLE::kRegionBytes) {
            if (EnterRegion(table, base, NAMING::kBlock, &full) == 0) {
                // The regions entered for the block so far are left again.
                for (uintptr_t entered = first; entered != base; entered += TABLE::kRegionBytes)
                    LeaveRegion(table, entered);
                break;
            }
            if (base == last)
                break;
        }
    }
    TellFullOnce(full);
    return !full;
}

void ForgetCompactRange(const void* start, size_t bytes)
{
    TABLE& table = g_CompactAddresses;
    const uintptr_t first = FirstBase(start), last = LastBase(start, bytes);
    SPIN_GUARD guard(&table.lock);
    // Last region first: the slots of a block's regions follow each other,
    // and a slot emptied at the end of a run moves nothing.
    for (uintptr_t base = last;; base -= TABLE::kRegionBytes) {
        LeaveRegion(table, base);
        if (base == first)
            return;
    }
}

const void* CompactFillStart()
{
    // Past the 47 bits of user addresses (and below the kernel's half): no
    // block of this process ever lies there.
    return reinterpret_cast<const void*>(uintptr_t{1} << 52);
}

size_t FillCompactTable()
{
    uint32_t room = 0;
    {
        SPIN_GUARD guard(&g_CompactAddresses.lock);
        room = TABLE::kRegionCount - 1 - g_CompactAddresses.highest + g_CompactAddresses.freeCount;
    }
    const size_t bytes = static_cast<size_t>(room) * TABLE::kRegionBytes;
    if (room == 0 || !NameCompactRange(CompactFillStart(), bytes))
        return 0;
    return bytes;
}

uint32_t CompactRegionsUsed()
{
    SPIN_GUARD guard(&g_CompactAddresses.lock);
    return g_CompactAddresses.used;
}
