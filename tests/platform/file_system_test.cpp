// Platform file system: path kinds, listings, copies, exclusive creation,
// atomic replacement, and that nothing follows a link it must not.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp, and At builds the paths inside it, so fixed names
// such as "target" cannot collide between runs. The starting state is built and the result
// inspected mainly with the standard library and stat, so that the platform functions are not
// checked by themselves. Several tests run a table of cases in order and look at the files only
// afterwards, which makes the order of the rows part of the test.
class PlatformFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "brevanta-platform-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder's name may be copied only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed clean-up cannot fail a test
        // that has passed.
        fs::remove_all(folder_, ignored);
    }

    std::string At(const std::string& name) const { return folder_ + "/" + name; }

    static void Write(const std::string& path, const std::string& content)
    {
        // The temporary stream is closed at the end of the statement, so the content is in the
        // file before the next call looks at it. A path that cannot be opened is left unwritten
        // without any report.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static std::string Read(const std::string& path)
    {
        // A missing file reads as an empty text, so comparing with a text that is not empty also
        // proves that the file exists.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder_;
};

TEST_F(PlatformFiles, ExecutablePath)
{
    std::string expected = fs::read_symlink("/proc/self/exe").string();
    char buffer[platform::kMaxPathBytes];
    EXPECT_EQ(platform::ExecutablePath(buffer, sizeof buffer), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected);
    // A path of n characters needs n + 1 bytes. Given exactly n, the call returns 0 and leaves an
    // empty string instead of a shortened path.
    EXPECT_EQ(platform::ExecutablePath(buffer, static_cast<int32_t>(expected.size())), 0) << "no room for the NUL";
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(PlatformFiles, PathKinds)
{
    Write(At("file"), "x");
    fs::create_directory(At("dir"));
    fs::create_directory_symlink(At("dir"), At("dirlink"));
    fs::create_symlink(At("missing"), At("dangling"));
    using platform::PATH_KIND;
    struct {
        std::string path;
        // Decides whether a link is reported as itself or as what it leads to: "dirlink" is a link
        // without following and a directory with it, and "dangling" turns from a link into
        // missing.
        bool follow;
        PATH_KIND expected;
    } cases[] = {
        {At("file"), false, PATH_KIND::kFile},
        {At("dir"), false, PATH_KIND::kDirectory},
        {At("dirlink"), false, PATH_KIND::kLink},
        {At("dirlink"), true, PATH_KIND::kDirectory},
        {At("dangling"), false, PATH_KIND::kLink},
        {At("dangling"), true, PATH_KIND::kMissing},
        {At("missing"), true, PATH_KIND::kMissing},
        {"/dev/null", true, PATH_KIND::kOther},
        {"", true, PATH_KIND::kMissing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::GetPathKind(c.path.c_str(), c.follow), c.expected) << c.path << " follow " << c.follow;
    EXPECT_TRUE(platform::IsWritableDirectory(folder_.c_str()));
    EXPECT_FALSE(platform::IsWritableDirectory(At("file").c_str()));
}

TEST_F(PlatformFiles, ListingReportsEntriesAsThemselves)
{
    Write(At("dir/file.txt"), "");
    fs::create_directory(At("dir"));
    Write(At("dir/file.txt"), "12345");
    fs::create_directory(At("dir/sub"));
    fs::create_directory_symlink(At("dir/sub"), At("dir/link"));
    platform::DIRECTORY_LISTING* listing = platform::OpenDirectoryListing(At("dir").c_str());
    ASSERT_NE(listing, nullptr);
    std::map<std::string, platform::DIRECTORY_ENTRY> seen;
    platform::DIRECTORY_ENTRY entry;
    int next;
    // A result of 1 means that an entry was filled in. The last result is kept outside the loop so
    // that a normal end, 0, can be told from a failure.
    while ((next = platform::NextDirectoryEntry(listing, &entry)) == 1)
        seen[entry.name] = entry;
    // The entries were copied into the map by name, so they outlive the listing and do not depend
    // on the order in which the folder returns them.
    platform::CloseDirectoryListing(listing);
    EXPECT_EQ(next, 0);
    ASSERT_EQ(seen.size(), 5u) << ". .. file.txt sub link";
    EXPECT_TRUE(seen["."].isDirectory);
    EXPECT_TRUE(seen[".."].isDirectory);
    EXPECT_FALSE(seen["file.txt"].isDirectory);
    EXPECT_EQ(seen["file.txt"].size, 5u);
    EXPECT_TRUE(seen["sub"].isDirectory);
    EXPECT_FALSE(seen["link"].isDirectory) << "a link is never a folder";
    EXPECT_TRUE(seen["link"].isLink);

    EXPECT_EQ(platform::OpenDirectoryListing(At("dir/link").c_str()), nullptr) << "a link is not listed";
    EXPECT_EQ(platform::OpenDirectoryListing(At("dir/file.txt").c_str()), nullptr);
    EXPECT_EQ(platform::OpenDirectoryListing(At("missing").c_str()), nullptr);
}

TEST_F(PlatformFiles, MakeAndRemove)
{
    EXPECT_TRUE(platform::MakeDirectory(At("made").c_str()));
    EXPECT_FALSE(platform::MakeDirectory(At("made").c_str())) << "exists already";
    EXPECT_FALSE(platform::MakeDirectory(At("no/parent").c_str()));
    Write(At("made/target"), "kept");
    fs::create_symlink(At("made/target"), At("link"));
    EXPECT_TRUE(platform::RemoveFile(At("link").c_str()));
    EXPECT_EQ(Read(At("made/target")), "kept") << "removing a link leaves what it points to";
    // The folder still holds "target" here. It can be removed only after that file is gone, which
    // fixes the order of the next two calls.
    EXPECT_FALSE(platform::RemoveDirectory(At("made").c_str())) << "not empty";
    EXPECT_TRUE(platform::RemoveFile(At("made/target").c_str()));
    EXPECT_TRUE(platform::RemoveDirectory(At("made").c_str()));
    // The folder has just been removed, so this checks a missing name and not a directory.
    EXPECT_FALSE(platform::RemoveFile(At("made").c_str()));
}

TEST_F(PlatformFiles, FullPathResolvesEverything)
{
    fs::create_directory(At("dir"));
    fs::create_directory_symlink(At("dir"), At("link"));
    // The temporary folder may itself lie behind a link, so the expected path is resolved as well
    // and not simply joined together.
    std::string canonical = fs::canonical(At("dir")).string();
    char output[platform::kMaxPathBytes];
    // The path goes through the link, up to the parent of the folder it leads to, and down into
    // "dir" again, so links, ".." and "." all have to be resolved in one call.
    ASSERT_TRUE(platform::FullPath(At("link/../dir/.").c_str(), output, sizeof output));
    EXPECT_EQ(std::string(output), canonical);
    EXPECT_FALSE(platform::FullPath(At("missing").c_str(), output, sizeof output));
    // The size equals the path's length, which leaves no byte for the ending NUL, so the call must
    // refuse.
    EXPECT_FALSE(platform::FullPath(At("dir").c_str(), output, static_cast<int32_t>(canonical.size())));
}

TEST_F(PlatformFiles, CopyFile)
{
    Write(At("source"), "content");
    // chmod is not subject to the umask, so the source has exactly this mode and the check at the
    // end can show that the copy took it over.
    chmod(At("source").c_str(), 0640);
    // The old text has 20 characters and the new one 7, so a copy that did not shorten the file
    // would leave a tail behind.
    Write(At("target"), "a longer old content");
    Write(At("outside"), "outside");
    fs::create_symlink(At("outside"), At("linktarget"));
    fs::create_directory(At("dir"));
    struct {
        const char* name;
        std::string source;
        std::string target;
        bool result;
    } cases[] = {
        {"new file", At("source"), At("copy"), true},
        {"over an existing file", At("source"), At("target"), true},
        {"onto itself", At("source"), At("source"), false},
        {"through a link as target", At("source"), At("linktarget"), false},
        {"a folder as source", At("dir"), At("copy2"), false},
        {"a folder as target", At("source"), At("dir"), false},
        {"missing source", At("missing"), At("copy3"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CopyFile(c.source.c_str(), c.target.c_str()), c.result) << c.name;
    EXPECT_EQ(Read(At("copy")), "content");
    EXPECT_EQ(Read(At("target")), "content");
    EXPECT_EQ(Read(At("source")), "content") << "a copy onto itself must not empty it";
    // The refused copy through the link must not have reached the file behind it.
    EXPECT_EQ(Read(At("outside")), "outside");
    struct stat st;
    ASSERT_EQ(stat(At("copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PlatformFiles, CreateNewFileIsExclusive)
{
    Write(At("outside"), "outside");
    fs::create_symlink(At("outside"), At("link"));
    struct {
        std::string path;
        // 1 means the file was created, 0 that the name is already taken, and -1 that it could not
        // be created at all.
        int result;
    } cases[] = {
        {At("new"), 1},
        {At("new"), 0},
        {At("link"), 0}, // a link holds the name: never written through
        {At("missing/new"), -1},
        {"", -1},
    };
    // The second row for "new" gives 0 only because the first row has just created that file.
    for (const auto& c : cases)
        EXPECT_EQ(platform::CreateNewFile(c.path.c_str()), c.result) << c.path;
    struct stat st;
    ASSERT_EQ(stat(At("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(At("outside")), "outside");
}

TEST_F(PlatformFiles, FlushFileToDisk)
{
    FILE* file = std::fopen(At("flushed").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    // The text may still sit in the stream's buffer, so flushing has to empty that buffer as well
    // as reach the disk.
    EXPECT_TRUE(platform::FlushFileToDisk(file));
    std::fclose(file);
    EXPECT_EQ(Read(At("flushed")), "data");

    // /dev/full can be opened, but every write to it fails for lack of space. Four characters only
    // fill the stream's buffer, so the error first shows when the buffer is flushed.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::fputs("data", full);
    EXPECT_FALSE(platform::FlushFileToDisk(full));
    std::fclose(full);
    EXPECT_FALSE(platform::FlushFileToDisk(nullptr));
}

TEST_F(PlatformFiles, ReplaceFile)
{
    Write(At("new"), "new");
    Write(At("target"), "old");
    EXPECT_TRUE(platform::ReplaceFile(At("new").c_str(), At("target").c_str()));
    EXPECT_EQ(Read(At("target")), "new");
    // The source name must be gone: a replacement moves the file and does not copy it.
    EXPECT_FALSE(fs::exists(At("new")));

    Write(At("new"), "new");
    EXPECT_FALSE(platform::ReplaceFile(At("new").c_str(), At("missing/target").c_str()));
    EXPECT_EQ(Read(At("new")), "new") << "the source stays after a failure";
    EXPECT_FALSE(platform::ReplaceFile(At("missing").c_str(), At("target").c_str()));
    EXPECT_EQ(Read(At("target")), "new");
}

TEST_F(PlatformFiles, ReplaceFileAcrossFileSystems)
{
    // /dev/shm is a memory file system of its own on most systems.
    struct stat here, there;
    // A rename cannot cross from one device to another, so the test has a meaning only if the two
    // folders report different devices. Both stat calls must succeed before the device numbers are
    // compared.
    if (stat(folder_.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    // This file lies outside the test's own folder, in a place shared with other processes, so the
    // process id keeps parallel runs apart.
    std::string source = "/dev/shm/brevanta-replace-" + std::to_string(getpid());
    Write(source, "moved across");
    // An unusual mode, which a newly created file would hardly get by default, so finding it on
    // the target shows that it was carried across.
    chmod(source.c_str(), 0604);
    Write(At("target"), "old");
    EXPECT_TRUE(platform::ReplaceFile(source.c_str(), At("target").c_str()));
    EXPECT_EQ(Read(At("target")), "moved across");
    EXPECT_FALSE(fs::exists(source));
    struct stat st;
    ASSERT_EQ(stat(At("target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        (void)entry;
        ++files;
    }
    // Moving between file systems means copying the content. A temporary file left behind by that
    // would raise the count to 2.
    EXPECT_EQ(files, 1u) << "no copy left beside the target";
    // TearDown clears only the test's folder, so a source left by a failed replacement is removed
    // here. After a success there is nothing to remove.
    std::remove(source.c_str());
}

} // namespace

namespace {

// A file only its owner may read: whatever stood at its name (a file of
// another mode, a link to a file elsewhere) is replaced, never written through.
TEST_F(PlatformFiles, OwnerOnlyFileReplacesWhatStoodThere)
{
    struct {
        const char* what;
        int before; // 0 nothing, 1 a file readable by all, 2 a link to another file
    } cases[] = {{"a new file", 0}, {"over a file readable by all", 1}, {"over a link", 2}};
    for (const auto& c : cases) {
        const std::string path = At("secret.cfg");
        const std::string elsewhere = At("elsewhere.txt");
        std::error_code ignored;
        // All rounds use the same path, and creating the link would throw if the file of the round
        // before were still there. Removing a link leaves the file it points to.
        fs::remove(path, ignored);
        Write(elsewhere, "untouched");
        if (c.before == 1) {
            // Longer than the five characters of "login", so any part of the old text that
            // survived would show up when the file is read back.
            Write(path, "old and longer than the new text");
            chmod(path.c_str(), 0644);
        } else if (c.before == 2) {
            fs::create_symlink(elsewhere, path);
        }
        ASSERT_TRUE(platform::WriteOwnerOnlyFile(path.c_str(), "login", 5)) << c.what;
        EXPECT_EQ(Read(path), "login") << c.what;
        struct stat st;
        // lstat looks at the name itself. With stat, a link that had survived would be reported as
        // the regular file behind it and the next check would pass wrongly.
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
        EXPECT_EQ(Read(elsewhere), "untouched") << c.what;
    }
    // A missing parent folder, a null path and null content must each be refused with false.
    EXPECT_FALSE(platform::WriteOwnerOnlyFile(At("missing/secret.cfg").c_str(), "x", 1));
    EXPECT_FALSE(platform::WriteOwnerOnlyFile(nullptr, "x", 1));
    EXPECT_FALSE(platform::WriteOwnerOnlyFile(At("none").c_str(), nullptr, 1));
}

} // namespace
