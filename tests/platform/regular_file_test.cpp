// Platform data files: only a regular file is opened, and nothing that stands
// in its place (a pipe with no writer, a device, a folder) makes the open wait.
#include "platform/regular_file.h"

#include "platform_test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RegularFile : public PLATFORM_TEST_FOLDER {};

TEST_F(RegularFile, OnlyRegularFilesOpenAndNothingWaits)
{
    std::ofstream(At("data.json"), std::ios::binary) << "{a:1}";
    // A pipe nobody writes to: opening it for reading the usual way would
    // wait for ever.
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(At("folder")));
    fs::create_symlink(At("data.json"), At("link-to-data"));
    fs::create_symlink(At("pipe"), At("link-to-pipe"));
    struct {
        const char* name;
        std::string path;
        bool opens;
        platform::PATH_KIND kind;
    } cases[] = {
        {"regular file", At("data.json"), true, platform::PATH_KIND::kFile},
        {"link to a regular file", At("link-to-data"), true, platform::PATH_KIND::kFile},
        {"missing", At("missing"), false, platform::PATH_KIND::kMissing},
        {"named pipe", At("pipe"), false, platform::PATH_KIND::kOther},
        {"link to a named pipe", At("link-to-pipe"), false, platform::PATH_KIND::kOther},
        {"character device", "/dev/zero", false, platform::PATH_KIND::kOther},
        {"folder", At("folder"), false, platform::PATH_KIND::kDirectory},
        {"empty path", "", false, platform::PATH_KIND::kMissing},
    };
    for (const auto& c : cases) {
        platform::PATH_KIND kind = platform::PATH_KIND::kLink;
        std::FILE* file = platform::OpenRegularFileForReading(c.path.c_str(), &kind);
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        if (file) {
            // An ordinary stream: reads block as usual and see the content.
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u) << c.name;
            EXPECT_STREQ(text, "{a:1}") << c.name;
            std::fclose(file);
        }
    }
    EXPECT_EQ(platform::OpenRegularFileForReading(nullptr), nullptr);
}

// Writing: a regular file is made or replaced; a pipe (with a reader or
// without), a device or a folder is refused at once and left as it was.
TEST_F(RegularFile, OnlyRegularFilesAreWrittenAndNothingWaits)
{
    std::ofstream(At("old.json"), std::ios::binary) << "old content";
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(At("read-pipe").c_str(), 0600), 0);
    // A reader on the second pipe: an open for writing would not wait there,
    // and must still refuse it.
    const int reader = open(At("read-pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(fs::create_directory(At("folder")));
    struct {
        const char* name;
        std::string path;
        const char* mode;
        bool opens;
        const char* failure; // null when it opens
    } cases[] = {
        {"a new file", At("new.json"), "wb", true, nullptr},
        {"an existing file, emptied", At("old.json"), "wb", true, nullptr},
        {"a named pipe without reader", At("pipe"), "wb", false, "not a regular file"},
        {"a named pipe with a reader", At("read-pipe"), "wb", false, "not a regular file"},
        {"a pipe, appended to", At("pipe"), "ab", false, "not a regular file"},
        {"a character device", "/dev/null", "wb", false, "not a regular file"},
        {"a folder", At("folder"), "wb", false, "is a directory"},
        {"in a missing folder", At("missing/x.json"), "wb", false, "no such file or directory"},
        {"a mode that does not write", At("new.json"), "rb", false, "invalid argument"},
    };
    for (const auto& c : cases) {
        const char* failure = "untouched";
        std::FILE* file = platform::OpenFileForWriting(c.path.c_str(), c.mode, true, &failure);
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file) {
            EXPECT_EQ(failure, nullptr) << c.name;
            std::fputs("written", file);
            std::fclose(file);
            std::ifstream in(c.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "written") << c.name;
        } else {
            ASSERT_NE(failure, nullptr) << c.name;
            EXPECT_STREQ(failure, c.failure) << c.name;
        }
    }
    close(reader);
    EXPECT_EQ(platform::GetPathKind(At("pipe").c_str(), false), platform::PATH_KIND::kOther) << "the pipe stays";
    // Not only regular files: a device opens, a pipe without reader still
    // does not wait.
    std::FILE* device = platform::OpenFileForWriting("/dev/null", "wb", false);
    EXPECT_NE(device, nullptr);
    if (device)
        std::fclose(device);
    EXPECT_EQ(platform::OpenFileForWriting(At("pipe").c_str(), "wb", false), nullptr);
}

} // namespace
