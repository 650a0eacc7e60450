// Small file helpers: quote stripping, formatted writing, byte lists.
#include "core/file_helpers.h"

#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>

namespace {

// Checks each helper against exact text and exact return values, at the sizes where the result
// changes. The file tests work in a temporary folder of their own, and set up and read back most
// of their files through the standard library helpers of file_test_folder.h, so the dump code does
// not vouch for itself.
TEST(FileHelpers, StripQuotes)
{
    struct {
        const char* text;
        int32_t size;
        const char* expected; // null: the call fails
    } cases[] = {
        {"\"/tmp/work\"", 520, "/tmp/work"},
        {"a\"b\"c", 520, "abc"},
        {"\"\"", 1, ""},
        {"\"ab\"", 3, "ab"},   // exactly fits with its NUL
        {"\"ab\"", 2, nullptr}, // one byte short
        {"no quotes", 520, nullptr},
        {"", 520, nullptr},
        {nullptr, 520, nullptr},
        {"\"x\"", 0, nullptr},
    };
    for (const auto& c : cases) {
        char output[520] = "untouched";
        char* result = StripQuotes(c.text, output, c.size);
        const char* name = c.text ? c.text : "(null)";
        if (!c.expected) {
            EXPECT_EQ(result, nullptr) << name << " size " << c.size;
        } else {
            EXPECT_EQ(result, output) << name << " size " << c.size;
            EXPECT_STREQ(output, c.expected) << name << " size " << c.size;
        }
    }
}

TEST(FileHelpers, WriteFormattedWritesAndCounts)
{
    SCOPED_TEST_FOLDER folder;
    // Must hold before a path is made: with an empty folder path, folder / "formatted.txt" would
    // be "/formatted.txt", in the root.
    ASSERT_TRUE(folder.Made());
    std::string path = folder / "formatted.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    int written = WriteFormatted(file, "%s=%" PRId64 ";", "key", int64_t{-12345678901});
    // Closing writes out what stdio still buffers; read back earlier, the file could lack the
    // text.
    std::fclose(file);
    EXPECT_EQ(ReadTestFile(path), "key=-12345678901;");
    // 4 characters for "key=", 12 for the number with its sign and 1 for ";".
    EXPECT_EQ(written, 17);
}

TEST(FileHelpers, DumpFileAsByteList)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    std::string fifty;
    // The newline opens a line of fifty items instead of ending it, so the 51st byte brings the
    // next one and an empty input gives no newline.
    std::string fiftyExpected = "\n";
    for (int i = 0; i < 50; ++i) {
        fifty += static_cast<char>(i);
        char item[8];
        std::snprintf(item, sizeof item, "0x%02x,", i);
        fiftyExpected += item;
    }
    struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"00 ff", std::string("\x00\xFF", 2), "\n0x00,0xff,"},
        {"empty", "", ""},
        {"fifty bytes: one line", fifty, fiftyExpected},
        {"fifty-one: a second line for the 51st", fifty + "\x80", fiftyExpected + "\n0x80,"},
    };
    for (const auto& c : cases) {
        // The cases share both files, so the empty case, coming after a longer one, also shows
        // that old output is dropped.
        std::string in = folder / "in.bin";
        std::string out = folder / "out.txt";
        WriteTestFile(in, c.input);
        EXPECT_EQ(DumpFileAsByteList(in.c_str(), out.c_str()), 1) << c.name;
        EXPECT_EQ(ReadTestFile(out), c.expected) << c.name;
    }
}

TEST(FileHelpers, DumpFileAsByteListReportsFailures)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    std::string in = folder / "in.bin";
    WriteTestFile(in, "ab");
    std::string missing = folder / "missing.bin";
    std::string unwritable = folder / "no/such/folder/out.txt";
    std::string out = folder / "out.txt";
    EXPECT_EQ(DumpFileAsByteList(missing.c_str(), out.c_str()), 0);
    EXPECT_EQ(DumpFileAsByteList(in.c_str(), unwritable.c_str()), 0);
    // On Linux fopen can open a folder for reading and only the read fails, so checking the open
    // alone would miss this.
    EXPECT_EQ(DumpFileAsByteList(folder.Path().c_str(), out.c_str()), 0) << "a folder is not a file to read";
}

} // namespace
