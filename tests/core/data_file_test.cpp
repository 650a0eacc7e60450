// Data files: what stands in a data file's place decides whether it is read,
// a pipe or a device is logged by name and skipped without a wait, and a
// file's size is checked before anything is read.
#include "core/data_file.h"

#include "core/common_heap.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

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

} // namespace
