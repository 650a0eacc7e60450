// Text encoding: the Windows-1252 table against glibc's iconv and the byte of
// a code point, both converters with their counting mode, cut and malformed
// sequences, IsUtf8Text and the per-thread scratch.
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two uppercase digits a byte with a space between, so "\xC3\xA9" reads "C3 A9" when a comparison
// fails. Comparing in this form also shows NULs and control bytes that a raw string would hide in
// the message.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned char, because a plain char may be negative from 0x80 up, and then c >> 4
    // would index before the digits.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The input in a heap block of exactly its size, so that AddressSanitizer
// reports any read past the last byte.
std::vector<char> Exact(const std::string& bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Converts in two passes, first with a null output to get the count, then into a block of that
// size. The count includes a closing NUL that the written length leaves out: "abc" counts 4 and
// writes 3, an empty text counts 1 and writes 0.
std::string ToAnsi(const std::string& utf8)
{
    std::vector<char> in = Exact(utf8);
    int32_t n = static_cast<int32_t>(in.size());
    int32_t counted = Utf8ToAnsi(in.data(), n, nullptr);
    // The output block is exactly what the count announced, less its NUL (one
    // byte for an empty result, so that its address is not null).
    std::vector<char> out(static_cast<size_t>(counted > 1 ? counted - 1 : 1));
    int32_t written = Utf8ToAnsi(in.data(), n, out.data());
    EXPECT_EQ(counted, written + 1) << Hex(utf8);
    // Built from the length, not from a C string, so that NULs inside the text stay in the
    // comparison.
    return std::string(out.data(), static_cast<size_t>(written));
}

// The opposite direction, with a different count: here it holds no NUL, so "\x80" both counts and
// writes 3, and the two results must be equal.
std::string ToUtf8(const std::string& ansi)
{
    std::vector<char> in = Exact(ansi);
    int32_t n = static_cast<int32_t>(in.size());
    int32_t counted = AnsiToUtf8(in.data(), n, nullptr);
    // An empty vector may give a null address, which the converter would take as a request to
    // count, so at least one byte is kept even for an empty result.
    std::vector<char> out(static_cast<size_t>(counted > 0 ? counted : 1));
    int32_t written = AnsiToUtf8(in.data(), n, out.data());
    EXPECT_EQ(counted, written) << Hex(ansi);
    return std::string(out.data(), static_cast<size_t>(written));
}

// What glibc's iconv makes of one Windows-1252 byte; empty when it refuses it.
std::string IconvCp1252ToUtf8(iconv_t cd, unsigned char byte)
{
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // Puts the descriptor back in its initial state. The caller uses one descriptor for all bytes,
    // and a refused byte must not affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return std::string();
    // iconv lowers outLeft by what it wrote, so the difference is the length of the result: for
    // byte 0x80, 8 - 5 = 3.
    return std::string(out, sizeof out - outLeft);
}

// The five bytes to which Windows-1252 gives no character. They need a separate expectation, since
// iconv gives no reference for them.
bool IsUnassigned(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Compares each byte's conversion with iconv, an independent reference, then converts it back. An
// error made alike in both directions would pass the round trip alone, but not the comparison.
TEST(Windows1252Table, EveryByteMatchesIconvAndRoundTrips)
{
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP1252 converter";
    // Counts in an int, since an unsigned char would wrap to 0 after 255 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        unsigned char byte = static_cast<unsigned char>(b);
        std::string ansi(1, static_cast<char>(byte));
        std::string utf8 = ToUtf8(ansi);
        if (IsUnassigned(byte)) {
            // glibc refuses these; they stand for the C1 control of the same value.
            std::string control = {static_cast<char>(0xC2), static_cast<char>(byte)};
            EXPECT_EQ(Hex(utf8), Hex(control)) << "byte " << b;
            EXPECT_EQ(kWindows1252CodePoints[b], b) << "byte " << b;
        } else {
            EXPECT_EQ(Hex(utf8), Hex(IconvCp1252ToUtf8(cd, byte))) << "byte " << b;
        }
        EXPECT_EQ(Hex(ToAnsi(utf8)), Hex(ansi)) << "round trip of byte " << b;
    }
    iconv_close(cd);
}

// Converts all bytes but NUL in one run. With one-, two- and three-byte sequences side by side, a
// cursor that steps too far or too short shows up here, which texts of a single byte cannot show.
TEST(Windows1252Table, WholeCodePageInOneText)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Hex(ToAnsi(ToUtf8(all))), Hex(all));
}

// The result is an int so that -1 stays distinct from byte 0xFF. Code points 0x80 to 0x9F are not
// simply their own byte: U+0080 has none, because byte 0x80 is the euro sign (U+20AC), while
// U+0081 maps to 0x81, a byte with no character of its own.
TEST(Windows1252Table, ByteOfCodePoint)
{
    struct Case {
        uint32_t cp;
        int byte; // -1: the code page has none
    } cases[] = {
        {0x00, 0x00},   {0x41, 0x41},   {0x7F, 0x7F},   {0xA0, 0xA0},   {0xE9, 0xE9},   {0xFF, 0xFF},
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0178, 0x9F}, {0x0081, 0x81}, {0x009D, 0x9D}, {0x0080, -1},
        {0x0082, -1},   {0x009F, -1},   {0x0100, -1},   {0xFFFF, -1},   {0x1F600, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252ByteOf(c.cp), c.byte) << "code point " << std::hex << c.cp;
    // Every byte's own code point leads back to it.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Windows1252ByteOf(kWindows1252CodePoints[b]), b) << "byte " << b;
}

// Expected sequences written out by hand, so they hold without iconv. Byte 0x98, for example, is
// U+02DC, which takes two bytes: CB 9C. The text with a NUL inside is given its length of 3, as
// its std::string would otherwise end after the "a".
TEST(AnsiToUtf8, KnownBytes)
{
    struct Case {
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"\x80", "\xE2\x82\xAC"},
        {"\xE9", "\xC3\xA9"},
        {"\x98", "\xCB\x9C"},
        {"\x41", "\x41"},
        {"\x9F", "\xC5\xB8"},
        {"\x8D", "\xC2\x8D"},
        {"gar\xE7on", "gar\xC3\xA7on"},
        {"\x80\xE9\x99", "\xE2\x82\xAC\xC3\xA9\xE2\x84\xA2"},
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // n bytes, NULs included
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ToUtf8(c.ansi)), Hex(c.utf8)) << Hex(c.ansi);
}

// A null pointer gives 0 even with a length of 5, and a negative length counts as empty. The
// counting call gives 0 as well, not 1, since no NUL is counted in this direction.
TEST(AnsiToUtf8, NullOrEmptyInputWritesNothing)
{
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(AnsiToUtf8(nullptr, 5, out), 0);
    EXPECT_EQ(AnsiToUtf8("abc", 0, out), 0);
    EXPECT_EQ(AnsiToUtf8("abc", -1, nullptr), 0);
    EXPECT_EQ(out[0], 'x');
}

// A well-formed sequence gives one byte: its own in the code page, 0xA0 for the no-break kinds of
// space, a plain space for the other kinds, or the mark 0x1A when nothing fits. A malformed byte
// passes through unchanged and reading resumes at the very next byte: in E2 C3 A9, C3 cannot
// continue E2, so E2 stays and C3 A9 becomes E9. A byte-order mark is dropped only at the start of
// the text.
TEST(Utf8ToAnsi, Sequences)
{
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\xA9e" would be read as one escape, not as A9 followed by the letter e.
    struct Case {
        const char* what;
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"e acute", "\xC3\xA9", "\xE9"},
        {"euro", "\xE2\x82\xAC", "\x80"},
        {"Y diaeresis", "\xC5\xB8", "\x9F"},
        {"U+0101 outside the code page: one mark", "\xC4\x81", "\x1A"},
        {"French word", "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "cr\xE8me br\xFBl\xE9" "e"},
        {"U+0081 control", "\xC2\x81", "\x81"},
        {"U+0080 control the code page lacks", "\xC2\x80", "\x1A"},
        {"U+0100, whose low byte is a NUL", "\xC4\x80", "\x1A"},
        {"no-break space", "a\xC2\xA0" "b", "a\xA0" "b"},
        {"narrow no-break space before a question mark", "tu\xE2\x80\xAF?", "tu\xA0?"},
        {"figure space", "1\xE2\x80\x87" "000", "1\xA0" "000"},
        {"spaces of typography", "a\xE2\x80\x80" "b\xE2\x80\x89" "c\xE2\x80\x8A" "d", "a b c d"},
        {"medium mathematical and ideographic spaces", "a\xE2\x81\x9F" "b\xE3\x80\x80" "c", "a b c"},
        {"next line, ogham space, line and paragraph separators", "a\xC2\x85" "b\xE1\x9A\x80" "c\xE2\x80\xA8" "d\xE2\x80\xA9" "e",
         "a b c d e"},
        {"Chinese: one mark a character", "\xE4\xBD\xA0\xE5\xA5\xBD", "\x1A\x1A"},
        {"Polish letters the code page lacks", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\x1A\xF3" "d\x1A"},
        {"4-byte emoji keeps the next letter", "\xF0\x9F\x98\x80" "a", "\x1A" "a"},
        {"zero-width no-break space after the start", "a\xEF\xBB\xBF", "a\x1A"},
        {"byte-order mark skipped", "\xEF\xBB\xBF" "abc", "abc"},
        // A byte that starts no well-formed sequence is itself, and the
        // bytes after it are read anew.
        {"Windows-1252 text", "\xE9t\xE9", "\xE9t\xE9"},
        {"a lead before plain letters swallows none", "\xE2" "ab\xC3" "c", "\xE2" "ab\xC3" "c"},
        {"a lead before a well-formed sequence", "\xE2\xC3\xA9", "\xE2\xE9"},
        {"overlong NUL", "\xC0\x80" "x", "\xC0\x80" "x"},
        {"overlong 3-byte e acute", "\xE0\x83\xA9", "\xE0\x83\xA9"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"5-byte lead", "\xF8\x88\x80\x80\x80", "\xF8\x88\x80\x80\x80"},
        {"stray continuation byte", "a\xA9" "b", "a\xA9" "b"},
        {"2-byte cut by the end", "ab\xC3", "ab\xC3"},
        {"3-byte cut by the end after 2", "\xE2\x82", "\xE2\x82"},
        {"3-byte cut by the end after 1", "\xE2", "\xE2"},
        {"4-byte cut by the end", "\xF0\x9F\x98", "\xF0\x9F\x98"},
        {"3-byte cut by a NUL", std::string("\xE2\0A", 3), std::string("\xE2\0A", 3)},
        {"2-byte cut by a NUL", std::string("\xC3\0", 2), std::string("\xC3\0", 2)},
        {"ASCII", "plain text 123", "plain text 123"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ToAnsi(c.utf8)), Hex(c.ansi)) << c.what;
}

// The count is the number of output bytes plus one for the NUL. Two accented letters around a "t"
// are 5 bytes in and 3 out, so 4; the cut sequence E2 82 keeps both its bytes, so 3.
TEST(Utf8ToAnsi, CountingMode)
{
    struct Case {
        std::string utf8;
        int32_t expected;
    } cases[] = {
        {"", 1},
        {"abc", 4},
        {"\xC3\xA9t\xC3\xA9", 4},
        {"\xE2\x82\xAC", 2},
        {"\xF0\x9F\x98\x80" "a", 3},
        {"\xE2\x82", 3},
        {"\xE2\x80\xAF", 2},
    };
    for (const Case& c : cases) {
        std::vector<char> in = Exact(c.utf8);
        EXPECT_EQ(Utf8ToAnsi(in.data(), static_cast<int32_t>(in.size()), nullptr), c.expected) << Hex(c.utf8);
    }
    // Null input acts as an empty text whatever its length: counting still gives 1 for the NUL,
    // while the writing call below gives 0.
    EXPECT_EQ(Utf8ToAnsi(nullptr, 3, nullptr), 1);
    char out[1];
    EXPECT_EQ(Utf8ToAnsi(nullptr, 3, out), 0);
}

// The cursor ends on the last byte of the sequence, not past it, so a loop that then steps by one
// reaches the next character. E2 82 AC gives 0x80 with the cursor at 2. A malformed or cut
// sequence returns its first byte and leaves the cursor at 0, so the bytes after it get read on
// their own.
TEST(Utf8DecodeChar, ResultAndCursor)
{
    struct Case {
        std::string bytes;
        uint8_t expected;
        int32_t cursorAt; // offset of the sequence's last byte
    } cases[] = {
        {"\xC3\xA9", 0xE9, 1},
        {"\xE2\x82\xAC", 0x80, 2},
        {"\xCB\x9C", 0x98, 1},
        {"\xC4\x81", 0x1A, 1},
        {"\xE2\x80\xAF", 0xA0, 2},
        {"\xE3\x80\x80", ' ', 2},
        {"\xF0\x9F\x98\x80", 0x1A, 3},
        {"\xE2\x82", 0xE2, 0},
        {"\xC3", 0xC3, 0},
        {"\xC3" "a", 0xC3, 0},
        {"\x80", 0x80, 0},
        {std::string("\xE2\0A", 3), 0xE2, 0},
        {std::string("\xE2\x82\0", 3), 0xE2, 0},
    };
    for (const Case& c : cases) {
        std::vector<char> in = Exact(c.bytes);
        const char* cursor = in.data();
        // The end pointer is the only limit given: for a lone C3 it is one past the lead, so the
        // missing continuation byte must not be read.
        uint8_t got = Utf8DecodeChar(static_cast<uint8_t>(in[0]), cursor, in.data() + in.size());
        EXPECT_EQ(got, c.expected) << Hex(c.bytes);
        EXPECT_EQ(cursor - in.data(), c.cursorAt) << Hex(c.bytes);
    }
}

// Stricter than the converter: a well-formed character outside the code page makes the whole text
// fail, where Utf8ToAnsi would put a mark in its place. A leading byte-order mark settles the
// answer as 1, even when Windows-1252 bytes follow it. Plain ASCII and the empty text count as
// UTF-8.
TEST(IsUtf8Text, AcceptsOnlyUtf8TheCodePageHolds)
{
    struct Case {
        const char* what;
        const char* text;
        int expected;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" "abc", 1},
        {"byte-order mark then Windows-1252", "\xEF\xBB\xBF\xE9t\xE9", 1},
        {"ASCII", "hello world", 1},
        {"empty", "", 1},
        {"UTF-8 French", "l'\xC3\xA9t\xC3\xA9 \xC3\xA0 No\xC3\xABl, gar\xC3\xA7on", 1},
        {"UTF-8 euro and oe ligature", "5 \xE2\x82\xAC \xC5\x93uvre", 1},
        {"UTF-8 of an unassigned byte", "\xC2\x81", 1},
        {"Windows-1252 French", "\xE9t\xE9", 0},
        {"Windows-1252 a grave", "\xE0 demain", 0},
        {"cut 2-byte at the end", "caf\xC3", 0},
        {"cut 3-byte at the end", "prix \xE2\x82", 0},
        {"U+0101 outside the code page", "\xC4\x81", 0},
        {"U+0080 control the code page lacks", "\xC2\x80", 0},
        {"4-byte emoji", "ok \xF0\x9F\x98\x80", 0},
        {"overlong slash", "\xC0\xAF", 0},
        {"overlong 3-byte e acute", "\xE0\x83\xA9", 0},
        {"stray continuation byte", "a\xA9", 0},
        {"lead without continuation", "\xC3" "a", 0},
    };
    for (const Case& c : cases) {
        // A copy of exactly its length plus the NUL: the scan must stop there.
        std::vector<char> in(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(IsUtf8Text(in.data()), c.expected) << c.what;
    }
    // Null is refused, although the empty text is accepted.
    EXPECT_EQ(IsUtf8Text(nullptr), 0);
}

// Takes a NUL-terminated text without a length and returns one; null gives an empty string, not a
// null pointer, so the result can be used directly.
TEST(Utf8ToAnsiScratch, ConvertsWholeText)
{
    EXPECT_STREQ(Utf8ToAnsiScratch("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), "\xE9t\xE9 \x80");
    EXPECT_STREQ(Utf8ToAnsiScratch(""), "");
    EXPECT_STREQ(Utf8ToAnsiScratch(nullptr), "");
    // A longer text after a short one: the scratch grows.
    std::string longText(5000, 'a');
    // The accented letter comes last, so the comparison also proves that the end of the long text
    // was converted: 5002 bytes in, 5001 out.
    longText += "\xC3\xA9";
    std::string expected(5000, 'a');
    expected += "\xE9";
    EXPECT_EQ(std::string(Utf8ToAnsiScratch(longText.c_str())), expected);
}

// The argument may point into the scratch that the call is about to fill. Each sequence shrinks to
// one byte or keeps its length, so the output is never longer than the input.
TEST(Utf8ToAnsiScratch, ConvertsItsOwnResultInPlace)
{
    // The first pass undoes one encoding: C3 83 becomes C3 and C2 A9 becomes A9, which leaves C3
    // A9 for the second pass to turn into E9.
    const char* first = Utf8ToAnsiScratch("\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9"); // twice-encoded
    EXPECT_STREQ(first, "\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(Utf8ToAnsiScratch(first), "\xE9t\xE9");
    const char* inner = Utf8ToAnsiScratch("xy\xC3\x83\xC2\xA9z");
    // Starts one byte inside the earlier result, so input and output overlap without sharing their
    // first byte.
    EXPECT_STREQ(Utf8ToAnsiScratch(inner + 1), "y\xE9z");
}

// The main thread's result is taken before the others start and read after they end, so a shared
// scratch would show as a changed text here or in one of the threads.
TEST(Utf8ToAnsiScratch, EachThreadHasItsOwn)
{
    const char* mine = Utf8ToAnsiScratch("\xC3\xA9" "main");
    std::string seen[2];
    // Both threads write to the same array without a lock, which holds because each one touches
    // only the element of its own index.
    auto work = [&seen](int index, const char* utf8) {
        for (int i = 0; i < 2000; ++i) {
            const char* result = Utf8ToAnsiScratch(utf8);
            // The first pass stores the result and later ones must equal it. After one mismatch
            // the stored message no longer equals a result, so it stays until the final check.
            if (i == 0 || seen[index] == result)
                seen[index] = result;
            else
                seen[index] = "changed under the thread";
        }
    };
    std::thread a(work, 0, "\xC3\xA0" "aaaaaaaaaaaaaaaa");
    std::thread b(work, 1, "\xC3\xA8" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Both joins must come before seen is read: they make the threads' writes visible here, and
    // destroying a thread still joinable would end the program.
    a.join();
    b.join();
    EXPECT_EQ(seen[0], "\xE0" "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(seen[1], "\xE8" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_STREQ(mine, "\xE9" "main");
}

} // namespace
