// Paths beside the executable: the folder of the running program and paths
// made from it.
#include "core/exe_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Compares the path helpers with an answer worked out separately: the link /proc/self/exe, which
// Linux points at the running program, read through std::filesystem and cut to its parent folder.
// The tests derive their buffer sizes and expected paths from that folder, so they hold wherever
// the program is built. The size tests fill the buffer with 'x' first, which makes both a missing
// write and a write too far visible.
std::string ExpectedExeDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

TEST(ExePath, DirectoryIsTheRunningProgramsFolder)
{
    std::string expected = ExpectedExeDirectory();
    char buffer[kExeDirectoryCapacity];
    int32_t length = GetExeDirectory(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
    EXPECT_NE(buffer[length - 1], '/') << "no trailing separator";
}

TEST(ExePath, DirectoryThatDoesNotFitGivesNothing)
{
    int32_t length = static_cast<int32_t>(ExpectedExeDirectory().size());
    struct {
        int32_t size;
        // The returned length leaves out the NUL, but the size must hold it: for a folder of 20
        // characters, size 20 gives 0 and size 21 gives 20.
        int32_t expected;
    } cases[] = {
        {length, 0}, // no room for the NUL
        {length + 1, length},
        {1, 0},
    };
    for (const auto& c : cases) {
        char buffer[kExeDirectoryCapacity];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetExeDirectory(c.size, buffer), c.expected) << "size " << c.size;
        if (c.expected == 0) {
            EXPECT_EQ(buffer[0], 0) << "size " << c.size;
        }
    }
}

TEST(ExePath, MakeExePathPutsTheNameBesideTheProgram)
{
    std::string folder = ExpectedExeDirectory();
    char path[1024];
    EXPECT_EQ(MakeExePath(path, "Res/%s", "MemDumpV2.json"), path);
    EXPECT_EQ(std::string(path), folder + "/Res/MemDumpV2.json");
    MakeExePath(path, "Res/VotingCache.hjon");
    EXPECT_EQ(std::string(path), folder + "/Res/VotingCache.hjon");
}

TEST(ExePath, MakeExePathNeverCutsAPath)
{
    std::string full = ExpectedExeDirectory() + "/Res/MemDumpV2.json";
    struct {
        size_t size;
        const char* expected;
    } cases[] = {
        {full.size() + 1, full.c_str()},
        {full.size(), ""},     // one byte short: a cut name would be another file
        {full.size() - 10, ""},
        {3, ""},
    };
    for (const auto& c : cases) {
        char path[1024];
        std::memset(path, 'x', sizeof path);
        MakeExePath(path, c.size, "Res/%s", "MemDumpV2.json");
        EXPECT_STREQ(path, c.expected) << "size " << c.size;
        // path[c.size] is the first byte beyond the size passed, so the filler must survive there.
        EXPECT_EQ(path[c.size], 'x') << "wrote past the buffer, size " << c.size;
    }
}

} // namespace
