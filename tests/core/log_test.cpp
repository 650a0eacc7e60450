// The log: texts reach the sink as formatted, percent signs from arguments
// unchanged, long texts cut; the default sink writes the debugger output and
// the standard output.
#include "core/log.h"

#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_loggedLines;
std::vector<std::string> g_debug;

void CaptureLogLine(const char* text)
{
    g_loggedLines.emplace_back(text);
}

void CaptureDebug(const char* text)
{
    g_debug.emplace_back(text);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_loggedLines.clear();
        g_debug.clear();
        SetLogSink(CaptureLogLine);
        platform::SetDebugOutputSink(CaptureDebug);
    }
    void TearDown() override
    {
        SetLogSink(nullptr);
        platform::SetDebugOutputSink(nullptr);
    }
};

TEST_F(LogTest, SinkReceivesTheFormattedText)
{
    LogPrintf("MERGE : %s AddParent %s\n", "cat", "animal");
    LogPrintf("Asking MemoryLock {%lld, %d}...\n", 81985529216486895LL, 4242);
    LogPrintf("%s", "");
    const std::vector<std::string> expected = {"MERGE : cat AddParent animal\n",
                                               "Asking MemoryLock {81985529216486895, 4242}...\n", ""};
    EXPECT_EQ(g_loggedLines, expected);
    EXPECT_TRUE(g_debug.empty()) << "an installed sink replaces the default";
}

TEST_F(LogTest, PercentSignsFromArgumentsAreKept)
{
    const char* texts[] = {"100%", "50% off %d %s %n", "%%", "Compr\xE9hension : %s\n"};
    for (const char* text : texts) {
        g_loggedLines.clear();
        LogPrintf("%s", text);
        ASSERT_EQ(g_loggedLines.size(), 1u) << text;
        EXPECT_EQ(g_loggedLines[0], text);
    }
}

TEST_F(LogTest, LongTextsAreCut)
{
    struct {
        size_t length;
        size_t logged;
    } cases[] = {{2051, 2051}, {2052, 2051}, {5000, 2051}, {100, 100}};
    for (const auto& c : cases) {
        g_loggedLines.clear();
        const std::string text(c.length, 'x');
        LogPrintf("%s", text.c_str());
        ASSERT_EQ(g_loggedLines.size(), 1u) << c.length;
        EXPECT_EQ(g_loggedLines[0], std::string(c.logged, 'x')) << c.length << " characters";
    }
}

TEST_F(LogTest, DefaultSinkWritesDebugOutputAndStandardOutput)
{
    const char* text = "Total NLU tests duration = 1.5sec score : 97%\n";
    ::testing::internal::CaptureStdout();
    DefaultLogSink(text);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, text);
    ASSERT_EQ(g_debug.size(), 1u);
    EXPECT_EQ(g_debug[0], text);
}

TEST_F(LogTest, NullSinkInstallsTheDefault)
{
    SetLogSink(nullptr);
    ::testing::internal::CaptureStdout();
    LogPrintf("Running test %d of %d %s\n", 2, 9, "%d");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Running test 2 of 9 %d\n");
    EXPECT_EQ(g_debug, std::vector<std::string>{"Running test 2 of 9 %d\n"});
    EXPECT_TRUE(g_loggedLines.empty()) << "the replaced sink was still called";
}

} // namespace
