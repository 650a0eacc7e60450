// Name identifiers: known vectors, the no-case form and chaining with a seed.
#include "core/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks Crc32 and Crc32NoCase against fixed values and against each other. A checksum passed as
// the seed of the next call carries on from it, so a text cut in two, or fed byte by byte, must
// end at the value of one call over the whole.
TEST(Crc32, KnownVectors)
{
    // Length -1 reads up to the NUL. With no bytes to read the seed comes back as it is:
    // "anything" with length 0 and seed 77 gives 77.
    struct Case {
        const char* text;
        int32_t length;
        uint32_t seed;
        uint32_t expected;
    } cases[] = {
        {"123456789", -1, 0, 0xCBF43926u},
        {"123456789", 9, 0, 0xCBF43926u},
        {"OK", -1, 0, 0xD736D92Du},
        {"MEMORY", -1, 0, 0x1A95F3B3u},
        {"ABC", -1, 0, 0xA3830348u},
        {"", -1, 0, 0u},
        {"", 0, 0x12345678u, 0x12345678u},
        {"anything", 0, 77u, 77u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32(c.text, c.length, c.seed), c.expected) << '"' << c.text << "\" length " << c.length;
}

TEST(Crc32, PrefixLengthIncludesInnerNul)
{
    const char withNul[] = {'a', 0, 'b', 'c'};
    EXPECT_EQ(Crc32("12345", 3), Crc32("123"));
    EXPECT_NE(Crc32(withNul, 4), Crc32("a"));
    // The first two bytes, 'a' and the NUL, make the seed, and "bc" finishes the same four-byte
    // run.
    EXPECT_EQ(Crc32(withNul, 4), Crc32("bc", 2, Crc32(withNul, 2)));
}

TEST(Crc32, ChainingWithSeedEqualsOneCall)
{
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {{"A", "B"}, {"text", "_fr_en"}, {"", "x"}, {"Merge@", "1234"}};
    for (const Case& c : cases) {
        std::string whole = std::string(c.a) + c.b;
        EXPECT_EQ(Crc32(c.b, -1, Crc32(c.a)), Crc32(whole.c_str())) << c.a << "+" << c.b;
        EXPECT_EQ(Crc32NoCase(c.b, -1, Crc32NoCase(c.a)), Crc32NoCase(whole.c_str())) << c.a << "+" << c.b;
    }
}

TEST(Crc32NoCase, FoldsOnlyAsciiLetters)
{
    // Only the folded text goes through Crc32NoCase, so a match shows that letters fold to upper
    // case.
    struct Case {
        const char* folded;
        const char* exact;
    } cases[] = {
        {"abc", "ABC"},
        {"Content-Length", "CONTENT-LENGTH"},
        {"z{`@a", "Z{`@A"}, // the bytes around the letter ranges stay
        {"\xE9t\xE9", "\xE9T\xE9"}, // accented Windows-1252 letters are not folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32NoCase(c.folded), Crc32(c.exact)) << c.folded;
    EXPECT_EQ(Crc32NoCase("abc"), 0xA3830348u);
    EXPECT_NE(Crc32NoCase("\xE9"), Crc32("\xC9"));
}

} // namespace

// The eight-byte step must give what the byte step gives, at every length
// around its block size and at every alignment of the text.
TEST(Crc32, BlockStepMatchesByteStepAtEveryLengthAndAlignment)
{
    // The furthest read is offset 7 plus length 100, 107 bytes, so 160 leaves room.
    uint8_t data[160];
    uint32_t s = 12345;
    for (uint8_t& b : data) {
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    for (int32_t offset = 0; offset < 8; ++offset) {
        for (int32_t length = 0; length <= 100; ++length) {
            // At length 0 the loop does not run and both sides must give this seed back.
            uint32_t byByte = 0x5A5A5A5Au;
            for (int32_t i = 0; i < length; ++i)
                byByte = Crc32(data + offset + i, 1, byByte);
            EXPECT_EQ(Crc32(data + offset, length, 0x5A5A5A5Au), byByte) << "offset " << offset << ", length " << length;
        }
    }
}
