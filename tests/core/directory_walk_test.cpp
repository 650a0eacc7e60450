// Directory trees: walk, delete, empty and copy, with their result codes,
// symbolic links and the depth bound.
#include "core/directory_walk.h"

#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// A small tree: a.txt, b.txt, sub/c.txt, sub/deep/d.txt and an empty folder.
class DirectoryTree : public testing::Test {
protected:
    // One test calls this a second time by hand to rebuild a tree it has emptied, so each step
    // must also work when the folders are already there; create_directories accepts that.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Made());
        root_ = folder_ / "tree";
        fs::create_directories(root_ + "/sub/deep");
        fs::create_directories(root_ + "/empty");
        WriteTestFile(root_ + "/a.txt", "alpha");
        WriteTestFile(root_ + "/b.txt", "bravo");
        WriteTestFile(root_ + "/sub/c.txt", "charlie");
        WriteTestFile(root_ + "/sub/deep/d.txt", "delta");
    }

    SCOPED_TEST_FOLDER folder_;
    // Carries no trailing separator, so the tests add "/" themselves when they build a path below
    // it.
    std::string root_;
};

// What the callbacks record, handed to them through the user pointer. The file callback uses
// files, calls, stopAt and rootSeen; the folder callback uses folders and skipFolders. A test may
// therefore give each callback its own instance.
struct VISITS {
    std::set<std::string> files;
    std::set<std::string> folders;
    int calls = 0;
    int stopAt = 0;      // the file call that returns 0 (0: never)
    int skipFolders = 0; // the folder callback's answer
    std::string rootSeen;
};

// The name is appended directly to relativePath, so that prefix must be empty at the root and end
// in a separator below it: "sub/" and "c.txt" give "sub/c.txt". Links get an "@" suffix, which
// lets a test tell a link from a plain file.
int CollectFile(DIR_WALKER* walker, const char* relativePath, const DIRECTORY_ENTRY* entry, void* user)
{
    VISITS* visits = static_cast<VISITS*>(user);
    visits->rootSeen = walker->root;
    visits->files.insert(std::string(relativePath) + entry->name + (entry->isLink ? "@" : ""));
    // The count goes up before the comparison, so it is at least 1 here and a stopAt of 0 can't
    // match.
    return ++visits->calls == visits->stopAt ? 0 : 1;
}

// The folder is recorded before the answer is given, so a folder that is kept out still appears in
// the set. A nonzero answer keeps the walk out of it.
int CollectFolder(DIR_WALKER*, const char* relativePath, const DIRECTORY_ENTRY* entry, void* user)
{
    VISITS* visits = static_cast<VISITS*>(user);
    visits->folders.insert(std::string(relativePath) + entry->name);
    return visits->skipFolders;
}

// Makes levels nested folders "n" under path, with one file in each.
void MakeNestedTree(std::string path, int levels)
{
    // create_directory makes one level at a time, so the starting folder must exist already. That
    // folder gets no file of its own, which makes the number of files equal to levels.
    for (int i = 0; i < levels; ++i) {
        path += "/n";
        fs::create_directory(path);
        WriteTestFile(path + "/f", "x");
    }
}

TEST_F(DirectoryTree, WalkVisitsEveryFileWithItsRelativePath)
{
    VISITS visits;
    VISITS folders;
    EXPECT_EQ(WalkDirectory(root_.c_str(), CollectFile, &visits, CollectFolder, &folders), 0);
    EXPECT_EQ(visits.files, (std::set<std::string>{"a.txt", "b.txt", "sub/c.txt", "sub/deep/d.txt"}));
    EXPECT_EQ(folders.folders, (std::set<std::string>{"sub", "sub/deep", "empty"}));
    // The walker holds the resolved root with a separator added, not the string the caller passed,
    // so the expected value goes through canonical.
    EXPECT_EQ(visits.rootSeen, fs::canonical(root_).string() + "/");
}

TEST_F(DirectoryTree, FileCallbackStopsTheWalk)
{
    VISITS visits;
    // The tree has four files, so stopping at the third leaves one that must not be reported.
    // Which one is left depends on the listing order, so only the number of calls is checked.
    visits.stopAt = 3;
    EXPECT_EQ(WalkDirectory(root_.c_str(), CollectFile, &visits, nullptr, nullptr), kDirStoppedByCallback);
    EXPECT_EQ(visits.calls, 3);
}

TEST_F(DirectoryTree, FolderCallbackKeepsFoldersOut)
{
    VISITS visits;
    VISITS folders;
    folders.skipFolders = 1;
    EXPECT_EQ(WalkDirectory(root_.c_str(), CollectFile, &visits, CollectFolder, &folders), 0);
    EXPECT_EQ(visits.files, (std::set<std::string>{"a.txt", "b.txt"}));
    // "sub" is reported and then refused, so "sub/deep" below it is never offered to the callback.
    EXPECT_EQ(folders.folders, (std::set<std::string>{"sub", "empty"}));
}

TEST_F(DirectoryTree, WalkOfWhatIsNotAFolder)
{
    struct {
        const char* name;
        std::string path;
        int result;
    } cases[] = {
        {"missing", folder_ / "missing", kDirNotADirectory},
        {"a file", root_ + "/a.txt", kDirNotADirectory},
        {"empty path", "", kDirNotADirectory},
    };
    for (const auto& c : cases) {
        VISITS visits;
        EXPECT_EQ(WalkDirectory(c.path.c_str(), CollectFile, &visits, nullptr, nullptr), c.result) << c.name;
        EXPECT_EQ(visits.calls, 0) << c.name;
    }
}

TEST_F(DirectoryTree, WalkNeverEntersALink)
{
    std::string outside = folder_ / "outside";
    fs::create_directory(outside);
    WriteTestFile(outside + "/secret.txt", "s");
    // The link sits inside the tree but leads to a folder beside it, so a walk that followed it
    // would report secret.txt under "link/".
    fs::create_directory_symlink(outside, root_ + "/link");
    VISITS visits;
    EXPECT_EQ(WalkDirectory(root_.c_str(), CollectFile, &visits, nullptr, nullptr), 0);
    EXPECT_EQ(visits.files.count("link@"), 1u) << "the link goes to the file callback as a link";
    EXPECT_EQ(visits.files.count("link/secret.txt"), 0u);
}

TEST_F(DirectoryTree, WalkStopsAtTheDepthBound)
{
    std::string deepRoot = folder_ / "deep";
    fs::create_directory(deepRoot);
    MakeNestedTree(deepRoot, kMaxWalkDepth + 5);
    VISITS visits;
    // Reaching the bound is not an error for a plain walk: it returns 0 although the five deepest
    // levels were left out. Delete and copy report kDirCannotList for such a tree.
    EXPECT_EQ(WalkDirectory(deepRoot.c_str(), CollectFile, &visits, nullptr, nullptr), 0);
    EXPECT_EQ(visits.calls, kMaxWalkDepth) << "files of levels 1 to 130 only";
}

TEST_F(DirectoryTree, DeleteAndEmptyRemoveTheTree)
{
    EXPECT_EQ(EmptyDirectory(root_.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root_));
    EXPECT_TRUE(fs::is_empty(root_));

    // Emptying kept the root folder but removed its contents, so the tree is built again to give
    // the delete something to remove.
    SetUp();
    EXPECT_EQ(DeleteDirectory((root_ + "/").c_str()), 0);
    EXPECT_FALSE(TestPathExists(root_));
}

TEST_F(DirectoryTree, DeleteRefusals)
{
    std::string outside = folder_ / "outside";
    fs::create_directory(outside);
    WriteTestFile(outside + "/keep.txt", "k");
    fs::create_directory_symlink(outside, folder_ / "rootlink");
    fs::create_directory(folder_ / "abcd");
    WriteTestFile(folder_ / "abcd/keep.txt", "k");
    fs::path old = fs::current_path();
    // The short path "abcd" is relative, so the working folder must be the one that holds it. The
    // refusal then concerns a folder that exists, not a missing one.
    fs::current_path(folder_.Path());
    struct {
        const char* name;
        std::string path;
        int result;
    } cases[] = {
        {"four characters", "abcd", kDirCannotList},
        {"missing", folder_ / "missing", kDirNotADirectory},
        {"a file", root_ + "/a.txt", kDirNotADirectory},
        {"a link to a folder", folder_ / "rootlink", kDirNotADirectory},
        {"a link with a trailing separator", folder_ / "rootlink/", kDirNotADirectory},
    };
    // Both functions must refuse each path with the same code. For "rootlink/", the trailing
    // separator would normally make the system resolve the link to the folder behind it, so this
    // case checks that the link is still recognised.
    for (const auto& c : cases) {
        EXPECT_EQ(DeleteDirectory(c.path.c_str()), c.result) << c.name;
        EXPECT_EQ(EmptyDirectory(c.path.c_str()), c.result) << c.name;
    }
    EXPECT_EQ(DeleteDirectory(nullptr), kDirCannotList);
    // The working folder belongs to the whole process and must be put back for later tests. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    fs::current_path(old);
    EXPECT_EQ(ReadTestFile(folder_ / "abcd/keep.txt"), "k");
    EXPECT_EQ(ReadTestFile(outside + "/keep.txt"), "k");
    EXPECT_EQ(ReadTestFile(root_ + "/a.txt"), "alpha");
}

TEST_F(DirectoryTree, DeleteRemovesLinksNotWhatTheyPointTo)
{
    std::string outside = folder_ / "outside";
    fs::create_directory(outside);
    WriteTestFile(outside + "/keep.txt", "k");
    fs::create_directory_symlink(outside, root_ + "/sub/folderlink");
    fs::create_symlink(outside + "/keep.txt", root_ + "/filelink");
    // One link leads to a folder and the other to a file, at different depths. Both must go for
    // the tree to disappear, while keep.txt must stay readable.
    EXPECT_EQ(DeleteDirectory(root_.c_str()), 0);
    EXPECT_FALSE(TestPathExists(root_));
    EXPECT_EQ(ReadTestFile(outside + "/keep.txt"), "k");
}

TEST_F(DirectoryTree, DeleteOfATreeDeeperThanTheBoundFailsSafely)
{
    std::string deepRoot = folder_ / "deep";
    fs::create_directory(deepRoot);
    MakeNestedTree(deepRoot, kMaxWalkDepth + 3);
    EXPECT_EQ(DeleteDirectory(deepRoot.c_str()), kDirCannotList);
    // Only the root's survival is promised here; the test makes no claim about which contents
    // remain after the failed delete.
    EXPECT_TRUE(fs::is_directory(deepRoot)) << "a tree that cannot be emptied is kept";
}

TEST_F(DirectoryTree, CopyCopiesTheTreeAndOverwrites)
{
    std::string target = folder_ / "copy/of/tree";
    // The target exists beforehand with a stale c.txt and a file the source lacks. The copy must
    // replace the first and leave the second, so it merges into the target instead of clearing it.
    fs::create_directories(target + "/sub");
    WriteTestFile(target + "/sub/c.txt", "old content");
    WriteTestFile(target + "/extra.txt", "kept");
    EXPECT_EQ(CopyDirectory(root_.c_str(), target.c_str()), 0);
    struct {
        const char* file;
        const char* content;
    } cases[] = {
        {"/a.txt", "alpha"}, {"/b.txt", "bravo"}, {"/sub/c.txt", "charlie"},
        {"/sub/deep/d.txt", "delta"}, {"/extra.txt", "kept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTestFile(target + c.file), c.content) << c.file;
}

TEST_F(DirectoryTree, CopyReportsAFailedFileCopy)
{
    std::string target = folder_ / "target";
    // A folder where a file must go: that file cannot be copied.
    fs::create_directories(target + "/sub/c.txt");
    // A failed file copy gives the same result code as a file callback that returns 0 during a
    // walk.
    EXPECT_EQ(CopyDirectory(root_.c_str(), target.c_str()), kDirStoppedByCallback);
}

TEST_F(DirectoryTree, CopyReportsFoldersLeftOut)
{
    std::string deepRoot = folder_ / "deep";
    fs::create_directory(deepRoot);
    MakeNestedTree(deepRoot, kMaxWalkDepth + 2);
    std::string target = folder_ / "deepcopy";
    EXPECT_EQ(CopyDirectory(deepRoot.c_str(), target.c_str()), kDirCannotList);
}

TEST_F(DirectoryTree, CopyRefusals)
{
    fs::path old = fs::current_path();
    // "tree" and "t2" are relative paths, and "tree" names the real source from here. Its refusal
    // therefore comes from the path and not from a missing folder.
    fs::current_path(folder_.Path());
    struct {
        const char* name;
        std::string source;
        std::string target;
        int result;
    } cases[] = {
        {"short source", "tree", folder_ / "t1", kDirCannotList},
        {"short target", root_, "t2", kDirCannotList},
        {"missing source", folder_ / "missing", folder_ / "t3", kDirNotADirectory},
        {"target inside the source", root_, root_ + "/sub/inner", kDirCannotList},
        {"target is the source", root_, root_, kDirCannotList},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyDirectory(c.source.c_str(), c.target.c_str()), c.result) << c.name;
    fs::current_path(old);
    // A copy into its own source could meet the files it has just written, and a copy onto itself
    // could destroy them. The result codes are therefore backed by checks that nothing arrived in
    // the inner folder and that a.txt kept its content.
    EXPECT_FALSE(TestPathExists(root_ + "/sub/inner/a.txt"));
    EXPECT_EQ(ReadTestFile(root_ + "/a.txt"), "alpha");
}

} // namespace
