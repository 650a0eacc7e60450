// STRING_HASH_MAP: pairs of texts under one identifier, for the translation
// cache.
//
// Two BIT_HASH maps keyed by the same identifier (the Crc32 of the key text):
// one holds the address of the key text, the other the address of the value
// text. The texts live in the map's own text pool; a text that already lies
// in the pool (a cache key built there) is kept by address, not copied. A pair
// is stored once: inserting an identifier again keeps the first texts. No
// lock: the cache belongs to the thread of the translation client.
#pragma once

#include "core/bit_hash.h"
#include "core/chunk_pool.h"

#include <cstdint>

struct STRING_HASH_MAP {
    CHUNK_POOL texts;     // segments of at least 1024 bytes
    BIT_HASH keyTexts;    // identifier -> key text address
    BIT_HASH valueTexts;  // identifier -> value text address

    STRING_HASH_MAP() = default;
    STRING_HASH_MAP(const STRING_HASH_MAP&) = delete;
    STRING_HASH_MAP& operator=(const STRING_HASH_MAP&) = delete;

    // Stores the pair under id unless id is present already, and returns the
    // value text stored under id (the earlier one when it was present).
    // Lengths below 0 mean up to the text's NUL; a null text is stored as "".
    // Null, storing nothing, when a text to copy is longer than a pool block
    // can hold (65534 bytes).
    const char* InsertPair(uint32_t id, const char* key, int32_t keyLength, const char* value, int32_t valueLength);

    // The text stored under id in map (keyTexts or valueTexts), or null.
    static const char* Find(const BIT_HASH& map, uint32_t id);

private:
    const char* StoreText(const char* text, int32_t length);
};
