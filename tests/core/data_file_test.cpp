// Data files: what stands in a data file's place decides whether it is read,
// a pipe or a device is logged by name and skipped without a wait, and a
// file's size is checked before anything is read.
#include "core/data_file.h"

#include "core/common_heap.h"
#include "core/file_trouble.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_log;

void CaptureDataLog(const char* text)
{
    g_log += text;
}

struct LOG_SCOPE {
    LOG_SCOPE()
    {
        g_log.clear();
        SetLogSink(CaptureDataLog);
    }
    ~LOG_SCOPE() { SetLogSink(nullptr); }
};

TEST(DataFile, ReadsOnlyWholeRegularFilesWithinTheirBound)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    WriteTestFile(folder / "small", "{a:1}");
    WriteTestFile(folder / "empty", "");
    WriteTestFile(folder / "large", std::string(2000, 'x'));
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder / "folder").c_str(), 0700), 0);
    struct {
        const char* name;
        std::string path;
        DATA_FILE_READ expected;
        std::string text;
        bool logged;
    } cases[] = {
        {"regular file", folder / "small", DATA_FILE_READ_OK, "{a:1}", false},
        {"empty file", folder / "empty", DATA_FILE_READ_OK, "", false},
        {"larger than the bound", folder / "large", DATA_FILE_TOO_LARGE, "", false},
        {"missing", folder / "missing", DATA_FILE_MISSING, "", false},
        {"named pipe", folder / "pipe", DATA_FILE_NOT_REGULAR, "", true},
        {"device", "/dev/zero", DATA_FILE_NOT_REGULAR, "", true},
        {"folder", folder / "folder", DATA_FILE_NOT_REGULAR, "", true},
    };
    for (const auto& c : cases) {
        LOG_SCOPE log;
        char* text = reinterpret_cast<char*>(1);
        size_t size = 99;
        EXPECT_EQ(ReadDataFile(c.path.c_str(), 1000, &text, &size), c.expected) << c.name;
        if (c.expected == DATA_FILE_READ_OK) {
            ASSERT_NE(text, nullptr) << c.name;
            EXPECT_EQ(std::string(text, size), c.text) << c.name;
            EXPECT_EQ(text[size], 0) << c.name << ": a NUL follows";
            CommonHeapFree(text);
        } else {
            EXPECT_EQ(text, nullptr) << c.name;
            EXPECT_EQ(size, 0u) << c.name;
        }
        EXPECT_EQ(g_log.find(c.path) != std::string::npos, c.logged) << c.name << ": " << g_log;
        // The same path through a stream, and through the JSON reader.
        std::FILE* file = OpenDataFile(c.path.c_str());
        EXPECT_EQ(file != nullptr, c.expected == DATA_FILE_READ_OK || c.expected == DATA_FILE_TOO_LARGE) << c.name;
        if (file)
            std::fclose(file);
        JSON_DOC doc(c.path.c_str());
        EXPECT_EQ(doc.result, c.expected == DATA_FILE_READ_OK && !c.text.empty() ? 1 : 0) << c.name;
    }
}

std::vector<std::string> g_notices;

void KeepNotice(const char* text)
{
    g_notices.emplace_back(text);
}

// Only a file that does not exist is missing. One that exists but cannot be
// opened is told (a line and a notice, each naming the file and the reason)
// and held: no save through the temporary-file road replaces it in this run.
TEST(DataFile, AFileThatCannotBeOpenedIsToldAndNeverSavedOver)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    // A loop of links stands for any file that is there but cannot be read
    // (a file without read permission is read anyway by the superuser).
    ASSERT_EQ(symlink("loop-b", (folder / "loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (folder / "loop-b").c_str()), 0);
    WriteTestFile(folder / "plain", "x");
    const bool permissionsHold = geteuid() != 0;
    if (permissionsHold) {
        WriteTestFile(folder / "locked", "{kept:1}");
        ASSERT_EQ(chmod((folder / "locked").c_str(), 0), 0);
    }
    struct {
        const char* name;
        std::string path;
        DATA_FILE_READ expected;
        const char* reason; // in the line and the notice; null when nothing is told
    } cases[] = {
        {"missing", folder / "missing", DATA_FILE_MISSING, nullptr},
        {"under a file: cannot exist", folder / "plain/inside", DATA_FILE_MISSING, nullptr},
        {"a loop of links", folder / "loop-a", DATA_FILE_UNREADABLE, "symbolic links"},
        {"no permission", folder / "locked", DATA_FILE_UNREADABLE, "permission denied"},
    };
    SetFileNoticeSink(KeepNotice);
    for (const auto& c : cases) {
        if (!permissionsHold && c.path == folder / "locked")
            continue;
        ReleaseHeldFiles();
        g_notices.clear();
        LOG_SCOPE log;
        char* text = nullptr;
        size_t size = 0;
        EXPECT_EQ(ReadDataFile(c.path.c_str(), 1000, &text, &size), c.expected) << c.name;
        EXPECT_EQ(text, nullptr) << c.name;
        if (!c.reason) {
            EXPECT_EQ(g_log, "") << c.name;
            EXPECT_TRUE(g_notices.empty()) << c.name;
            EXPECT_EQ(IsFileHeldFromSaves(c.path.c_str()), 0) << c.name;
            continue;
        }
        EXPECT_NE(g_log.find(c.path), std::string::npos) << c.name << ": " << g_log;
        EXPECT_NE(g_log.find(c.reason), std::string::npos) << c.name << ": " << g_log;
        ASSERT_EQ(g_notices.size(), 1u) << c.name;
        EXPECT_NE(g_notices[0].find(c.path), std::string::npos) << c.name << ": " << g_notices[0];
        EXPECT_NE(g_notices[0].find(c.reason), std::string::npos) << c.name << ": " << g_notices[0];
        EXPECT_EQ(IsFileHeldFromSaves(c.path.c_str()), 1) << c.name;

        // The stream open and the JSON reader tell it the same way.
        g_notices.clear();
        EXPECT_EQ(OpenDataFile(c.path.c_str()), nullptr) << c.name;
        JSON_DOC doc(c.path.c_str());
        EXPECT_EQ(doc.result, 0) << c.name;
        EXPECT_EQ(g_notices.size(), 2u) << c.name;

        // A save of that name is refused and leaves the file as it was.
        TEMP_FILE save;
        EXPECT_EQ(save.Open(c.path.c_str(), "wb"), 0) << c.name;
        EXPECT_NE(g_log.find("not saved"), std::string::npos) << c.name << ": " << g_log;
        // Told once: a file saved at every change does not fill the log.
        g_log.clear();
        TEMP_FILE again;
        EXPECT_EQ(again.Open(c.path.c_str(), "wb"), 0) << c.name;
        EXPECT_EQ(g_log, "") << c.name;
        struct stat after;
        EXPECT_EQ(lstat(c.path.c_str(), &after), 0) << c.name;
        EXPECT_FALSE(S_ISREG(after.st_mode) && after.st_size == 0) << c.name << ": replaced";
    }
    SetFileNoticeSink(nullptr);
    ReleaseHeldFiles();
    // Once released (a new run), the same name saves again.
    TEMP_FILE save;
    EXPECT_EQ(save.Open((folder / "loop-a").c_str(), "wb"), 1);
    save.finalName[0] = 0;
    EXPECT_EQ(save.Commit(), 1);
}

} // namespace
