// Platform held files: exclusive creation, and the removal of a file only
// once no open stream holds it and it is old enough.
#include "platform/held_file.h"

#include "platform_test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs creation and removal against real files, each case a table row naming a path and the result
// expected for it. The removal test needs files with a past, so they are backdated by changing
// their modification time instead of sleeping, and one stream stays open across the table so that
// the same file can be tried both held and released.
class HeldFile : public PLATFORM_TEST_FOLDER {
protected:
    // Counts back from the file's own time, not from now, so repeated calls add up. A symbolic
    // link is followed: its target is what gets older.
    static void Age(const std::string& path, int seconds)
    {
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
    }
};

TEST_F(HeldFile, CreationIsExclusive)
{
    std::ofstream(At("taken"), std::ios::binary) << "someone else's";
    struct {
        const char* name;
        std::string path;
        bool made;
        int taken;
    } cases[] = {
        {"new name", At("new"), true, 0},
        {"existing file", At("taken"), false, 1},
        {"missing folder", At("missing/new"), false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so a 0 afterwards shows that the call itself wrote it.
        int taken = -1;
        std::FILE* file = platform::CreateHeldFile(c.path.c_str(), "wb", &taken);
        EXPECT_EQ(file != nullptr, c.made) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        if (file) {
            EXPECT_EQ(std::fputs("mine", file), 1) << c.name;
            std::fclose(file);
        }
    }
    std::ifstream in(At("taken"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "someone else's") << "an existing file is never opened";
}

TEST_F(HeldFile, OnlyAbandonedOldFilesAreRemoved)
{
    std::FILE* held = platform::CreateHeldFile(At("held").c_str(), "wb");
    ASSERT_NE(held, nullptr);
    // At 60 seconds against the limit of 2 passed below, age cannot be what keeps this file; only
    // the open stream can.
    Age(At("held"), 60);
    std::FILE* closed = platform::CreateHeldFile(At("closed").c_str(), "wb");
    ASSERT_NE(closed, nullptr);
    std::fclose(closed);
    Age(At("closed"), 60);
    std::ofstream(At("young"), std::ios::binary) << "just made";
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    Age(At("pipe"), 60);
    std::ofstream(At("target"), std::ios::binary) << "x";
    Age(At("target"), 60);
    fs::create_symlink(At("target"), At("link"));
    struct {
        const char* name;
        const char* file;
        bool removed;
    } cases[] = {
        {"held by an open stream", "held", false},
        {"closed and old", "closed", true},
        {"not old enough", "young", false},
        {"a pipe", "pipe", false},
        {"a link (never what it points to)", "link", false},
        {"missing", "missing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::RemoveAbandonedFile(At(c.file).c_str(), 2), c.removed) << c.name;
        // symlink_status looks at the link itself, where a plain exists would answer for its
        // target. The missing file is neither removed nor there, hence its exception.
        EXPECT_EQ(fs::exists(fs::symlink_status(At(c.file))), !c.removed && std::string(c.file) != "missing")
            << c.name;
    }
    EXPECT_TRUE(fs::exists(At("target")));
    std::fclose(held);
    // Nothing was written to the stream, so closing it leaves the backdated time alone.
    EXPECT_TRUE(platform::RemoveAbandonedFile(At("held").c_str(), 2)) << "once its stream is closed";
}

} // namespace
