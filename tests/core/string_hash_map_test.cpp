// STRING_HASH_MAP: pairs stored once, texts copied or kept by address, the
// look-ups and the iteration the translation cache saves with.
#include "core/string_hash_map.h"

#include "core/crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Adds up the counts of the pool's segments. The tests compare the sum before and after an
// insertion: an equal sum means no text was stored, a larger one that something was copied in.
int32_t PoolBytes(const CHUNK_POOL& pool)
{
    int32_t bytes = 0;
    for (int32_t i = 0; i < pool.SegmentCount(); ++i)
        bytes += pool.Segment(i).count;
    return bytes;
}

TEST(StringHashMap, InsertPairCopiesNewTexts)
{
    // A length of -1 takes the text up to its NUL, while a given length cuts it: "cat_en_fr" with
    // 3 is stored as "cat", "chat!!" with 4 as "chat". A null text of length 0 is stored as an
    // empty text, not as a null pointer.
    struct Case {
        const char* key;
        int32_t keyLength;
        const char* value;
        int32_t valueLength;
        const char* storedKey;
        const char* storedValue;
    } cases[] = {
        {"hello_en_fr", -1, "bonjour", -1, "hello_en_fr", "bonjour"},
        {"cat_en_fr", 3, "chat!!", 4, "cat", "chat"},
        {"caf\xE9_fr_en", -1, "", 0, "caf\xE9_fr_en", ""},
        {nullptr, 0, nullptr, 0, "", ""},
    };
    STRING_HASH_MAP map;
    // The identifiers here are plain numbers, 1001 to 1004: the caller chooses the identifier and
    // the map does not derive it from the key.
    uint32_t id = 1000;
    for (const Case& c : cases) {
        ++id;
        const char* stored = map.InsertPair(id, c.key, c.keyLength, c.value, c.valueLength);
        ASSERT_NE(stored, nullptr) << c.storedKey;
        EXPECT_STREQ(stored, c.storedValue) << c.storedKey;
        EXPECT_NE(stored, c.value) << "copied: " << c.storedKey;
        EXPECT_EQ(map.texts.Contains(stored), 1) << c.storedKey;
        // InsertPair returns the very address the value map holds, so pointers are compared here
        // and not texts.
        EXPECT_EQ(STRING_HASH_MAP::Find(map.valueTexts, id), stored) << c.storedKey;
        const char* key = STRING_HASH_MAP::Find(map.keyTexts, id);
        ASSERT_NE(key, nullptr) << c.storedKey;
        EXPECT_STREQ(key, c.storedKey);
        EXPECT_EQ(map.texts.Contains(key), 1) << c.storedKey;
    }
    // Four rows with distinct identifiers leave one entry each in both maps.
    EXPECT_EQ(map.keyTexts.count, 4);
    EXPECT_EQ(map.valueTexts.count, 4);
}

TEST(StringHashMap, PresentIdentifierKeepsTheFirstPair)
{
    STRING_HASH_MAP map;
    uint32_t id = Crc32("dog_en_de");
    const char* first = map.InsertPair(id, "dog_en_de", -1, "Hund", -1);
    int32_t bytes = PoolBytes(map.texts);
    // The identifier alone decides: the second value differs, but it is dropped and the caller
    // gets the first one's address back.
    const char* second = map.InsertPair(id, "dog_en_de", -1, "H\xFCndchen", -1);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(second, "Hund");
    EXPECT_EQ(PoolBytes(map.texts), bytes) << "nothing stored";
    EXPECT_EQ(map.valueTexts.count, 1);
    EXPECT_EQ(map.keyTexts.count, 1);
}

TEST(StringHashMap, TextsInsideThePoolAreKeptByAddress)
{
    STRING_HASH_MAP map;
    // The translation cache builds its key in the pool before the look-up.
    char* key = map.texts.Alloc(32);
    std::snprintf(key, 32, "%s_%s_%s", "tree", "en", "fr");
    uint32_t id = Crc32(key);
    // Measured after the key was allocated, so that growth seen later comes from InsertPair alone.
    int32_t bytes = PoolBytes(map.texts);
    const char* value = map.InsertPair(id, key, -1, "arbre", -1);
    EXPECT_EQ(STRING_HASH_MAP::Find(map.keyTexts, id), key);
    EXPECT_STREQ(value, "arbre");
    EXPECT_GT(PoolBytes(map.texts), bytes) << "the value was copied";

    // A value inside the pool is kept the same way.
    char* inPool = map.texts.Alloc(8);
    std::strcpy(inPool, "x");
    // Identifier id + 1 is not in the map yet, so this is a real insertion and not the return of
    // an earlier value.
    EXPECT_EQ(map.InsertPair(id + 1, "k", -1, inPool, -1), inPool);
}

TEST(StringHashMap, AbsentIdentifiers)
{
    STRING_HASH_MAP map;
    // A look-up in maps that have never held anything gives null.
    EXPECT_EQ(STRING_HASH_MAP::Find(map.keyTexts, 5), nullptr);
    EXPECT_EQ(STRING_HASH_MAP::Find(map.valueTexts, 5), nullptr);
    map.InsertPair(5, "a", -1, "b", -1);
    EXPECT_EQ(STRING_HASH_MAP::Find(map.valueTexts, 6), nullptr);
    // Identifier 0 is looked up like any other and must not match an unused slot.
    EXPECT_EQ(STRING_HASH_MAP::Find(map.keyTexts, 0), nullptr);
}

TEST(StringHashMap, TextsTooLongForABlockAreRefused)
{
    std::string longest(65534, 'k');  // plus the NUL: 65535 bytes, the largest block
    std::string tooLong(65535, 'v');
    STRING_HASH_MAP map;
    const char* stored = map.InsertPair(1, longest.c_str(), -1, "v", -1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::strlen(STRING_HASH_MAP::Find(map.keyTexts, 1)), longest.size());

    struct Case {
        const char* key;
        const char* value;
        const char* what;
    } cases[] = {{"k", tooLong.c_str(), "value"}, {tooLong.c_str(), "v", "key"}};
    for (const Case& c : cases) {
        // Identifier 2 is not used before, and a refused row leaves it absent for the next one. In
        // each row one text would fit by itself, so the checks below show that the fitting half is
        // not entered alone.
        EXPECT_EQ(map.InsertPair(2, c.key, -1, c.value, -1), nullptr) << c.what;
        EXPECT_EQ(map.keyTexts.Find(2), nullptr) << c.what << ": neither map changed";
        EXPECT_EQ(map.valueTexts.Find(2), nullptr) << c.what << ": neither map changed";
    }
}

TEST(StringHashMap, ManyPairsIterateForSaving)
{
    STRING_HASH_MAP map;
    std::map<uint32_t, std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 2000; ++i) {
        std::string key = "word" + std::to_string(i) + "_en_fr";
        std::string value = "mot" + std::to_string(i);
        uint32_t id = Crc32(key.c_str());
        map.InsertPair(id, key.c_str(), -1, value.c_str(), -1);
        expected[id] = {key, value};
    }
    EXPECT_GT(map.texts.SegmentCount(), 32) << "the pool went past its inline segments";
    // Saving walks the value map and finds each key text under the same identifier.
    size_t seen = 0;
    // The walk starts from a null cursor. Each successful Next leaves the cursor on an identifier
    // and the value pointer on its slot, and the loop ends when Next returns 0.
    uint32_t* cursor = nullptr;
    uintptr_t* value = nullptr;
    while (map.valueTexts.Next(&cursor, &value)) {
        auto it = expected.find(*cursor);
        // Stops the test before an unknown identifier's end iterator is dereferenced below.
        ASSERT_NE(it, expected.end()) << *cursor;
        // The maps hold text addresses as integers, so the slot is cast back to a pointer before
        // it is read.
        EXPECT_STREQ(reinterpret_cast<const char*>(*value), it->second.second.c_str());
        const char* key = STRING_HASH_MAP::Find(map.keyTexts, *cursor);
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key, it->second.first.c_str());
        ++seen;
    }
    // A walk that stopped early would leave this number short.
    EXPECT_EQ(seen, expected.size());
}

TEST(StringHashMap, MapsFilledApartGetNoStaleText)
{
    STRING_HASH_MAP map;
    // The value map alone knows the identifier: the new key slot gets its text,
    // the value keeps the one stored.
    int32_t slot = map.valueTexts.Insert(9);
    ASSERT_GE(slot, 0);
    // Insert only returns the slot for the identifier; its value is filled in by hand here. The
    // text is a literal outside the pool, and InsertPair must return it as it stands.
    map.valueTexts.values[slot] = reinterpret_cast<uintptr_t>("old");
    const char* stored = map.InsertPair(9, "key", -1, "new", -1);
    EXPECT_STREQ(stored, "old");
    const char* key = STRING_HASH_MAP::Find(map.keyTexts, 9);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "key");
}

} // namespace
