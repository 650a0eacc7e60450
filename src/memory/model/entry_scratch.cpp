// A per-thread open-addressing table keyed by the record's address: linear
// probing, at most half full, removal by shifting the following run back so
// that no tombstone is left. An empty table answers every look-up at once.
#include "memory/model/entry_scratch.h"

namespace {

struct SCRATCH_SLOT {
    const COMPLETE_RELATION* key;
    uint32_t words[kEntryScratchWords];
};

// Trivially destructible, so that the look-ups reach it without a guard; the
// slots are given back by kScratchRelease when the thread ends.
struct SCRATCH_TABLE {
    SCRATCH_SLOT* slots;
    uint32_t mask; // capacity - 1
    uint32_t count;
};

constinit thread_local SCRATCH_TABLE tScratch = {nullptr, 0, 0};

struct SCRATCH_RELEASE {
    bool armed = false;
    ~SCRATCH_RELEASE()
    {
        delete[] tScratch.slots;
        tScratch = {nullptr, 0, 0};
    }
};

thread_local SCRATCH_RELEASE tScratchRelease;

constexpr uint32_t kScratchFirstCapacity = 16;

uint32_t ScratchHome(const COMPLETE_RELATION* entry, uint32_t mask)
{
    // Records are 8-byte aligned: the low bits carry nothing.
    const uint64_t bits = reinterpret_cast<uintptr_t>(entry) >> 3;
    return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool ScratchAllZero(const uint32_t* words)
{
    for (int i = 0; i < kEntryScratchWords; ++i)
        if (words[i] != 0)
            return false;
    return true;
}

SCRATCH_SLOT* ScratchLookup(const COMPLETE_RELATION* entry)
{
    SCRATCH_TABLE& t = tScratch;
    if (t.count == 0 || !entry)
        return nullptr;
    for (uint32_t i = ScratchHome(entry, t.mask);; i = (i + 1) & t.mask) {
        SCRATCH_SLOT& slot = t.slots[i];
        if (slot.key == entry)
            return &slot;
        if (!slot.key)
            return nullptr;
    }
}

SCRATCH_SLOT* ScratchPlace(SCRATCH_SLOT* slots, uint32_t mask, const COMPLETE_RELATION* entry)
{
    uint32_t i = ScratchHome(entry, mask);
    while (slots[i].key)
        i = (i + 1) & mask;
    return &slots[i];
}

void ScratchGrow()
{
    SCRATCH_TABLE& t = tScratch;
    const uint32_t capacity = t.slots ? (t.mask + 1) * 2 : kScratchFirstCapacity;
    SCRATCH_SLOT* slots = new SCRATCH_SLOT[capacity]();
    if (t.slots) {
        for (uint32_t i = 0; i <= t.mask; ++i)
            if (t.slots[i].key)
                *ScratchPlace(slots, capacity - 1, t.slots[i].key) = t.slots[i];
        delete[] t.slots;
    } else {
        tScratchRelease.armed = true;
    }
    t.slots = slots;
    t.mask = capacity - 1;
}

SCRATCH_SLOT* ScratchFill(SCRATCH_SLOT* slot, const COMPLETE_RELATION* entry)
{
    slot->key = entry;
    for (int i = 0; i < kEntryScratchWords; ++i)
        slot->words[i] = 0;
    ++tScratch.count;
    return slot;
}

SCRATCH_SLOT* ScratchInsert(const COMPLETE_RELATION* entry)
{
    SCRATCH_TABLE& t = tScratch;
    if (!t.slots || (t.count + 1) * 2 > t.mask + 1)
        ScratchGrow();
    return ScratchFill(ScratchPlace(t.slots, t.mask, entry), entry);
}

// Empties the slot and moves back every following slot of the run that may
// stand in it (its home is not between the hole and itself).
void ScratchRemove(SCRATCH_SLOT* slot)
{
    SCRATCH_TABLE& t = tScratch;
    uint32_t hole = static_cast<uint32_t>(slot - t.slots);
    for (uint32_t i = (hole + 1) & t.mask; t.slots[i].key; i = (i + 1) & t.mask) {
        const uint32_t home = ScratchHome(t.slots[i].key, t.mask);
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (stays)
            continue;
        t.slots[hole] = t.slots[i];
        hole = i;
    }
    t.slots[hole].key = nullptr;
    --t.count;
}

} // namespace

const uint32_t* ENTRY_SCRATCH::Find(const COMPLETE_RELATION* entry)
{
    SCRATCH_SLOT* slot = ScratchLookup(entry);
    return slot ? slot->words : nullptr;
}

uint32_t ENTRY_SCRATCH::Word(const COMPLETE_RELATION* entry, int i)
{
    const SCRATCH_SLOT* slot = ScratchLookup(entry);
    return slot && i >= 0 && i < kEntryScratchWords ? slot->words[i] : 0;
}

uint32_t* ENTRY_SCRATCH::Words(const COMPLETE_RELATION* entry)
{
    bool made = false;
    return Words(entry, &made);
}

uint32_t* ENTRY_SCRATCH::Words(const COMPLETE_RELATION* entry, bool* made)
{
    *made = false;
    if (!entry)
        return nullptr;
    SCRATCH_TABLE& t = tScratch;
    if (!t.slots || (t.count + 1) * 2 > t.mask + 1)
        ScratchGrow();
    // The probe that misses ends on the free slot the entry takes.
    for (uint32_t i = ScratchHome(entry, t.mask);; i = (i + 1) & t.mask) {
        SCRATCH_SLOT& slot = t.slots[i];
        if (slot.key == entry)
            return slot.words;
        if (!slot.key) {
            *made = true;
            return ScratchFill(&slot, entry)->words;
        }
    }
}

void ENTRY_SCRATCH::Put(const COMPLETE_RELATION* entry, const uint32_t words[kEntryScratchWords])
{
    if (!entry || !words)
        return;
    SCRATCH_SLOT* slot = ScratchLookup(entry);
    if (ScratchAllZero(words)) {
        if (slot)
            ScratchRemove(slot);
        return;
    }
    if (!slot)
        slot = ScratchInsert(entry);
    for (int i = 0; i < kEntryScratchWords; ++i)
        slot->words[i] = words[i];
}

void ENTRY_SCRATCH::SetWord(const COMPLETE_RELATION* entry, int i, uint32_t value)
{
    if (!entry || i < 0 || i >= kEntryScratchWords)
        return;
    SCRATCH_SLOT* slot = ScratchLookup(entry);
    if (!slot) {
        if (value == 0)
            return;
        slot = ScratchInsert(entry);
    }
    slot->words[i] = value;
    if (value == 0 && ScratchAllZero(slot->words))
        ScratchRemove(slot);
}

void ENTRY_SCRATCH::Drop(const COMPLETE_RELATION* entry)
{
    if (SCRATCH_SLOT* slot = ScratchLookup(entry))
        ScratchRemove(slot);
}

int32_t ENTRY_SCRATCH::Count()
{
    return static_cast<int32_t>(tScratch.count);
}

int32_t ENTRY_SCRATCH::Capacity()
{
    return tScratch.slots ? static_cast<int32_t>(tScratch.mask + 1) : 0;
}
