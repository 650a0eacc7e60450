// The bounded formatting family: each member at its exact size (fits, just
// fits, cut), into heap blocks of exactly N characters so that a write past
// the end is caught; null formats, 64-bit values and the wide members.
#include "core/bounded_printf.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The size is part of the pointer type, so a member reaches CheckNarrow<N> only if its buffer
// parameter is an array of exactly N characters; a wrong pairing does not compile.
template <size_t N>
using Narrow = int32_t (*)(char (&)[N], const char*, ...);

// Runs member on a heap block of exactly N bytes holding a text of length
// characters; checks the result, the kept characters and the final NUL.
template <size_t N>
void CheckNarrow(const char* name, Narrow<N> member)
{
    // The result is the text's length while it fits and N once it is cut. For N = 8 the lengths 0,
    // 6, 7, 8, 9 and 24 give 0, 6, 7, 8, 8 and 8, so a result of N tells a cut text from the
    // longest one that fits, N - 1.
    struct Case {
        size_t length;
        int32_t expected;
    } cases[] = {{0, 0}, {N - 2, static_cast<int32_t>(N - 2)}, {N - 1, static_cast<int32_t>(N - 1)},
                 {N, static_cast<int32_t>(N)}, {N + 1, static_cast<int32_t>(N)}, {3 * N, static_cast<int32_t>(N)}};
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        // A running alphabet rather than one repeated letter, so that a shifted or misplaced
        // character shows in the comparison.
        for (size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        std::unique_ptr<char[]> block(new char[N]);
        // No 'X' occurs in the lowercase text, and the block holds no zero byte before the call: a
        // NUL found afterwards was written by member.
        std::memset(block.get(), 'X', N);
        // The members take a reference to an array, not a pointer, so the heap block is viewed as
        // char[N].
        char (&buffer)[N] = *reinterpret_cast<char (*)[N]>(block.get());
        int32_t result = member(buffer, "%s", text.c_str());
        std::string what = std::string(name) + " with " + std::to_string(c.length) + " characters";
        EXPECT_EQ(result, c.expected) << what;
        // One place goes to the NUL: with N = 8, lengths 7 and 8 both keep 7 characters.
        size_t kept = c.length < N ? c.length : N - 1;
        EXPECT_EQ(std::string(buffer), text.substr(0, kept)) << what;
        EXPECT_EQ(buffer[kept], 0) << what;
    }
}

TEST(BoundedFormatFamily, EveryNarrowMemberAtItsSize)
{
    CheckNarrow<8>("Printf8", Printf8);
    CheckNarrow<10>("Printf10", Printf10);
    CheckNarrow<32>("Printf32", Printf32);
    CheckNarrow<256>("Printf256", Printf256);
    CheckNarrow<300>("Printf300", Printf300);
    CheckNarrow<400>("Printf400", Printf400);
    CheckNarrow<520>("Printf520", Printf520);
    CheckNarrow<1024>("Printf1024", Printf1024);
    CheckNarrow<2048>("Printf2048", Printf2048);
}

TEST(BoundedFormatFamily, Printf8OfNineCharacters)
{
    char buffer[8];
    // The result is 8, the buffer's size, not the 9 that snprintf would report; seven characters
    // and the NUL are stored.
    EXPECT_EQ(Printf8(buffer, "%s", "123456789"), 8);
    EXPECT_STREQ(buffer, "1234567");
}

TEST(BoundedFormatFamily, FormatsAndNullFormat)
{
    char buffer[256];
    struct Case {
        const char* what;
        // The argument lists differ from case to case, so each case wraps its own call in a lambda
        // without captures, which converts to this pointer type.
        int32_t (*format)(char (&)[256]);
        const char* expected;
    } cases[] = {
        {"INT64_MIN", [](char (&b)[256]) { return Printf256(b, "%" PRId64, INT64_MIN); }, "-9223372036854775808"},
        {"UINT64_MAX in hex", [](char (&b)[256]) { return Printf256(b, "%" PRIx64, UINT64_MAX); }, "ffffffffffffffff"},
        {"mixed", [](char (&b)[256]) { return Printf256(b, "%s=%d (%.2f)", "x", -3, 0.5); }, "x=-3 (0.50)"},
        {"null format", [](char (&b)[256]) { return Printf256(b, nullptr); }, ""},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so the null format must itself store the NUL that makes the text
        // empty.
        std::memset(buffer, 'X', sizeof buffer);
        int32_t result = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected) << c.what;
        // Every expected text is far shorter than 256, so the result is its plain length, such as
        // 11 for "x=-3 (0.50)".
        EXPECT_EQ(result, static_cast<int32_t>(std::strlen(c.expected))) << c.what;
    }
}

template <size_t N>
using Wide = int32_t (*)(wchar_t (&)[N], const wchar_t*, ...);

template <size_t N>
void CheckWide(const char* name, Wide<N> member)
{
    // N counts characters here, not bytes. For N = 260 the lengths 0, 259, 260 and 520 give 0,
    // 259, 260 and 260.
    struct Case {
        size_t length;
        int32_t expected;
    } cases[] = {{0, 0}, {N - 1, static_cast<int32_t>(N - 1)}, {N, static_cast<int32_t>(N)},
                 {2 * N, static_cast<int32_t>(N)}};
    for (const Case& c : cases) {
        std::wstring text(c.length, L'w');
        for (size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<wchar_t>(L'A' + i % 26);
        std::unique_ptr<wchar_t[]> block(new wchar_t[N]);
        std::wmemset(block.get(), L'X', N);
        wchar_t (&buffer)[N] = *reinterpret_cast<wchar_t (*)[N]>(block.get());
        int32_t result = member(buffer, L"%ls", text.c_str());
        std::string what = std::string(name) + " with " + std::to_string(c.length) + " characters";
        EXPECT_EQ(result, c.expected) << what;
        size_t kept = c.length < N ? c.length : N - 1;
        EXPECT_TRUE(std::wstring(buffer) == text.substr(0, kept)) << what;
        EXPECT_EQ(buffer[kept], 0) << what;
    }
}

TEST(BoundedFormatFamily, WideMembers)
{
    CheckWide<260>("WPrintf260", WPrintf260);
    CheckWide<512>("WPrintf512", WPrintf512);

    wchar_t buffer[260];
    // In a wide format %ls takes a wide text and %s a narrow one, which is converted; 2 + 1 + 4 +
    // 1 + 6 characters make 14.
    EXPECT_EQ(WPrintf260(buffer, L"%d-%ls-%s", 42, L"wide", "narrow"), 14);
    EXPECT_TRUE(std::wstring(buffer) == L"42-wide-narrow");
    // The buffer still holds the text of the call before, so the empty text must come from this
    // one.
    EXPECT_EQ(WPrintf260(buffer, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST(BoundedFormatFamily, EncodingErrorGivesEmptyText)
{
    // A null second argument only asks for the current locale and changes nothing.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (!locale || (std::strcmp(locale, "C") != 0 && std::strcmp(locale, "POSIX") != 0))
        GTEST_SKIP() << "needs the C locale, in which byte 0xE9 is not a character";
    wchar_t buffer[512];
    std::wmemset(buffer, L'X', 512);
    // The three letters before the bad byte could be converted, yet the result is 0 and the text
    // is empty: no partial text is left.
    EXPECT_EQ(WPrintf512(buffer, L"%s", "caf\xE9"), 0);
    EXPECT_EQ(buffer[0], 0);

    // The narrow members meet the same error converting a wide text.
    char narrow[32];
    std::memset(narrow, 'X', sizeof narrow);
    EXPECT_EQ(Printf32(narrow, "%ls", L"caf\x00E9"), 0);
    EXPECT_EQ(narrow[0], 0);
}

} // namespace
