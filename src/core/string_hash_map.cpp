// STRING_HASH_MAP: pair insertion and look-up.
#include "core/string_hash_map.h"

#include <cstring>

namespace {

// A text copied into the pool takes its length plus a NUL in one block.
bool FitsBlock(int32_t length)
{
    return length >= 0 && length < CHUNK_POOL::kMaxPayload;
}

void Normalise(const char*& text, int32_t& length)
{
    if (!text) {
        text = "";
        length = 0;
    } else if (length < 0) {
        size_t n = std::strlen(text);
        length = n < static_cast<size_t>(CHUNK_POOL::kMaxPayload) ? static_cast<int32_t>(n) : CHUNK_POOL::kMaxPayload;
    }
}

} // namespace

const char* STRING_HASH_MAP::StoreText(const char* text, int32_t length)
{
    if (texts.Contains(text))
        return text;
    char* copy = texts.Alloc(length + 1);
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

const char* STRING_HASH_MAP::InsertPair(uint32_t id, const char* key, int32_t keyLength, const char* value,
                                        int32_t valueLength)
{
    uint32_t* keySlot = keyTexts.Find(id);
    uint32_t* valueSlot = valueTexts.Find(id);
    if (keySlot && valueSlot)
        return reinterpret_cast<const char*>(valueTexts.values[valueSlot - valueTexts.keys]);

    Normalise(key, keyLength);
    Normalise(value, valueLength);
    // Texts too long for a block are refused before either map changes.
    if ((!keySlot && !texts.Contains(key) && !FitsBlock(keyLength)) ||
        (!valueSlot && !texts.Contains(value) && !FitsBlock(valueLength)))
        return nullptr;

    // A map that already held id (only when the two maps were filled apart)
    // keeps its text; a slot that is new always gets one, never a stale address.
    if (!keySlot) {
        const char* stored = StoreText(key, keyLength);
        int32_t slot = stored ? keyTexts.Insert(id) : -1;
        if (slot < 0)
            return nullptr;
        keyTexts.values[slot] = reinterpret_cast<uintptr_t>(stored);
    }
    if (valueSlot)
        return reinterpret_cast<const char*>(valueTexts.values[valueSlot - valueTexts.keys]);
    const char* stored = StoreText(value, valueLength);
    int32_t slot = stored ? valueTexts.Insert(id) : -1;
    if (slot < 0)
        return nullptr;
    valueTexts.values[slot] = reinterpret_cast<uintptr_t>(stored);
    return stored;
}

const char* STRING_HASH_MAP::Find(const BIT_HASH& map, uint32_t id)
{
    uint32_t* slot = map.Find(id);
    return slot ? reinterpret_cast<const char*>(map.values[slot - map.keys]) : nullptr;
}
