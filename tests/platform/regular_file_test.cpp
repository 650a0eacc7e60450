// Platform data files: only a regular file is opened, and nothing that stands
// in its place (a pipe with no writer, a device, a folder) makes the open wait.
#include "platform/regular_file.h"

#include "platform_test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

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

} // namespace
