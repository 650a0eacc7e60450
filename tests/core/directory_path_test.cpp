// Directory paths: whole paths of folders, sub-folders under a base, full
// folder paths.
#include "core/directory_path.h"

#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the three directory functions on real folders, mostly inside a SCOPED_TEST_FOLDER of each
// test's own. The tables pair a path with the expected result and, where folders are made, with
// what must or must not stand on disk afterwards. The results do not mean the same:
// CreateDirectoryPath gives 0 for a folder that already exists, CreateSubdirectories gives 1 for
// it, and FullDirectoryPath gives 0 for success. IsFolder does not follow a link at the end of a
// path, so a link to a folder does not count as one.
bool IsFolder(const std::string& path)
{
    // With an error code passed in, a failed lookup makes the answer false instead of throwing.
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored));
}

// Runs with the current folder set to folder, and puts the old one back.
class SCOPED_CURRENT_FOLDER {
public:
    // The old folder is read in the initializer list, before the body changes it; read any later,
    // it would be the new one.
    explicit SCOPED_CURRENT_FOLDER(const std::string& folder) : old_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~SCOPED_CURRENT_FOLDER() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(DirectoryPath, CreateDirectoryPathMakesMissingLevels)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    std::string three = folder / "one/two/three";
    EXPECT_NE(CreateDirectoryPath(three.c_str()), 0);
    EXPECT_TRUE(IsFolder(folder / "one"));
    EXPECT_TRUE(IsFolder(folder / "one/two"));
    EXPECT_TRUE(IsFolder(three));

    WriteTestFile(three + "/keep.txt", "kept");
    // Result 0 covers both a failure and a folder that was already there, so the file inside is
    // read back to show that nothing was replaced.
    EXPECT_EQ(CreateDirectoryPath(three.c_str()), 0) << "an existing folder is not made again";
    EXPECT_EQ(ReadTestFile(three + "/keep.txt"), "kept");
}

TEST(DirectoryPath, CreateDirectoryPathCases)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    WriteTestFile(folder / "file", "x");
    // The test only tells zero from nonzero in made. Doubled and trailing separators are skipped
    // here, so "dou//bled" makes both levels.
    struct {
        const char* name;
        std::string path;
        int made;
        std::string check; // a folder that must exist afterwards ("" for none)
    } cases[] = {
        {"backslashes split too", folder.Path() + "\\back\\slash", 1, folder / "back/slash"},
        {"trailing separator", folder / "trail/ing/", 1, folder / "trail/ing"},
        {"doubled separators", folder / "dou//bled", 1, folder / "dou/bled"},
        {"parent is a file", folder / "file/sub", 0, ""},
        {"empty", "", 0, ""},
        {"longer than any path", folder / std::string(5000, 'a'), 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateDirectoryPath(c.path.c_str()) != 0, c.made != 0) << c.name;
        if (!c.check.empty()) {
            EXPECT_TRUE(IsFolder(c.check)) << c.name;
        }
    }
    EXPECT_EQ(CreateDirectoryPath(nullptr), 0);
}

TEST(DirectoryPath, CreateSubdirectoriesUnderTheCurrentFolder)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    // Declared after folder, so it is destroyed first and the process has left the test folder
    // before that scope ends.
    SCOPED_CURRENT_FOLDER current(folder.Path());
    EXPECT_EQ(CreateSubdirectories("./", "./Reactivation"), 1);
    EXPECT_TRUE(IsFolder(folder / "Reactivation"));
    EXPECT_EQ(CreateSubdirectories("./", "./Reactivation"), 1) << "existing folders are fine";
}

TEST(DirectoryPath, CreateSubdirectoriesCases)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    WriteTestFile(folder / "file", "x");
    std::string base = folder.Path();
    // The longest relative path whose combined path stays below 260 bytes.
    std::string longest(258 - base.size(), 'l');
    // An empty component ends the work with success, so "g//h" makes g and not h, unlike in
    // CreateDirectoryPath. At the very start of the path a separator is refused instead. A missing
    // base is not created.
    struct {
        const char* name;
        std::string base;
        std::string relative;
        int result;
        std::string check; // a folder that must exist afterwards
        std::string absent; // a path that must not exist afterwards
    } cases[] = {
        {"three levels", base, "a/b/c", 1, folder / "a/b/c", ""},
        {"backslash separators", base, "d\\e", 1, folder / "d/e", ""},
        {"base with trailing separator", base + "/", "f", 1, folder / "f", ""},
        {"two separators end the path", base, "g//h", 1, folder / "g", folder / "g/h"},
        {"trailing separator", base, "i/", 1, folder / "i", ""},
        {"leading slash", base, "/j", 0, "", folder / "j"},
        {"leading backslash", base, "\\k", 0, "", folder / "k"},
        {"empty relative path", base, "", 0, "", ""},
        {"component is a file", base, "file/m", 0, "", folder / "file/m"},
        {"missing base", folder / "missing", "n", 0, "", folder / "missing"},
        {"base is a file", folder / "file", "o", 0, "", ""},
        {"combined path at 259 bytes", base, longest, 1, folder / longest, ""},
        {"combined path at 260 bytes", base, longest + "p", 0, "", folder / (longest + "p")},
        {"relative path of 260 bytes", base, std::string(260, 'q'), 0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateSubdirectories(c.base.c_str(), c.relative.c_str()), c.result) << c.name;
        if (!c.check.empty()) {
            EXPECT_TRUE(IsFolder(c.check)) << c.name;
        }
        // A refused path must leave nothing behind, which the result alone would not show.
        if (!c.absent.empty()) {
            EXPECT_FALSE(TestPathExists(c.absent)) << c.name;
        }
    }
    EXPECT_EQ(CreateSubdirectories(nullptr, "x"), 0);
    EXPECT_EQ(CreateSubdirectories(base.c_str(), nullptr), 0);
}

TEST(DirectoryPath, FullDirectoryPath)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    fs::create_directory(folder / "sub");
    WriteTestFile(folder / "file", "x");
    // Expected paths are built on the canonical form, which has no links or dots, and not on the
    // path as the test folder gives it.
    std::string canonical = fs::canonical(folder.Path()).string();
    // A successful result ends in exactly one separator, whether or not the input had one; the
    // root stays "/".
    struct {
        const char* name;
        std::string path;
        int result;
        std::string expected;
    } cases[] = {
        {"folder", folder / "sub", 0, canonical + "/sub/"},
        {"folder with trailing separator", folder / "sub/", 0, canonical + "/sub/"},
        {"dots resolved", folder / "sub/../sub/.", 0, canonical + "/sub/"},
        {"root", "/", 0, "/"},
        {"file", folder / "file", kDirNotADirectory, ""},
        {"missing", folder / "missing", kDirNotADirectory, ""},
        {"empty", "", kDirNotADirectory, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that the failing cases show the output being emptied and not just
        // left alone.
        char output[kDirectoryPathCapacity] = "untouched";
        EXPECT_EQ(FullDirectoryPath(c.path.c_str(), output, sizeof output), c.result) << c.name;
        EXPECT_EQ(std::string(output), c.expected) << c.name;
    }

    std::string full = canonical + "/sub/";
    char small[kDirectoryPathCapacity];
    // The capacity counts the NUL: a result of 7 characters fails with 7 bytes and fits with 8.
    EXPECT_EQ(FullDirectoryPath((folder / "sub").c_str(), small, static_cast<int32_t>(full.size())),
              kDirNotADirectory)
        << "no room for the NUL";
    EXPECT_EQ(FullDirectoryPath((folder / "sub").c_str(), small, static_cast<int32_t>(full.size() + 1)), 0);
    EXPECT_EQ(std::string(small), full);
}

} // namespace
