// Formatting: bounds and cuts of every helper, 64-bit values in the standard
// forms, and the heap copy of FormatAlloc.
#include "core/format.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks where each formatter cuts its text and what it returns. Two conventions appear:
// BoundedPrintf and FormatString512 return a count, which equals the whole room once the text is
// cut, while FormatString, FormatStringGuarded and VsprintfTo give back the text itself.
// VsprintfTo takes a va_list, which has to come from a variadic function, so the two ForwardTo
// functions stand between it and the tests. Several buffers are vectors of exactly the size
// passed, which lets a memory checker notice a write past the end.
char* ForwardToVsprintfTo(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Declared separately above because GCC does not accept the format attribute at this place on a
// definition. The attribute has the compiler check the arguments from the fourth on against the
// third, the format.
char* ForwardToVsprintfTo(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* result = VsprintfTo(buffer, size, format, args);
    va_end(args);
    return result;
}

// Takes the array by reference so that N is deduced from it and the VsprintfTo overload without a
// size can be called; as a plain pointer the buffer would have lost its size.
template <size_t N>
char* ForwardToArrayVsprintfTo(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* result = VsprintfTo(buffer, format, args);
    va_end(args);
    return result;
}

TEST(BoundedPrintf, RoomAndResult)
{
    // A cut returns the room, not the length the text would have had, as snprintf does. 10
    // characters into 8 give 8, with 7 characters and the NUL stored. A text exactly as long as
    // the room is cut too: 10 into 10 keeps 9.
    struct Case {
        const char* what;
        int room;
        const char* text;
        int32_t expected;
        std::string content; // what the buffer holds, up to its NUL
    } cases[] = {
        {"10 characters into 8", 8, "0123456789", 8, "0123456"},
        {"fits with room to spare", 16, "0123456789", 10, "0123456789"},
        {"exactly room - 1", 11, "0123456789", 10, "0123456789"},
        {"exactly room", 10, "0123456789", 10, "012345678"},
        {"room 1", 1, "abc", 1, ""},
        {"empty text", 4, "", 0, ""},
    };
    for (const Case& c : cases) {
        // Exactly room bytes on the heap: a write past end is reported.
        std::vector<char> buffer(static_cast<size_t>(c.room), 'X');
        int32_t result = BoundedPrintf(buffer.data(), buffer.data() + c.room, "%s", c.text);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(std::string(buffer.data()), c.content) << c.what;
        if (c.expected == c.room) {
            EXPECT_EQ(buffer[static_cast<size_t>(c.room - 1)], 0) << c.what << ": NUL in the last byte";
        }
    }
}

TEST(BoundedPrintf, NoRoomWritesNothing)
{
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // Three forms of no room: end equal to the start, end before the start, and a null start. Each
    // returns 0, the same as an empty text, so 0 alone does not tell a caller that a NUL was
    // written.
    EXPECT_EQ(BoundedPrintf(buffer, buffer, "%s", "x"), 0);
    EXPECT_EQ(BoundedPrintf(buffer + 2, buffer, "%s", "x"), 0);
    EXPECT_EQ(BoundedPrintf(nullptr, buffer, "%s", "x"), 0);
    // Built with an explicit length because the four bytes hold no NUL.
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST(BoundedPrintf, SixtyFourBitValues)
{
    struct Case {
        const char* what;
        std::string expected;
        // A plain function pointer is enough since the lambdas capture nothing. Each case needs
        // its own call because the argument types differ.
        int32_t (*format)(char*, char*);
    } cases[] = {
        {"INT64_MIN", "-9223372036854775808",
         [](char* b, char* e) { return BoundedPrintf(b, e, "%" PRId64, INT64_MIN); }},
        {"UINT64_MAX", "18446744073709551615",
         [](char* b, char* e) { return BoundedPrintf(b, e, "%" PRIu64, UINT64_MAX); }},
        {"hex and a following argument", "0x123456789ABCDEF0 ok",
         [](char* b, char* e) { return BoundedPrintf(b, e, "0x%" PRIX64 " %s", UINT64_C(0x123456789ABCDEF0), "ok"); }},
        {"%lld", "-1 2", [](char* b, char* e) { return BoundedPrintf(b, e, "%lld %d", -1LL, 2); }},
    };
    for (const Case& c : cases) {
        char buffer[64];
        EXPECT_EQ(c.format(buffer, buffer + sizeof buffer), static_cast<int32_t>(c.expected.size())) << c.what;
        EXPECT_EQ(std::string(buffer), c.expected) << c.what;
    }
}

TEST(FormatString, CutToTheBuffer)
{
    char small[8];
    char* result = FormatString(small, "%s-%d", "abcdef", 12345);
    EXPECT_EQ(result, small);
    // The full text is "abcdef-12345"; 8 bytes keep 7 characters and the NUL.
    EXPECT_STREQ(small, "abcdef-");

    char big[32];
    EXPECT_STREQ(FormatString(big, "%s-%" PRId64, "id", INT64_MIN), "id--9223372036854775808");

    std::vector<char> heap(5, 'X');
    EXPECT_STREQ(FormatString(heap.data(), heap.size(), "%s", "overflowing"), "over");

    char guarded[6];
    EXPECT_STREQ(FormatStringGuarded(guarded, "%d", 1234567), "12345");
    std::vector<char> guardedHeap(3, 'X');
    EXPECT_STREQ(FormatStringGuarded(guardedHeap.data(), guardedHeap.size(), "%s", "abc"), "ab");

    char untouched[2] = {'q', 'q'};
    FormatString(untouched, 0, "%s", "x");
    // Size 0 leaves no byte even for the NUL, so the buffer must stay as it was.
    EXPECT_EQ(untouched[0], 'q');
    FormatString(untouched, nullptr);
    EXPECT_STREQ(untouched, "") << "a null format gives an empty text";
}

TEST(VsprintfTo, CutToTheBuffer)
{
    std::vector<char> heap(4, 'X');
    EXPECT_STREQ(ForwardToVsprintfTo(heap.data(), heap.size(), "%d%d", 12, 34), "123");
    char array[5];
    EXPECT_STREQ(ForwardToArrayVsprintfTo(array, "%s", "abcdefgh"), "abcd");
    EXPECT_STREQ(ForwardToArrayVsprintfTo(array, "%s", "ab"), "ab");
}

TEST(FormatString512, CutAt512)
{
    struct Case {
        size_t length;
        // The result and the stored length part at 512: 511 characters give 511 for both, 512 or
        // more give 512 with 511 stored. A result of 512 therefore means a cut and is not an index
        // for appending.
        int32_t expected;
        size_t kept;
    } cases[] = {{0, 0, 0}, {100, 100, 100}, {511, 511, 511}, {512, 512, 511}, {2000, 512, 511}};
    for (const Case& c : cases) {
        char buffer[512];
        std::string text(c.length, 'k');
        EXPECT_EQ(FormatString512(buffer, "%s", text.c_str()), c.expected) << c.length;
        EXPECT_EQ(std::strlen(buffer), c.kept) << c.length;
    }
}

TEST(FormatAlloc, HeapCopyCutAt4095)
{
    struct Case {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {10, 10}, {4095, 4095}, {4096, 4095}, {10000, 4095}};
    for (const Case& c : cases) {
        std::string text(c.length, 'f');
        char* block = FormatAlloc("%s", text.c_str());
        // Stops before std::string reads the block, which must not be null there.
        ASSERT_NE(block, nullptr) << c.length;
        EXPECT_EQ(std::string(block), text.substr(0, c.kept)) << c.length;
        // The block belongs to the caller, who releases it with std::free.
        std::free(block);
    }
    char* lockName = FormatAlloc("%s CS", "CONCEPT");
    EXPECT_STREQ(lockName, "CONCEPT CS");
    std::free(lockName);
}

} // namespace
