// OVERRIDE_LISTS_TABLE: handing out and taking back references.
#include "memory/model/override_lists_table.h"

#include "core/dyn_array.h"

#include <mutex>
#include <new>

OVERRIDE_LISTS_TABLE g_OverrideListsTable;

namespace {

std::mutex g_tableLock;
// References given back, taken again first.
DYN_ARRAY<uint32_t> g_freeRefs;
// The next reference never handed out (0 is none).
uint32_t g_nextRef = 1;
int32_t g_inUse = 0;

} // namespace

uint32_t AddOverrideLists(RELATION_OVERRIDES* lists)
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    uint32_t ref = 0;
    if (g_freeRefs.count > 0) {
        ref = g_freeRefs[g_freeRefs.count - 1];
        g_freeRefs.count -= 1;
    } else {
        const uint32_t b = g_nextRef >> OVERRIDE_LISTS_TABLE::kBlockShift;
        if (b >= OVERRIDE_LISTS_TABLE::kBlockCount)
            return 0;
        if (!g_OverrideListsTable.blocks[b]) {
            auto* block = new (std::nothrow) RELATION_OVERRIDES*[OVERRIDE_LISTS_TABLE::kBlockSize]();
            if (!block)
                return 0;
            g_OverrideListsTable.blocks[b] = block;
        }
        ref = g_nextRef++;
    }
    g_OverrideListsTable.blocks[ref >> OVERRIDE_LISTS_TABLE::kBlockShift][ref & (OVERRIDE_LISTS_TABLE::kBlockSize - 1)] =
        lists;
    ++g_inUse;
    return ref;
}

void RemoveOverrideLists(uint32_t ref)
{
    if (ref == 0)
        return;
    std::lock_guard<std::mutex> guard(g_tableLock);
    const uint32_t b = ref >> OVERRIDE_LISTS_TABLE::kBlockShift;
    RELATION_OVERRIDES** block = b < OVERRIDE_LISTS_TABLE::kBlockCount ? g_OverrideListsTable.blocks[b] : nullptr;
    RELATION_OVERRIDES** slot = block ? block + (ref & (OVERRIDE_LISTS_TABLE::kBlockSize - 1)) : nullptr;
    // A reference given back twice must not enter the free list twice: two
    // entries would then share one slot.
    if (!slot || !*slot)
        return;
    *slot = nullptr;
    *g_freeRefs.Push() = ref;
    --g_inUse;
}

int32_t OverrideListsInUse()
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    return g_inUse;
}
