// PAIR_CACHE: pair keys, look-up or add, and clearing with ring growth.
#include "core/pair_cache.h"

#include "core/crc32.h"

#include <cstring>

uint32_t PAIR_CACHE::PairKey(const void* a, const void* b)
{
    uint64_t low = reinterpret_cast<uintptr_t>(a);
    uint64_t high = reinterpret_cast<uintptr_t>(b);
    if (high < low) {
        uint64_t t = low;
        low = high;
        high = t;
    }
    // 64-bit: both addresses are hashed whole, as 8 little-endian bytes each
    // (16 bytes), rather than cut to 4 bytes.
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(low >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
    return Crc32(bytes, static_cast<int32_t>(sizeof bytes), 0);
}

PAIR_ENTRY* PAIR_CACHE::LookupOrAdd(const void* a, const void* b)
{
    uint32_t key = PairKey(a, b);
    if (ID_TREE_NODE* node = tree.Find(key))
        return reinterpret_cast<PAIR_ENTRY*>(node->value);
    PAIR_ENTRY* entry = ring.Push();
    if (!entry)
        return nullptr;
    // A fresh entry starts zeroed: whatever the slot held before (an older
    // pair, or nothing ever written) must not pass for a cached result.
    std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    tree.Insert(key, reinterpret_cast<uintptr_t>(entry));
    return entry;
}

void PAIR_CACHE::Clear()
{
    int32_t nodes = tree.pool.live;
    if (nodes == 0)
        return;
    ring.count = 0;
    ring.index = ~uint64_t(0);
    if (ring.capacity < nodes) {
        // The single-precision constant, truncated: 853 pairs give 1023 slots.
        ring.Reserve(static_cast<int32_t>(static_cast<double>(nodes) * static_cast<double>(1.2f)));
    }
    tree.Clear();
}
