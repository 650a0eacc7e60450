// OVERRIDE_LISTS_TABLE: filing, finding and removing an entry's lists.
#include "memory/model/override_lists_table.h"

#include <cstdlib>
#include <mutex>

OVERRIDE_LISTS_TABLE g_OverrideListsTable;

namespace {

std::mutex g_tableLock;

constexpr uint32_t kFirstSlots = 64;

// The entry's slot, or the empty slot that ends its probe.
OVERRIDE_LISTS_SLOT* Probe(const OVERRIDE_LISTS_TABLE& table, const void* entry)
{
    uint32_t i = OverrideListsHome(reinterpret_cast<uintptr_t>(entry), table.mask);
    while (table.slots[i].entry && table.slots[i].entry != entry)
        i = (i + 1) & table.mask;
    return &table.slots[i];
}

// Twice the slots (or the first ones); false when the heap refuses.
bool Grow(OVERRIDE_LISTS_TABLE& table)
{
    const uint32_t slots = table.slots ? (table.mask + 1) * 2 : kFirstSlots;
    auto* grown = static_cast<OVERRIDE_LISTS_SLOT*>(std::calloc(slots, sizeof(OVERRIDE_LISTS_SLOT)));
    if (!grown)
        return false;
    OVERRIDE_LISTS_TABLE next = {grown, slots - 1, table.count};
    if (table.slots) {
        for (uint32_t i = 0; i <= table.mask; ++i)
            if (table.slots[i].entry)
                *Probe(next, table.slots[i].entry) = table.slots[i];
        std::free(table.slots);
    }
    table = next;
    return true;
}

} // namespace

RELATION_OVERRIDES* OverrideListsOf(const void* entry)
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    const OVERRIDE_LISTS_TABLE& table = g_OverrideListsTable;
    if (!entry || !table.slots)
        return nullptr;
    return Probe(table, entry)->lists;
}

bool AddOverrideLists(const void* entry, RELATION_OVERRIDES* lists)
{
    if (!entry || !lists)
        return false;
    std::lock_guard<std::mutex> guard(g_tableLock);
    OVERRIDE_LISTS_TABLE& table = g_OverrideListsTable;
    if (table.slots) {
        OVERRIDE_LISTS_SLOT* slot = Probe(table, entry);
        if (slot->entry) {
            slot->lists = lists;
            return true;
        }
    }
    if ((!table.slots || static_cast<uint32_t>(table.count + 1) * 2 > table.mask + 1) && !Grow(table))
        return false;
    *Probe(table, entry) = {entry, lists};
    table.count += 1;
    return true;
}

RELATION_OVERRIDES* RemoveOverrideLists(const void* entry)
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    OVERRIDE_LISTS_TABLE& table = g_OverrideListsTable;
    if (!entry || !table.slots)
        return nullptr;
    OVERRIDE_LISTS_SLOT* slot = Probe(table, entry);
    if (!slot->entry)
        return nullptr;
    RELATION_OVERRIDES* lists = slot->lists;
    // The later slots of the run move back where their probe would reach
    // them: a look-up never meets a hole before its entry.
    uint32_t hole = static_cast<uint32_t>(slot - table.slots);
    for (uint32_t i = (hole + 1) & table.mask; table.slots[i].entry; i = (i + 1) & table.mask) {
        const uint32_t home = OverrideListsHome(reinterpret_cast<uintptr_t>(table.slots[i].entry), table.mask);
        // The entry stays when its home lies cyclically in (hole, i].
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (stays)
            continue;
        table.slots[hole] = table.slots[i];
        hole = i;
    }
    table.slots[hole] = {nullptr, nullptr};
    table.count -= 1;
    return lists;
}

int32_t OverrideListsInUse()
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    return g_OverrideListsTable.count;
}
