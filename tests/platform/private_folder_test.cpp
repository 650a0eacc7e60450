// Private temporary folders: made under TMPDIR (an absolute one) or /tmp,
// owner-only, unique, and refused for prefixes with a slash or a buffer too
// small for the path.
#include "platform/private_folder.h"

#include "../core/file_test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Checks where MakePrivateTempFolder puts its folders, with which mode, and what it leaves in the
// buffer when it refuses. The tests steer it through TMPDIR, which belongs to the whole process,
// so the fixture saves the variable before each test and puts it back afterwards.
// SCOPED_TEST_FOLDER supplies the base folder that TMPDIR points to unless a case names another.
class PrivateFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Made());
        base_ = folder_.Path();
        const char* previous = std::getenv("TMPDIR");
        had_ = previous != nullptr;
        // A copy, because a later setenv may invalidate the pointer getenv gave. had_ keeps an
        // unset variable apart from an empty one.
        saved_ = previous ? previous : "";
    }
    void TearDown() override
    {
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    SCOPED_TEST_FOLDER folder_;
    std::string base_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(PrivateFolder, MadeOwnerOnlyUnderTheTemporaryFolder)
{
    setenv("TMPDIR", base_.c_str(), 1);
    char first[512], second[512];
    ASSERT_TRUE(platform::MakePrivateTempFolder("rec-", first, sizeof(first)));
    ASSERT_TRUE(platform::MakePrivateTempFolder("rec-", second, sizeof(second)));
    EXPECT_NE(std::string(first), std::string(second)) << "each call a folder of its own";
    for (const char* path : {first, second}) {
        // rfind with position 0 can match only at the start, so 0 means "begins with".
        EXPECT_EQ(std::string(path).rfind(base_ + "/rec-", 0), 0u) << path;
        struct stat info;
        // lstat does not follow links, so a link to a folder would fail the next check.
        ASSERT_EQ(lstat(path, &info), 0) << path;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << path;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
    }
}

TEST_F(PrivateFolder, TemporaryFolderAndRefusals)
{
    // A null tmpdir stands for the fixture's own folder. The size is only what the call is told;
    // the real buffer has 512 bytes in each case.
    struct { const char* name; const char* tmpdir; const char* prefix; int size; bool made; const char* under; } cases[] = {
        {"relative TMPDIR is not used", "relative/dir", "p-", 512, true, "/tmp/p-"},
        {"missing folder", "/nonexistent-brevanta-folder", "p-", 512, false, ""},
        {"slash in the prefix", nullptr, "a/b", 512, false, ""},
        {"buffer too small", nullptr, "p-", 8, false, ""},
    };
    for (const auto& c : cases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            setenv("TMPDIR", base_.c_str(), 1);
        // Starts non-empty, so the empty string expected after a refusal must have been written by
        // the call.
        char path[512] = "x";
        EXPECT_EQ(platform::MakePrivateTempFolder(c.prefix, path, c.size), c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(std::string(path).rfind(c.under, 0), 0u) << c.name;
            // This folder lies in /tmp, outside the fixture's folder, so it is removed here.
            fs::remove(path);
        } else {
            EXPECT_STREQ(path, "") << c.name;
        }
    }
}

} // namespace
