// STRING: assignment and its counts, resizing, UTF-8 detection, formatting
// with 64-bit values and long texts, moves, and storage through an allocator.
#include "core/text.h"

#include "counting_allocator.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>

namespace {

// The bytes of the STRING's storage up to its count (NUL included).
std::string Bytes(const STRING& s)
{
    // A STRING without storage has count 0 and may have a null Data(), which std::string must not
    // be built from. Passing the length keeps inner NULs that a comparison through c_str() would
    // miss.
    return s.text.count > 0 ? std::string(s.text.Data(), static_cast<size_t>(s.text.count)) : std::string();
}

TEST(STRING, AssignCounts)
{
    struct Case {
        const char* what;
        const char* text;
        // -1 takes the text up to its NUL. From 0 up, the count becomes n + 1 however short the
        // source is: "ab" with n = 5 gives 6 bytes, four of them NULs.
        int32_t n;
        std::string bytes; // storage up to the count
    } cases[] = {
        {"abc", "abc", -1, std::string("abc\0", 4)},
        {"prefix of 2", "abcdef", 2, std::string("ab\0", 3)},
        {"n past the source's NUL pads with NULs", "ab", 5, std::string("ab\0\0\0\0", 6)},
        {"stops at an inner NUL", "a\0bc", 3, std::string("a\0\0\0", 4)},
        {"empty text", "", -1, std::string("\0", 1)},
        {"n = 0", "abc", 0, std::string("\0", 1)},
        {"Windows-1252 kept as bytes", "\xE9t\xE9", -1, std::string("\xE9t\xE9\0", 4)},
    };
    for (const Case& c : cases) {
        STRING s;
        s.Assign(c.text, c.n);
        EXPECT_EQ(Bytes(s), c.bytes) << c.what;
        EXPECT_EQ(s.text.count, static_cast<int32_t>(c.bytes.size())) << c.what;
        EXPECT_EQ(s.text.bytes.size, s.text.count) << c.what;
        // Each case starts from a fresh STRING, so the capacity comes from this one Assign and not
        // from an earlier, larger block.
        EXPECT_EQ(s.text.bytes.capacity, s.text.count) << c.what << ": reserved exactly";
    }
}

TEST(STRING, AssignNullEmptiesKeepingStorage)
{
    STRING s;
    s.Assign("hello", -1);
    // Null is not the same as empty text: "" stores a lone NUL and gives count 1, while null gives
    // count 0 and only clears the first byte of the block it keeps.
    s.Assign(nullptr, -1);
    EXPECT_EQ(s.text.count, 0);
    EXPECT_EQ(s.text.bytes.size, 0);
    ASSERT_NE(s.text.Data(), nullptr);
    EXPECT_EQ(s.text.Data()[0], 0);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.Length(), 0);

    // With no storage to keep, c_str() must still return a readable empty text, and the n of 3
    // pads nothing because the source is null.
    STRING never;
    never.Assign(nullptr, 3);
    EXPECT_EQ(never.text.count, 0);
    EXPECT_STREQ(never.c_str(), "");
}

// The source lies inside the storage being written, so Assign has to cope with overlapping bytes
// and, when it grows, with its source block being replaced.
TEST(STRING, AssignFromItsOwnText)
{
    struct Case {
        const char* what;
        int32_t offset;
        int32_t n;
        std::string expected;
    } cases[] = {
        {"tail", 2, -1, "cdef"},
        {"whole", 0, -1, "abcdef"},
        {"prefix", 0, 3, "abc"},
        {"growing past the storage", 1, 100, "bcdef"},
    };
    for (const Case& c : cases) {
        STRING s;
        s.Assign("abcdef", -1);
        s.Assign(s.c_str() + c.offset, c.n);
        EXPECT_STREQ(s.c_str(), c.expected.c_str()) << c.what;
        // An explicit n decides the count, not the text found: n = 100 gives 101 although only
        // "bcdef" is copied. With -1, "cdef" gives 5.
        EXPECT_EQ(s.text.count, (c.n < 0 ? static_cast<int32_t>(c.expected.size()) : c.n) + 1) << c.what;
    }
}

// A positive n makes the count n + 1 and fills the added bytes with NULs, so "ab" resized to 4
// goes from count 3 to 5. Zero or less changes nothing, so Resize cannot be used to empty a
// STRING.
TEST(STRING, Resize)
{
    struct Case {
        const char* what;
        const char* before; // null: a fresh STRING
        int32_t n;
        std::string bytes;
    } cases[] = {
        {"fresh", nullptr, 3, std::string("\0\0\0\0", 4)},
        {"grow keeps the text", "ab", 4, std::string("ab\0\0\0", 5)},
        {"shrink cuts", "abcdef", 2, std::string("ab\0", 3)},
        {"n = 0 leaves it", "abc", 0, std::string("abc\0", 4)},
        {"n < 0 leaves it", "abc", -4, std::string("abc\0", 4)},
        {"n = 0 on a fresh one", nullptr, 0, std::string()},
    };
    for (const Case& c : cases) {
        STRING s;
        if (c.before)
            s.Assign(c.before, -1);
        s.Resize(c.n);
        EXPECT_EQ(Bytes(s), c.bytes) << c.what;
        EXPECT_EQ(s.text.bytes.size, s.text.count) << c.what;
    }
}

TEST(STRING, LengthConstructor)
{
    // The argument counts characters without the NUL, which takes an eleventh byte at index 10.
    STRING s(10);
    EXPECT_EQ(s.text.count, 11);
    EXPECT_EQ(s.text.allocator, nullptr);
    EXPECT_EQ(s.text.Data()[10], 0);
    EXPECT_EQ(s.Length(), 10);

    // Length 0 takes no storage at all, unlike Assign with n = 0, which stores a NUL and has count
    // 1.
    STRING empty(0);
    EXPECT_EQ(empty.text.count, 0);
    EXPECT_EQ(empty.text.Data(), nullptr);
}

// Text is converted only if all of it is valid UTF-8 and every character exists in Windows-1252.
// "\xE9t\xE9" fails the first test, since E9 needs a continuation byte after it and 't' is none;
// "\xC4\x81" passes it but fails the second, so its two bytes stay.
TEST(STRING, AssignDetectConvertsOnlyUtf8)
{
    struct Case {
        const char* what;
        // In the byte-order mark case the literal is split in two because a hex escape takes every
        // hex digit that follows, and 'c', 'a' and 'f' are hex digits.
        const char* text;
        const char* expected;
    } cases[] = {
        {"UTF-8 e acute", "\xC3\xA9", "\xE9"},
        {"UTF-8 French", "d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC", "d\xE9j\xE0 vu \x80"},
        {"Windows-1252 French copied", "\xE9t\xE9", "\xE9t\xE9"},
        {"ASCII", "abc", "abc"},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xE9"},
        {"character outside the code page: copied", "\xC4\x81", "\xC4\x81"},
    };
    for (const Case& c : cases) {
        STRING s;
        s.AssignDetect(c.text);
        EXPECT_STREQ(s.c_str(), c.expected) << c.what;
        // The count follows the converted text: the two bytes C3 A9 become one, so the count is 2
        // and not 3.
        EXPECT_EQ(s.text.count, static_cast<int32_t>(std::strlen(c.expected)) + 1) << c.what;
    }
    STRING s;
    s.Assign("x", -1);
    s.AssignDetect(nullptr);
    EXPECT_EQ(s.text.count, 0);
}

TEST(STRING, AssignStringAndMaybeUtf8)
{
    STRING utf8;
    // Assign never converts, so the UTF-8 bytes are still there for AssignString to detect.
    utf8.Assign("gar\xC3\xA7on", -1);
    STRING copy;
    copy.AssignString(utf8);
    EXPECT_STREQ(copy.c_str(), "gar\xE7on");
    copy.AssignString(copy); // from itself: already Windows-1252, kept
    EXPECT_STREQ(copy.c_str(), "gar\xE7on");
    STRING empty;
    // A source without storage empties the target to count 0, as a null text does, rather than
    // leaving a lone NUL.
    copy.AssignString(empty);
    EXPECT_EQ(copy.text.count, 0);

    struct Case {
        const char* text;
        // The flag alone decides here and nothing is detected: the same valid UTF-8 bytes are
        // converted with true and kept as they are with false.
        bool isUtf8;
        const char* expected;
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9", true, "\xE9t\xE9"},
        {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},
        {"\xE9t\xE9", false, "\xE9t\xE9"},
        {"plain", true, "plain"},
    };
    for (const Case& c : cases) {
        STRING s;
        s.AssignMaybeUtf8(c.text, c.isUtf8);
        EXPECT_STREQ(s.c_str(), c.expected) << c.text << " flag " << c.isUtf8;
    }
    STRING s;
    s.Assign("x", -1);
    s.AssignFromUtf8(nullptr);
    EXPECT_EQ(s.text.count, 0);
}

TEST(STRING, FormatSixtyFourBitValues)
{
    struct Case {
        const char* what;
        std::string expected;
        // Lambdas without captures convert to a plain function pointer, so each row can make its
        // own variadic call with its own argument types.
        void (*format)(STRING&);
    } cases[] = {
        {"INT64_MIN", "-9223372036854775808", [](STRING& s) { s.Format("%" PRId64, INT64_MIN); }},
        {"UINT64_MAX", "18446744073709551615", [](STRING& s) { s.Format("%" PRIu64, UINT64_MAX); }},
        {"hex", "123456789abcdef0", [](STRING& s) { s.Format("%" PRIx64, UINT64_C(0x123456789ABCDEF0)); }},
        {"%lld then more arguments", "-9223372036854775807 x 7",
         [](STRING& s) { s.Format("%lld %s %d", -9223372036854775807LL, "x", 7); }},
        {"%llu %llx", "18446744073709551615 ffffffffffffffff",
         [](STRING& s) { s.Format("%llu %llx", 18446744073709551615ULL, 18446744073709551615ULL); }},
    };
    for (const Case& c : cases) {
        STRING s;
        c.format(s);
        EXPECT_EQ(std::string(s.c_str()), c.expected) << c.what;
        EXPECT_EQ(s.text.count, static_cast<int32_t>(c.expected.size()) + 1) << c.what;
    }
}

TEST(STRING, AppendFormatSequence)
{
    STRING s;
    s.AppendFormat("x%d", 5);
    EXPECT_STREQ(s.c_str(), "x5");
    EXPECT_EQ(s.text.count, 3);
    // The new text starts on the old NUL, so two more characters take the count from 3 to 5, with
    // one NUL in total.
    s.AppendFormat("x%d", 5);
    EXPECT_STREQ(s.c_str(), "x5x5");
    EXPECT_EQ(s.text.count, 5);
    EXPECT_EQ(s.text.bytes.size, 5);
    s.AppendFormat("%s", "");
    EXPECT_EQ(s.text.count, 5);
    // The argument points into the storage being extended, so it must be read before its NUL is
    // overwritten or the block moves.
    s.AppendFormat("|%s|", s.c_str()); // its own text as an argument
    EXPECT_STREQ(s.c_str(), "x5x5|x5x5|");

    STRING emptied;
    emptied.Assign("old", -1);
    // This leaves storage but count 0, so there is no NUL to write over: the append must start at
    // index 0 and end with count 2.
    emptied.Assign(nullptr, -1);
    emptied.AppendFormat("%c", 'n');
    EXPECT_STREQ(emptied.c_str(), "n");
    EXPECT_EQ(emptied.text.count, 2);
}

TEST(STRING, LongTextsAreCut)
{
    std::string longText(5000, 'z');
    // One byte of the format buffer goes to the NUL. The 5000 characters above must stay more than
    // this, or nothing would be cut.
    const int32_t kept = STRING::kFormatBufferSize - 1;

    STRING s;
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.text.count, kept + 1);
    EXPECT_EQ(std::string(s.c_str()), longText.substr(0, static_cast<size_t>(kept)));

    STRING appended;
    appended.Assign("ab", -1);
    // The limit applies to the formatted piece and not to the whole STRING, so the two characters
    // already there come on top of it.
    appended.AppendFormat("%s", longText.c_str());
    EXPECT_EQ(appended.text.count, 2 + kept + 1);
    EXPECT_EQ(appended.Length(), 2 + kept);
    EXPECT_EQ(appended.c_str()[appended.Length()], 0);

    STRING exact;
    // The longest text that fits, to catch a cut that comes one character too early.
    std::string fits(static_cast<size_t>(kept), 'y');
    exact.Format("%s", fits.c_str());
    EXPECT_EQ(exact.Length(), kept);
}

TEST(STRING, MovesLeaveTheSourceUsable)
{
    STRING a;
    a.Assign("first", -1);
    // Finding the same address in b shows that the block was handed over and not copied.
    const char* storage = a.text.Data();
    STRING b(std::move(a));
    EXPECT_EQ(b.text.Data(), storage);
    EXPECT_STREQ(b.c_str(), "first");
    EXPECT_EQ(a.text.count, 0);
    a.Assign("again", -1); // the moved-from STRING is still alive
    EXPECT_STREQ(a.c_str(), "again");

    STRING c;
    c.Assign("to be replaced", -1);
    c = std::move(b);
    EXPECT_STREQ(c.c_str(), "first");
    EXPECT_EQ(b.text.count, 0);
    b.AppendFormat("%d", 1);
    EXPECT_STREQ(b.c_str(), "1");
    // The reference makes this a move onto itself, which must not empty the text as a move from
    // another STRING does.
    STRING& itself = c;
    c = std::move(itself);
    EXPECT_STREQ(c.c_str(), "first");
}

TEST(STRING, StorageGoesThroughItsAllocator)
{
    // Declared outside the inner block so that it outlives both STRINGs, whose destructors give
    // their blocks back to it.
    COUNTING_ALLOCATOR allocator;
    {
        STRING s;
        // A size of 0 only attaches the allocator. It is done before any text is stored, so that
        // every block comes from it.
        s.text.CreateOn(0, &allocator);
        EXPECT_EQ(allocator.allocs, 0);

        s.Resize(4);
        EXPECT_EQ(allocator.allocs, 1);
        EXPECT_EQ(s.text.count, 5);

        // Nine bytes do not fit the five reserved by Resize, so the block is reallocated.
        s.Assign("abcdefgh", -1);
        EXPECT_EQ(allocator.reallocs, 1);
        EXPECT_EQ(allocator.lastOldSize, 0u) << "the old text is replaced, nothing to keep";
        EXPECT_STREQ(s.c_str(), "abcdefgh");

        s.AppendFormat("%d", 42);
        EXPECT_EQ(allocator.reallocs, 2);
        EXPECT_EQ(allocator.lastOldSize, 9u) << "the text and its NUL are kept";
        EXPECT_STREQ(s.c_str(), "abcdefgh42");

        // 21 bytes outgrow the 11 in use, so the source sits in the very block that is being
        // replaced.
        s.Assign(s.c_str() + 2, 20); // from itself, growing
        EXPECT_STREQ(s.c_str(), "cdefgh42");
        EXPECT_EQ(s.text.count, 21);

        s.Format("%s", "short");
        EXPECT_STREQ(s.c_str(), "short");

        // The moved-from STRING keeps its allocator, so its next Assign takes a second block from
        // it and two are live.
        STRING moved(std::move(s));
        EXPECT_EQ(moved.text.allocator, &allocator);
        EXPECT_EQ(s.text.allocator, &allocator);
        s.Assign("new", -1);
        EXPECT_EQ(allocator.Live(), 2);
    }
    EXPECT_EQ(allocator.Live(), 0) << "every block went back to the allocator";
    EXPECT_GT(allocator.frees, 0);
}

} // namespace
