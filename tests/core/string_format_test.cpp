// Formatted STRINGs: the heap STRING made from a format, its cut at the
// formatting buffer's size, a null format, and the member assignment.
#include "core/string_format.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>

namespace {

TEST(StringFormatted, CreateFormatted)
{
    // At 5000 characters this is longer than the 4095 the last row expects back, so that row
    // reaches the cut.
    std::string longText(5000, 'x');
    struct Case {
        const char* what;
        STRING made;
        std::string expected;
    } cases[] = {
        {"plain", STRING::CreateFormatted("%d-%s", 42, "abc"), "42-abc"},
        {"64-bit", STRING::CreateFormatted("%" PRId64 "/%" PRIu64, INT64_MIN, UINT64_MAX),
         "-9223372036854775808/18446744073709551615"},
        {"empty", STRING::CreateFormatted("%s", ""), ""},
        {"cut at 4095 characters", STRING::CreateFormatted("%s", longText.c_str()), std::string(4095, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.made.c_str()), c.expected) << c.what;
        EXPECT_EQ(c.made.Length(), static_cast<int32_t>(c.expected.size())) << c.what;
        // The count includes the closing NUL: "42-abc" has length 6 and count 7, and the empty
        // result still has count 1.
        EXPECT_EQ(c.made.text.count, static_cast<int32_t>(c.expected.size()) + 1) << c.what;
        EXPECT_EQ(c.made.text.allocator, nullptr) << c.what << ": a heap STRING";
    }

    STRING none = STRING::CreateFormatted(nullptr);
    // A null format gives count 0, not the 1 of a formatted empty text, yet c_str() still yields a
    // readable "".
    EXPECT_EQ(none.text.count, 0);
    EXPECT_STREQ(none.c_str(), "");
}

TEST(StringFormatted, SetFormattedMember)
{
    // The STRING sits inside an unnamed struct, so the call is tried on a nested member.
    struct OWNER {
        int id = 0;
        struct {
            STRING text;
        } info;
    } owner;
    owner.info.text.Assign("a much longer text than the next one", -1);
    SetFormattedMember(owner.info.text, "%d concepts", 12);
    EXPECT_STREQ(owner.info.text.c_str(), "12 concepts");
    // "12 concepts" is 11 characters plus the NUL. The earlier, longer text leaves nothing behind
    // in the count.
    EXPECT_EQ(owner.info.text.text.count, 12);
    SetFormattedMember(owner.info.text, "%s", "again");
    EXPECT_STREQ(owner.info.text.c_str(), "again");
}

} // namespace
