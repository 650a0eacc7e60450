// Temporary files: name choice and reservation, and the file that replaces
// its target only when committed.
#include "core/temp_file.h"

#include "file_test_folder.h"
#include "log_capture.h"
#include "core/log.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets or clears "TMP" for one test and puts the old value back.
class SCOPED_TMP {
public:
    // A null value unsets the variable. The old text is copied into a string first, because the
    // pointer from getenv may no longer hold once setenv or unsetenv has run.
    explicit SCOPED_TMP(const char* value)
    {
        const char* old = std::getenv("TMP");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        if (value)
            setenv("TMP", value, 1);
        else
            unsetenv("TMP");
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run later.
    ~SCOPED_TMP()
    {
        if (hadOld_)
            setenv("TMP", old_.c_str(), 1);
        else
            unsetenv("TMP");
    }

private:
    // Kept apart from the text so that a variable set to "" is put back as empty and not unset.
    bool hadOld_;
    std::string old_;
};

// The number at the end of a temporary name.
unsigned long NameNumber(const std::string& name, const std::string& stem)
{
    // Reads the digits after the stem: with the stem "/t/taken", "/t/taken17" gives 17. The name
    // must begin with the stem, and stoul throws when no digit follows it.
    return std::stoul(name.substr(stem.size()));
}

TEST(TempFileName, NamesFollowTheCounterAndAreReserved)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    // Declared after the folder, so it is destroyed first and "TMP" is restored before the folder
    // object goes.
    SCOPED_TMP tmp(folder.Path().c_str());
    char first[kTempNameCapacity];
    char second[kTempNameCapacity];
    // With a null default folder, it is "TMP" that leads to the test folder.
    ASSERT_EQ(MakeTempFileName(nullptr, "thumb_library", first), 1);
    ASSERT_EQ(MakeTempFileName(nullptr, "thumb_library", second), 1);
    std::string stem = folder / "thumb_library";
    ASSERT_EQ(std::string(first).rfind(stem, 0), 0u) << first;
    ASSERT_EQ(std::string(second).rfind(stem, 0), 0u) << second;
    // Two calls in a row get neighbouring numbers, as nothing else takes a name in between.
    EXPECT_EQ(NameNumber(second, stem), NameNumber(first, stem) + 1);

    // Reserved: the file exists, empty, for the owner only.
    struct stat st;
    ASSERT_EQ(stat(first, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    // No permission bits for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TempFileName, TakenNamesAreSkipped)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    SCOPED_TMP tmp(folder.Path().c_str());
    char probe[kTempNameCapacity];
    ASSERT_EQ(MakeTempFileName(nullptr, "taken", probe), 1);
    std::string stem = folder / "taken";
    // The counter's position depends on the names made earlier in the process, so one name is
    // taken to learn it. If the probe got 7, the files 8 and 9 are planted below and the next name
    // must be 10, which is next + 2.
    unsigned long next = NameNumber(probe, stem) + 1;
    // Someone else holds the next two numbers.
    WriteTestFile(stem + std::to_string(next), "theirs");
    WriteTestFile(stem + std::to_string(next + 1), "theirs");
    char name[kTempNameCapacity];
    ASSERT_EQ(MakeTempFileName(nullptr, "taken", name), 1);
    EXPECT_EQ(NameNumber(name, stem), next + 2);
    // A taken file is passed over without being truncated.
    EXPECT_EQ(ReadTestFile(stem + std::to_string(next)), "theirs");
}

TEST(TempFileName, FolderChoice)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    fs::create_directory(folder / "tmp");
    fs::create_directory(folder / "default");
    std::string tmpFolder = folder / "tmp";
    std::string defaultFolder = folder / "default";
    std::string missing = folder / "missing";
    // The root folder when files can be made there (as for the administrator),
    // else the current folder.
    std::string last = access("/", W_OK) == 0 ? "/" : "./";
    // The rows for quotes and for the trailing separator start with a null "TMP" and get their
    // text below, once the strings they point to exist.
    struct {
        const char* name;
        const char* tmp; // null: "TMP" unset
        const char* defaultFolder;
        std::string expectedFolder;
    } cases[] = {
        {"TMP", tmpFolder.c_str(), nullptr, tmpFolder + "/"},
        {"TMP in quotes", nullptr, nullptr, tmpFolder + "/"},
        {"TMP with trailing separator", nullptr, nullptr, tmpFolder + "/"},
        {"TMP missing: default folder", missing.c_str(), defaultFolder.c_str(), defaultFolder + "/"},
        {"no TMP: default folder", nullptr, defaultFolder.c_str(), defaultFolder + "/"},
        {"nothing usable", missing.c_str(), missing.c_str(), last},
    };
    std::string quoted = "\"" + tmpFolder + "\"";
    std::string trailing = tmpFolder + "/";
    // The rows keep bare pointers, so these strings must live until the loop has ended. The
    // indexes follow the order of the rows above.
    cases[1].tmp = quoted.c_str();
    cases[2].tmp = trailing.c_str();
    for (const auto& c : cases) {
        SCOPED_TMP tmp(c.tmp);
        char name[kTempNameCapacity];
        ASSERT_EQ(MakeTempFileName(c.defaultFolder, "brevanta_temp_name_test", name), 1) << c.name;
        std::string made = name;
        // Quotes and a doubled separator must be gone from the result: each form of "TMP" gives
        // the folder followed by a single "/".
        EXPECT_EQ(made.rfind(c.expectedFolder + "brevanta_temp_name_test", 0), 0u) << c.name << ": " << made;
        EXPECT_TRUE(TestPathExists(made)) << c.name;
        // The last row puts its file in the root or the current folder, outside the test folder,
        // so the name is removed here by hand.
        std::remove(name);
    }
}

TEST(TempFileName, TooLongOrRefused)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    // The prefix takes what the capacity leaves after the folder and 12 characters, plus one.
    // Folder, prefix and 12 therefore add up to kTempNameCapacity + 1, the smallest sum that is
    // over.
    std::string longPrefix(kTempNameCapacity - 12 - folder.Path().size() + 1, 'p');
    struct {
        const char* name;
        std::string prefix;
    } cases[] = {
        {"folder, prefix and 12 over the capacity", longPrefix},
        {"the folder refuses new files", "missing/sub"},
    };
    SCOPED_TMP tmp(folder.Path().c_str());
    for (const auto& c : cases) {
        // The buffer starts with a text so that the empty string found afterwards must have been
        // written by the failing call.
        char name[kTempNameCapacity] = "untouched";
        EXPECT_EQ(MakeTempFileName(nullptr, c.prefix.c_str(), name), 0) << c.name;
        EXPECT_STREQ(name, "") << c.name;
    }
}

// Thread body that collects up to 50 names in the vector passed as its argument. Each thread has
// its own vector, so no lock is needed, and a failed call adds nothing, which shows later as a
// size below 50.
uint32_t MakeNames(void* argument)
{
    auto* names = static_cast<std::vector<std::string>*>(argument);
    for (int i = 0; i < 50; ++i) {
        char name[kTempNameCapacity];
        if (MakeTempFileName(nullptr, "race", name) == 1)
            names->push_back(name);
    }
    return 0;
}

TEST(TempFileName, ThreadsNeverShareAName)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    SCOPED_TMP tmp(folder.Path().c_str());
    constexpr int kThreads = 4;
    std::vector<std::string> names[kThreads];
    platform::THREAD* threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
        threads[i] = platform::CreateThread(MakeNames, &names[i]);
    std::set<std::string> all;
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_NE(threads[i], nullptr);
        // The thread's vector may be read only after the thread has ended, so the wait comes
        // before the size check and the merge.
        ASSERT_TRUE(platform::WaitThread(threads[i], 20000));
        platform::Release(threads[i]);
        EXPECT_EQ(names[i].size(), 50u) << "thread " << i;
        all.insert(names[i].begin(), names[i].end());
    }
    // The set drops duplicates: 4 threads with 50 names each give 200 entries only if no name was
    // handed out twice.
    EXPECT_EQ(all.size(), size_t{kThreads * 50});
}

// Each test starts with a target that holds "old", so reading it back tells whether a save
// replaced it. Others() shows which further files a save has left in the folder.
class TempFileCommit : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(folder_.Made());
        target_ = folder_ / "target.json";
        WriteTestFile(target_, "old");
    }

    // The names in the folder besides the target.
    std::set<std::string> Others() const
    {
        std::set<std::string> names;
        for (const std::string& name : TestFolderNames(folder_.Path()))
            if (name != "target.json")
                names.insert(name);
        return names;
    }

    SCOPED_TEST_FOLDER folder_;
    std::string target_;
};

// True when name is a private temporary name of the target: the target's
// name, a dot, eight lower-case hex digits and ".tmp".
bool IsPrivateName(const std::string& name, const std::string& target)
{
    // The ending has 13 characters: the dot, 8 digits and 4 for ".tmp". For "target.json", with
    // 11, the whole name has 24, the digits stand at 12 to 19 and ".tmp" begins at 20. The size is
    // checked first so that the indexes below stay within the name.
    if (name.size() != target.size() + 13 || name.compare(0, target.size(), target) != 0 || name[target.size()] != '.')
        return false;
    // isxdigit also accepts A to F, hence the second test. The casts are needed because these
    // functions are undefined for negative char values.
    for (size_t i = target.size() + 1; i < target.size() + 9; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return name.compare(target.size() + 9, 4, ".tmp") == 0;
}

// Puts the file's change time back by seconds, as if a save long gone had
// left it.
void AgeFile(const std::string& path, int seconds)
{
    // The shift is taken from the file's own time, so a file just written ends up that many
    // seconds in the past.
    const auto time = fs::last_write_time(path);
    fs::last_write_time(path, time - std::chrono::seconds(seconds));
}

TEST_F(TempFileCommit, ReplacesTheTargetOnlyOnCommit)
{
    TEMP_FILE temp;
    // Without a third argument, Open makes up a private temporary name beside the target.
    ASSERT_NE(temp.Open(target_.c_str(), "wb"), 0);
    EXPECT_TRUE(IsPrivateName(temp.tempName, target_)) << temp.tempName;
    EXPECT_EQ(temp.privateName, 1);
    std::fputs("new content", temp.file);
    EXPECT_EQ(ReadTestFile(target_), "old") << "the target stays whole while the new file is written";
    // Commit closes the file and moves it over the target, so the temporary name is gone
    // afterwards and the file pointer is null.
    EXPECT_EQ(temp.Commit(), 1);
    EXPECT_EQ(ReadTestFile(target_), "new content");
    EXPECT_TRUE(Others().empty()) << "no temporary file is left";
    EXPECT_EQ(temp.file, nullptr);
    // A further Commit reports success and leaves the saved target alone.
    EXPECT_EQ(temp.Commit(), 1) << "nothing open";
}

TEST_F(TempFileCommit, GivenTemporaryName)
{
    std::string tempName = folder_ / "elsewhere.part";
    TEMP_FILE temp;
    // The third argument sets the temporary name, which need not resemble the target's.
    ASSERT_NE(temp.Open(target_.c_str(), "wb", tempName.c_str()), 0);
    std::fputs("via given name", temp.file);
    EXPECT_EQ(temp.Commit(), 1);
    EXPECT_EQ(ReadTestFile(target_), "via given name");
    EXPECT_FALSE(TestPathExists(tempName));
}

TEST_F(TempFileCommit, WithoutFinalNameTheOutputIsDropped)
{
    std::string tempName = folder_ / "dropped.tmp";
    TEMP_FILE temp;
    // With a null final name there is nothing to rename to: Commit still returns 1, but removes
    // the temporary file.
    ASSERT_NE(temp.Open(nullptr, "wb", tempName.c_str()), 0);
    std::fputs("dropped", temp.file);
    EXPECT_EQ(temp.Commit(), 1);
    EXPECT_FALSE(TestPathExists(tempName));
}

TEST_F(TempFileCommit, FailedStepsLeaveTheTargetIntact)
{
    std::string missingTarget = folder_ / "missing/target.json";
    // Both rows pass their own temporary name. Such a file belongs to the caller, so it is still
    // there after the failed Commit.
    struct {
        const char* name;
        std::string finalName;
        std::string tempName;
        bool tempStays;
    } cases[] = {
        // The rename has no folder to go to.
        {"final name in a missing folder", missingTarget, folder_ / "stays.tmp", true},
        // The data never reaches the disk: writing to the full device fails.
        {"write fails on a full device", target_, "/dev/full", true},
    };
    for (const auto& c : cases) {
        TEMP_FILE temp;
        ASSERT_NE(temp.Open(c.finalName.c_str(), "wb", c.tempName.c_str()), 0) << c.name;
        std::fputs("half-written", temp.file);
        // In the device row the short text first sits in the stream's buffer, so the error appears
        // only when it is flushed. Commit has to notice that before it renames anything.
        EXPECT_EQ(temp.Commit(), 0) << c.name;
        EXPECT_EQ(temp.file, nullptr) << c.name << ": closed after a failure";
        EXPECT_EQ(ReadTestFile(target_), "old") << c.name;
        if (c.tempStays) {
            EXPECT_TRUE(TestPathExists(c.tempName)) << c.name;
        }
    }
    // The first row's data was written in full and only the rename failed, so the caller can still
    // recover it from the temporary file.
    EXPECT_EQ(ReadTestFile(folder_ / "stays.tmp"), "half-written");
    EXPECT_FALSE(TestPathExists(missingTarget));
}

TEST_F(TempFileCommit, OpenRefusals)
{
    // With its separator the final name comes to kTempNameCapacity - 3 characters, so even the
    // four of ".tmp" would take it past that capacity.
    std::string longFinal = folder_ / std::string(kTempNameCapacity - folder_.Path().size() - 4, 'f');
    // As many characters as the capacity leaves no room for the closing NUL.
    std::string tooLongTemp(kTempNameCapacity, 't');
    struct {
        const char* name;
        const char* finalName;
        const char* mode;
        const char* tempName;
    } cases[] = {
        {"final name too long for .tmp", longFinal.c_str(), "wb", nullptr},
        {"temporary name of the whole capacity", target_.c_str(), "wb", tooLongTemp.c_str()},
        {"empty temporary name", target_.c_str(), "wb", ""},
        {"no name at all", nullptr, "wb", nullptr},
        {"no mode", target_.c_str(), nullptr, nullptr},
        {"temporary file cannot be opened", target_.c_str(), "wb", "/no/such/folder/x.tmp"},
    };
    for (const auto& c : cases) {
        TEMP_FILE temp;
        // Each row uses a fresh object, so one refusal cannot affect the next.
        EXPECT_EQ(temp.Open(c.finalName, c.mode, c.tempName), 0) << c.name;
        EXPECT_EQ(temp.file, nullptr) << c.name;
    }
}

// Any path the system accepts saves, however deep its folder; a path it
// does not accept fails, and says why.
TEST_F(TempFileCommit, DeepFoldersSaveAndTooLongPathsSayWhy)
{
    // Folders of 200 characters until the target's private temporary name
    // comes within 40 bytes of the system's limit.
    std::string folder = folder_.Path();
    const std::string part(200, 'd');
    // Each turn adds 201 bytes, a separator and the part. The condition counts them in advance,
    // with 12 for "/target.json", 13 for the private ending and 40 to spare, so the longest name a
    // save needs still fits when the loop ends.
    while (folder.size() + 1 + part.size() + std::strlen("/target.json") + 13 + 40 < size_t(platform::kMaxPathBytes))
        folder += "/" + part;
    ASSERT_TRUE(fs::create_directories(folder)) << folder.size();
    const std::string deep = folder + "/target.json";
    // Makes sure the loop really built a deep path; with a short one the saves below would prove
    // little.
    ASSERT_GT(deep.size(), 3800u);
    // The first save creates the target, the second has to replace an existing one.
    for (const char* content : {"first", "second"}) {
        TEMP_FILE temp;
        ASSERT_NE(temp.Open(deep.c_str(), "wb"), 0) << deep.size() << " bytes: " << temp.Failure();
        std::fputs(content, temp.file);
        ASSERT_EQ(temp.Commit(), 1) << temp.Failure();
        EXPECT_EQ(ReadTestFile(deep), content);
    }

    // Past the limit: the name is refused, with the system's reason, and
    // logged once however often it is tried.
    const std::string tooLong = folder + "/" + std::string(platform::kMaxPathBytes - folder.size(), 'f');
    {
        // The captured text is shared and is touched under its lock. It is cleared so that lines
        // from earlier tests do not count.
        std::lock_guard<std::mutex> guard(g_loggedLock);
        g_logged.clear();
    }
    SetLogSink(CaptureLog);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A new object for each attempt: the message must be held back even though this object has
        // not failed before. The name is kMaxPathBytes + 1 bytes long, made of the folder, a
        // separator and the rest in f's.
        TEMP_FILE refused;
        EXPECT_EQ(refused.Open(tooLong.c_str(), "wb"), 0);
        EXPECT_STREQ(refused.Failure(), "file name too long");
    }
    // The sink is taken out before the text is examined, so later messages no longer go to the
    // capture.
    SetLogSink(nullptr);
    {
        std::lock_guard<std::mutex> guard(g_loggedLock);
        // Only the first 200 characters of the name are compared, so the check does not depend on
        // how the log line ends.
        const std::string line = "Not saved (file name too long): \"" + tooLong.substr(0, 200);
        EXPECT_EQ(g_logged.rfind(line, 0), 0u) << g_logged.substr(0, 300);
        // The search starts at 1 to skip the match at position 0; a hit would be a second message.
        EXPECT_EQ(g_logged.find("Not saved", 1), std::string::npos) << "told once";
    }

    // A write that fails on a full device says so.
    TEMP_FILE full;
    ASSERT_NE(full.Open(target_.c_str(), "wb", "/dev/full"), 0);
    std::fputs("lost", full.file);
    EXPECT_EQ(full.Commit(), 0);
    EXPECT_STREQ(full.Failure(), "no space left on device");
    EXPECT_EQ(ReadTestFile(target_), "old");
}

TEST_F(TempFileCommit, SecondOpenWhileOpenChangesNothing)
{
    TEMP_FILE temp;
    ASSERT_NE(temp.Open(target_.c_str(), "wb"), 0);
    std::string other = folder_ / "other.json";
    // Refused because a file is already open. The object keeps its first target and stream, so the
    // text written next still lands in the first save.
    EXPECT_EQ(temp.Open(other.c_str(), "wb"), 0);
    std::fputs("first", temp.file);
    EXPECT_EQ(temp.Commit(), 1);
    EXPECT_EQ(ReadTestFile(target_), "first");
    EXPECT_FALSE(TestPathExists(other));
    EXPECT_TRUE(Others().empty());
}

TEST_F(TempFileCommit, UncommittedFileIsClosed)
{
    // A private temporary file is removed with the abandoned save; a given
    // name is the caller's and stays.
    std::string given = folder_ / "given.part";
    {
        // Both objects go out of scope without a Commit, so their destructors have to close the
        // files. They share a target but not a temporary name: one is private, the other given.
        TEMP_FILE temp;
        ASSERT_NE(temp.Open(target_.c_str(), "wb"), 0);
        std::fputs("abandoned", temp.file);
        TEMP_FILE named;
        ASSERT_NE(named.Open(target_.c_str(), "wb", given.c_str()), 0);
        std::fputs("abandoned too", named.file);
    }
    EXPECT_EQ(ReadTestFile(target_), "old");
    // The one name left is the given file; the private one went with its object.
    EXPECT_EQ(Others(), std::set<std::string>{"given.part"});
    EXPECT_EQ(ReadTestFile(given), "abandoned too");
}

TEST_F(TempFileCommit, OverlappingSavesEachWriteTheirOwnFile)
{
    // Two saves of one target at once (as two processes sharing "Res/"): the
    // second neither truncates nor reuses the first one's file, and the last
    // complete save wins.
    TEMP_FILE first;
    TEMP_FILE second;
    ASSERT_NE(first.Open(target_.c_str(), "wb"), 0);
    std::fputs("first save, written slowly ", first.file);
    // Puts the first half into the file now. Left in the buffer, it would not show whether the
    // second Open truncates the file.
    std::fflush(first.file);
    ASSERT_NE(second.Open(target_.c_str(), "wb"), 0);
    EXPECT_STRNE(first.tempName, second.tempName);
    std::fputs("second save", second.file);
    // The save that started last commits first, so the target passes through "second save" before
    // the first save replaces it. The order of the commits decides, not that of the opens.
    EXPECT_EQ(second.Commit(), 1);
    EXPECT_EQ(ReadTestFile(target_), "second save");
    std::fputs("and finished", first.file);
    EXPECT_EQ(first.Commit(), 1);
    EXPECT_EQ(ReadTestFile(target_), "first save, written slowly and finished");
    EXPECT_TRUE(Others().empty());
}

TEST_F(TempFileCommit, FailedPrivateSaveLeavesNothing)
{
    // The final name is a folder: the rename fails, the target folder stays,
    // and the private temporary file goes.
    std::string folderTarget = folder_ / "a-folder";
    TEMP_FILE temp;
    ASSERT_NE(temp.Open(folderTarget.c_str(), "wb"), 0);
    // A folder that comes in the final name's place while the file is written.
    ASSERT_TRUE(fs::create_directory(folderTarget));
    std::fputs("half-written", temp.file);
    // A plain file cannot be renamed over a folder, so Commit fails at its last step, after the
    // data has been written.
    EXPECT_EQ(temp.Commit(), 0);
    EXPECT_STREQ(temp.Failure(), "is a directory");
    // The folder is the only other name left. Unlike a given temporary file, a private one is
    // removed when the save fails.
    EXPECT_EQ(Others(), std::set<std::string>{"a-folder"});
    EXPECT_EQ(ReadTestFile(target_), "old");
}

TEST_F(TempFileCommit, NextSaveRemovesWhatKilledSavesLeft)
{
    const std::string base = "target.json";
    // Only the first row meets all the conditions: this target's name, eight lower-case hex
    // digits, ".tmp" and enough age. Each other row breaks at least one of them and has to
    // survive.
    struct {
        const char* name;
        std::string file;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {"stale private file", base + ".0badf00d.tmp", 60, true},
        {"one just made (maybe not yet held)", base + ".0123abcd.tmp", 0, false},
        {"another target's file", "other.json.0badf00d.tmp", 60, false},
        {"upper-case digits are not ours", base + ".0BADF00D.tmp", 60, false},
        {"seven digits are not ours", base + ".0badf00.tmp", 60, false},
        {"a file the user named", base + ".tmp.bak", 60, false},
    };
    for (const auto& c : cases) {
        WriteTestFile(folder_ / c.file, "left");
        // Comes after the write, which sets the change time to now.
        AgeFile(folder_ / c.file, c.ageSeconds);
    }
    // A save still running holds its file: it is not taken for a stale one,
    // however old it looks.
    TEMP_FILE running;
    ASSERT_NE(running.Open(target_.c_str(), "wb"), 0);
    // Gives the file the same age as the stale row, so that only its being held by a live save
    // tells the two apart.
    AgeFile(running.tempName, 60);

    TEMP_FILE next;
    ASSERT_NE(next.Open(target_.c_str(), "wb"), 0);
    // Checked before either Commit, so the removal has to happen while a save is being opened.
    for (const auto& c : cases)
        EXPECT_EQ(TestPathExists(folder_ / c.file), !c.removed) << c.name;
    EXPECT_TRUE(TestPathExists(running.tempName)) << "the running save's file";
    EXPECT_EQ(next.Commit(), 1);
    // Committed after the other save, which shows that its temporary file was neither removed nor
    // replaced in the meantime.
    EXPECT_EQ(running.Commit(), 1) << "the running save still completes";
}

} // namespace
