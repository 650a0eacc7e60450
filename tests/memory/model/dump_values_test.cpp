// Tests of the dump value writers: base-91 codes, integers, floats and the
// record close.
#include "memory/model/dump_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Checks the code in both directions: each value must format to the listed text and that text must
// decode back to it. The returned count leaves out the ending NUL.
TEST(DumpValues, Base91Digits)
{
    // The rows sit where the digit alphabet, counted up from the space, jumps over a character: 2
    // is '#' because the double quote is left out, 6 is '(' because the apostrophe is, and 58 is
    // ']' because the backslash is. 91 is the first two-digit code, highest digit first: 1 * 91 +
    // 0 gives "! ".
    struct {
        uint64_t value;
        const char* code;
    } cases[] = {
        {0, " "}, {1, "!"}, {2, "#"}, {5, "&"}, {6, "("}, {57, "["}, {58, "]"}, {90, "}"}, {91, "! "},
    };
    for (const auto& c : cases) {
        char buffer[16];
        int32_t n = FormatBase91(buffer, c.value);
        EXPECT_STREQ(buffer, c.code) << c.value;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.code))) << c.value;
        EXPECT_EQ(DecodeBase91(c.code), c.value) << c.value;
    }
}

TEST(DumpValues, Base91RoundTripNeverUsesQuoteApostropheOrBackslash)
{
    // 8280 is 91 * 91 - 1, the largest value that fits in two digits.
    const uint64_t values[] = {100000, 0xFFFFFFFFull, 0x1A95F3B3ull, ~uint64_t{0}, 0x8000000000000000ull, 8280};
    for (uint64_t v : values) {
        char buffer[16];
        int32_t n = FormatBase91(buffer, v);
        // Five digits cover any 32-bit value, since 91^5 is about 6.2e9, and ten cover any 64-bit
        // one.
        EXPECT_LE(n, v <= 0xFFFFFFFFull ? 5 : 10) << v;
        EXPECT_EQ(std::strpbrk(buffer, "\"'\\"), nullptr) << v;
        EXPECT_EQ(DecodeBase91(buffer), v) << v;
        // Read by its length inside a longer text, as a quoted code is
        // before its closing quote is ended by a NUL.
        const std::string quoted = std::string(buffer) + "\",S:7";
        EXPECT_EQ(DecodeBase91(quoted.data(), n), v) << v;
    }
}

TEST(DumpValues, Integers)
{
    // 99999 is still written in decimal, while 100000 becomes a quoted code: 12 * 8281 + 6 * 91 +
    // 82, the digits '.', '(' and 'u'. With skip set, a zero writes nothing, not even its key, and
    // a null key drops the colon too.
    struct {
        const char* key;
        int64_t value;
        int skip;
        const char* expected;
    } cases[] = {
        {"I", 12, 0, "I:12,"},
        {"I", 0, 0, "I:0,"},
        {"F", 0, 1, ""},
        {"I", 99999, 0, "I:99999,"},
        {"T", 100000, 0, "T:\".(u\","},
        {nullptr, 7, 0, "7,"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        int32_t n = DumpWriteInt64(buffer, c.key, c.value, c.skip);
        EXPECT_STREQ(buffer, c.expected) << c.value;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.value;
    }
    // A negative value is written as the base-91 code of its 64-bit pattern.
    char buffer[64];
    DumpWriteInt64(buffer, "v", -1, 0);
    ASSERT_EQ(std::strncmp(buffer, "v:\"", 3), 0);
    // The text ends in a quote and a comma, so cutting at length - 2 leaves just the digits after
    // the opening v:" for the decoder.
    buffer[std::strlen(buffer) - 2] = 0;
    EXPECT_EQ(DecodeBase91(buffer + 3), ~uint64_t{0});
}

TEST(DumpValues, FloatsAndRecordClose)
{
    char buffer[64];
    EXPECT_EQ(DumpWriteFloat(buffer, "v", 1.5, 0), 6);
    EXPECT_STREQ(buffer, "v:1.5,");
    EXPECT_EQ(DumpWriteFloat(buffer, "v", 0.0, 1), 0);

    // The result is the change in length: a trailing comma, space or newline is overwritten by the
    // brace (0), otherwise the brace is appended (1), even to an empty text.
    struct {
        const char* text;
        int32_t result;
        const char* expected;
    } cases[] = {
        {"{I:5,", 0, "{I:5}"},
        {"{I:5 ", 0, "{I:5}"},
        {"{a:\"x\"\n", 0, "{a:\"x\"}"},
        {"{D:[1]", 1, "{D:[1]}"},
        {"", 1, "}"},
    };
    for (const auto& c : cases) {
        std::strcpy(buffer, c.text);
        EXPECT_EQ(DumpCloseRecord(buffer, static_cast<int32_t>(std::strlen(c.text)), '}'), c.result) << c.text;
        EXPECT_STREQ(buffer, c.expected) << c.text;
    }
}

} // namespace
