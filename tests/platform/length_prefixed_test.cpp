// Length-prefixed byte strings: the length goes first, in 8 bytes from the
// lowest; strings read back in order, empty and binary ones too; a cut or
// overlong frame is refused and leaves the reader where it was.
#include "platform/length_prefixed.h"

#include <gtest/gtest.h>

#include <string>

TEST(LengthPrefixed, TheLengthLeadsInEightBytesFromTheLowest)
{
    std::string out;
    platform::AppendLengthPrefixed(&out, std::string(300, 'a'));
    ASSERT_EQ(out.size(), 308u);
    // 300 = 0x012C.
    EXPECT_EQ(out.substr(0, 8), std::string("\x2C\x01\0\0\0\0\0\0", 8));
    EXPECT_EQ(out.substr(8), std::string(300, 'a'));
}

TEST(LengthPrefixed, StringsReadBackInTheirOrder)
{
    const std::string strings[] = {"", "un", std::string("\0\xFF\n", 3), std::string(70000, 'z')};
    std::string out;
    for (const std::string& s : strings)
        platform::AppendLengthPrefixed(&out, s);
    size_t at = 0;
    for (const std::string& s : strings) {
        std::string read;
        ASSERT_TRUE(platform::ReadLengthPrefixed(out, &at, &read));
        EXPECT_EQ(read, s);
    }
    EXPECT_EQ(at, out.size());
    std::string more;
    EXPECT_FALSE(platform::ReadLengthPrefixed(out, &at, &more)) << "nothing after the last";
    EXPECT_EQ(at, out.size());
}

TEST(LengthPrefixed, ACutFrameIsRefused)
{
    std::string framed;
    platform::AppendLengthPrefixed(&framed, "abcdef");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a length cut short", framed.substr(0, 5)},
        {"bytes cut short", framed.substr(0, framed.size() - 1)},
        // A length beyond anything that fits: no wrap-around to a small one.
        {"a length of 2^64 - 1", std::string(8, '\xFF') + "abc"},
    };
    for (const auto& c : cases) {
        size_t at = 0;
        std::string read = "kept";
        EXPECT_FALSE(platform::ReadLengthPrefixed(c.bytes, &at, &read)) << c.what;
        EXPECT_EQ(at, 0u) << c.what;
    }
    size_t past = framed.size() + 1;
    std::string read;
    EXPECT_FALSE(platform::ReadLengthPrefixed(framed, &past, &read)) << "a start beyond the end";
}
