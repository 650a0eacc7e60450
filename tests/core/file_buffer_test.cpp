// FILE_BUFFER: whole-file reads with and without the NUL, buffer reuse and
// replacement, a file read from its start wherever it was positioned, and
// streams whose size cannot be measured.
#include "core/file_buffer.h"

#include "core/common_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// An anonymous temporary file holding text, positioned at its end.
std::FILE* FileWith(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    if (file && !text.empty())
        std::fwrite(text.data(), 1, text.size(), file);
    return file;
}

TEST(FileBuffer, TenByteFile)
{
    struct Case {
        const char* what;
        bool addNul;
        int32_t capacity;
    } cases[] = {{"with the NUL", true, 11}, {"without the NUL", false, 10}};
    for (const Case& c : cases) {
        FILE_BUFFER buffer;
        std::FILE* file = FileWith("0123456789");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(buffer.ReadAll(file, c.addNul), 10) << c.what;
        EXPECT_EQ(buffer.size, 10) << c.what;
        EXPECT_EQ(buffer.capacity, c.capacity) << c.what;
        EXPECT_EQ(buffer.owned, 1) << c.what;
        ASSERT_NE(buffer.data, nullptr);
        EXPECT_EQ(std::string(buffer.data, 10), "0123456789") << c.what;
        if (c.addNul) {
            EXPECT_EQ(buffer.data[10], 0) << c.what;
        }
    }
}

TEST(FileBuffer, NullFileAndEmptyFile)
{
    FILE_BUFFER buffer;
    EXPECT_EQ(buffer.ReadAll(nullptr, true), 0);
    EXPECT_EQ(buffer.data, nullptr);

    std::FILE* empty = FileWith("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(buffer.ReadAll(empty, true), 0);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.data[0], 0);
}

TEST(FileBuffer, KeepsABufferThatIsLargeEnough)
{
    FILE_BUFFER buffer;
    ASSERT_EQ(buffer.ReadAll(FileWith("a longer first text"), true), 19);
    char* first = buffer.data;
    ASSERT_EQ(buffer.ReadAll(FileWith("short"), true), 5);
    EXPECT_EQ(buffer.data, first) << "a large enough buffer is reused";
    EXPECT_EQ(buffer.capacity, 20);
    EXPECT_STREQ(buffer.data, "short");

    ASSERT_EQ(buffer.ReadAll(FileWith("a text longer than the first one"), true), 32);
    EXPECT_EQ(buffer.capacity, 33);
    EXPECT_STREQ(buffer.data, "a text longer than the first one");
}

TEST(FileBuffer, CallersBufferIsNeverFreed)
{
    char own[8] = {};
    struct Case {
        const char* what;
        const char* text;
        bool kept;
    } cases[] = {{"fits the caller's buffer", "1234567", true}, {"too long for it", "123456789", false}};
    for (const Case& c : cases) {
        FILE_BUFFER buffer;
        buffer.data = own;
        buffer.capacity = sizeof own;
        buffer.owned = 0;
        int32_t length = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(buffer.ReadAll(FileWith(c.text), true), length) << c.what;
        EXPECT_EQ(buffer.data == own, c.kept) << c.what;
        EXPECT_EQ(buffer.owned, c.kept ? 0 : 1) << c.what;
        EXPECT_STREQ(buffer.data, c.text) << c.what;
        // The destructor frees only an owned buffer (the sanitizer build
        // reports a free of the stack array).
    }
}

TEST(FileBuffer, ReadsFromTheStartWhereverTheFileStands)
{
    std::FILE* file = FileWith("abcdefghij");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 4, SEEK_SET);
    FILE_BUFFER buffer;
    EXPECT_EQ(buffer.ReadAll(file, true), 10);
    EXPECT_STREQ(buffer.data, "abcdefghij");
}

TEST(FileBuffer, StreamWithoutASizeIsRefused)
{
    // A pipe has no end position to measure: the read is refused, the stream
    // still closed, and the buffer left as it was.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "data", 4), 4);
    close(fds[1]);
    std::FILE* stream = fdopen(fds[0], "rb");
    ASSERT_NE(stream, nullptr);
    FILE_BUFFER buffer;
    EXPECT_EQ(buffer.ReadAll(stream, true), 0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
}

} // namespace
