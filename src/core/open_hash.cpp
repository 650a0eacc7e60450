// OPEN_HASH: probing, growth and iteration.
#include "core/open_hash.h"

#include "core/common_heap.h"
#include "core/crc32.h"

#include <algorithm>
#include <cstring>

namespace {

// Slot counts stay below what a 32-bit capacity and its 5/4 arithmetic hold.
constexpr uint64_t kMaxOpenSlots = 0x7FFFFFFFu;

} // namespace

OPEN_HASH::~OPEN_HASH()
{
    ReleaseEntries();
}

void OPEN_HASH::ReleaseEntries()
{
    if (entries && entries != &inlineEntry)
        CommonHeapFree(entries);
    entries = nullptr;
}

OPEN_HASH::ENTRY* OPEN_HASH::Probe(uintptr_t key, bool reuseDeleted)
{
    if (!entries || capacity == 0)
        return nullptr;
    uint32_t h = Crc32(&key, static_cast<int32_t>(sizeof key), 0) % capacity;
    ENTRY* firstDeleted = nullptr;
    // Bounded by the capacity: growth keeps an empty slot, but a table full of
    // marks must not loop.
    for (uint32_t step = 0; step < capacity; ++step) {
        ENTRY* slot = entries + h;
        // Deleted marks are tested first, so that key all-ones never matches one.
        if (slot->key == kDeletedKey) {
            if (!firstDeleted)
                firstDeleted = slot;
        } else if (slot->key == kEmptyKey) {
            return reuseDeleted && firstDeleted ? firstDeleted : slot;
        } else if (slot->key == key) {
            return slot;
        }
        if (++h == capacity)
            h = 0;
    }
    return reuseDeleted ? firstDeleted : nullptr;
}

uintptr_t* OPEN_HASH::Insert(uintptr_t key, int* found)
{
    if (found)
        *found = 0;
    if (key == kEmptyKey || key == kDeletedKey)
        return nullptr;
    while (used + 1 >= threshold) {
        if (!Rehash()) {
            // No larger table: go on while a slot is still free.
            if (used + 1 >= capacity)
                return nullptr;
            break;
        }
    }
    ENTRY* slot = Probe(key, true);
    if (!slot)
        return nullptr;
    if (slot->key == key) {
        if (found)
            *found = 1;
        return &slot->value;
    }
    if (slot->key == kEmptyKey)
        ++used;
    slot->key = key;
    ++count;
    return &slot->value;
}

OPEN_HASH::ENTRY* OPEN_HASH::Find(uintptr_t key)
{
    return Probe(key, false);
}

int OPEN_HASH::Next(ENTRY** cursor)
{
    if (!entries)
        return 0;
    uint32_t i = 0;
    if (*cursor) {
        // A cursor that is not a slot of this table ends the iteration.
        uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        uintptr_t first = reinterpret_cast<uintptr_t>(entries);
        if (at < first || (at - first) % sizeof(ENTRY) != 0 || (at - first) / sizeof(ENTRY) >= capacity)
            return 0;
        i = static_cast<uint32_t>((at - first) / sizeof(ENTRY)) + 1;
    }
    for (; i < capacity; ++i) {
        if (entries[i].key != kEmptyKey && entries[i].key != kDeletedKey) {
            *cursor = entries + i;
            return 1;
        }
    }
    return 0;
}

int OPEN_HASH::Reserve(uint32_t n)
{
    uint64_t b = (static_cast<uint64_t>(n) * 5 + 3) / 4;
    if (capacity < b) {
        b = std::max<uint64_t>(b, (static_cast<uint64_t>(capacity) + 1) * 3 / 2);
        if (b > kMaxOpenSlots)
            return 0;
        ENTRY* fresh = static_cast<ENTRY*>(CommonHeapAlloc(static_cast<size_t>(b) * sizeof(ENTRY)));
        if (!fresh)
            return 0;
        ReleaseEntries();
        entries = fresh;
        capacity = static_cast<uint32_t>(b);
    }
    Clear();
    threshold = static_cast<uint32_t>(static_cast<uint64_t>(capacity) * 4 / 5);
    return 1;
}

void OPEN_HASH::Clear()
{
    if (entries)
        std::memset(static_cast<void*>(entries), 0, static_cast<size_t>(capacity) * sizeof(ENTRY));
    count = 0;
    used = 0;
}

void OPEN_HASH::Swap(OPEN_HASH& other)
{
    if (&other == this)
        return;
    ENTRY* mine = entries == &inlineEntry ? &other.inlineEntry : entries;
    ENTRY* theirs = other.entries == &other.inlineEntry ? &inlineEntry : other.entries;
    std::swap(inlineEntry, other.inlineEntry);
    entries = theirs;
    other.entries = mine;
    std::swap(capacity, other.capacity);
    std::swap(count, other.count);
    std::swap(used, other.used);
    std::swap(threshold, other.threshold);
}

int OPEN_HASH::Rehash()
{
    uint64_t a = (static_cast<uint64_t>(capacity) + 1) * 3 / 2;
    uint64_t n = (a * 5 + 3) / 4;
    if (n > kMaxOpenSlots)
        return 0;
    // The temporary starts with no slot array at all.
    OPEN_HASH grown;
    grown.entries = nullptr;
    grown.capacity = 0;
    if (!grown.Reserve(static_cast<uint32_t>(n)))
        return 0;
    for (uint32_t i = 0; i < capacity; ++i) {
        const ENTRY& slot = entries[i];
        if (slot.key == kEmptyKey || slot.key == kDeletedKey)
            continue;
        // The grown table holds every live entry below its threshold: no growth here.
        ENTRY* target = grown.Probe(slot.key, true);
        if (!target)
            return 0;
        if (target->key == kEmptyKey)
            ++grown.used;
        target->key = slot.key;
        target->value = slot.value;
        ++grown.count;
    }
    Swap(grown);
    threshold = static_cast<uint32_t>(static_cast<uint64_t>(capacity) * 4 / 5);
    // The temporary now holds the old slots and frees them when it goes.
    return 1;
}
