// Case-insensitive comparison of ASCII texts: letters fold, other bytes and
// lengths decide as in strcmp, and a count bounds the comparison.
#include "core/ascii_case.h"

#include <gtest/gtest.h>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(AsciiCase, ComparesAsStrcmpWithLettersFolded)
{
    struct {
        const char* a;
        const char* b;
        size_t count;
        int sign;
    } cases[] = {
        {"HTTPS://Host", "https://host", static_cast<size_t>(-1), 0},
        {"https://x", "https://", 8, 0},
        {"http://x", "https://", 8, -1},
        {"abc", "abd", static_cast<size_t>(-1), -1},
        {"abc", "ab", static_cast<size_t>(-1), 1},
        {"", "", static_cast<size_t>(-1), 0},
        {"[", "a", static_cast<size_t>(-1), -1}, // '[' lies between 'Z' and 'a': it is no letter
        {"\xC9t\xE9", "\xE9t\xE9", static_cast<size_t>(-1), -1}, // bytes above 127 are not folded
        {"abc", "xyz", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sign(AsciiCompareNoCase(c.a, c.b, c.count)), c.sign) << c.a << " / " << c.b << " / " << c.count;
}

} // namespace
