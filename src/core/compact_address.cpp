// COMPACT_ADDRESS_TABLE: naming regions and finding a region's index.
//
// A slot, once filled, never changes: an index found without the lock is
// final, and its base was written before the slot was published.
#include "core/compact_address.h"

#include "core/spin_lock.h"

COMPACT_ADDRESS_TABLE g_CompactAddresses;

namespace {

using TABLE = COMPACT_ADDRESS_TABLE;

constexpr uintptr_t kIndexMask = TABLE::kRegionBytes - 1;

// Regions handed out together lie side by side: their slots do too.
uint32_t HomeSlot(uintptr_t base)
{
    return static_cast<uint32_t>(base >> TABLE::kRegionShift) & (TABLE::kSlotCount - 1);
}

// The region's index, entered when absent; 0 when the table is full.
uint32_t RegionIndex(uintptr_t base)
{
    TABLE& table = g_CompactAddresses;
    uint32_t slot = HomeSlot(base);
    for (uint32_t probes = 0; probes < TABLE::kSlotCount; ++probes) {
        const uintptr_t word = table.slots[slot].load(std::memory_order_acquire);
        if (word == 0)
            break;
        if ((word & ~kIndexMask) == base)
            return static_cast<uint32_t>(word & kIndexMask);
        slot = (slot + 1) & (TABLE::kSlotCount - 1);
    }
    SPIN_GUARD guard(&table.lock);
    // Looked at again under the lock: another thread may have entered it
    // (further along the same probe) meanwhile.
    slot = HomeSlot(base);
    for (uint32_t probes = 0; probes < TABLE::kSlotCount; ++probes) {
        const uintptr_t word = table.slots[slot].load(std::memory_order_relaxed);
        if (word == 0) {
            if (table.used + 1 >= TABLE::kRegionCount)
                return 0;
            const uint32_t index = ++table.used;
            table.bases[index] = base;
            table.slots[slot].store(base | index, std::memory_order_release);
            return index;
        }
        if ((word & ~kIndexMask) == base)
            return static_cast<uint32_t>(word & kIndexMask);
        slot = (slot + 1) & (TABLE::kSlotCount - 1);
    }
    return 0;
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
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~kIndexMask;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(start) + (bytes > 0 ? bytes - 1 : 0)) & ~kIndexMask;
    for (uintptr_t base = first;; base += TABLE::kRegionBytes) {
        if (RegionIndex(base) == 0)
            return false;
        if (base == last)
            return true;
    }
}

uint32_t CompactRegionsUsed()
{
    SPIN_GUARD guard(&g_CompactAddresses.lock);
    return g_CompactAddresses.used;
}
