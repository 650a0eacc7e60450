// The log: texts reach the sink as formatted, percent signs from arguments
// unchanged, long texts cut; the default sink writes each line once, to the
// standard output, converted to UTF-8.
#include "core/log.h"

#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the log sends out and compares it with the expected lines. One vector takes the
// texts given to an installed sink, the other those given to the platform's debug output. The
// fixture empties both and installs the recorders before each test, then takes them out again,
// because sinks and vectors are shared by the whole program. Tests of the default sink capture the
// standard output instead.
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
        // Null brings the default sink back, so later tests in the same program do not write into
        // these vectors.
        SetLogSink(nullptr);
        platform::SetDebugOutputSink(nullptr);
    }
};

TEST_F(LogTest, SinkReceivesTheFormattedText)
{
    LogPrintf("MERGE : %s AddParent %s\n", "cat", "animal");
    // The number does not fit in 32 bits, so it comes out right only if the arguments are passed
    // on at full width.
    LogPrintf("Asking MemoryLock {%lld, %d}...\n", 81985529216486895LL, 4242);
    // An empty text still reaches the sink, as a line of its own.
    LogPrintf("%s", "");
    const std::vector<std::string> expected = {"MERGE : cat AddParent animal\n",
                                               "Asking MemoryLock {81985529216486895, 4242}...\n", ""};
    EXPECT_EQ(g_loggedLines, expected);
    EXPECT_TRUE(g_debug.empty()) << "an installed sink replaces the default";
}

TEST_F(LogTest, PercentSignsFromArgumentsAreKept)
{
    // These go in as arguments of "%s". If the finished text were used as a format once more, "%%"
    // would shrink to "%" and "%d %s %n" would read arguments that do not exist.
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
    // The limit is 2051 characters: that length passes whole, and 2052 loses its last one.
    for (const auto& c : cases) {
        g_loggedLines.clear();
        const std::string text(c.length, 'x');
        LogPrintf("%s", text.c_str());
        ASSERT_EQ(g_loggedLines.size(), 1u) << c.length;
        EXPECT_EQ(g_loggedLines[0], std::string(c.logged, 'x')) << c.length << " characters";
    }
}

TEST_F(LogTest, DefaultSinkWritesEachLineOnceInUtf8)
{
    // Expected bytes: the code points of the Windows-1252 code page as
    // published, encoded by hand as UTF-8.
    struct {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"Total NLU tests duration = 1.5sec score : 97%\n", "Total NLU tests duration = 1.5sec score : 97%\n"},
        {"O\xF9 est le chat ?\n", "O\xC3\xB9 est le chat ?\n"},                 // U+00F9
        {"Compr\xE9hension : \xC0 la fa\xE7on\n", "Compr\xC3\xA9hension : \xC3\x80 la fa\xC3\xA7on\n"},
        {"\x9C""uvre \x80 \x85\n", "\xC5\x93uvre \xE2\x82\xAC \xE2\x80\xA6\n"}, // U+0153, U+20AC, U+2026
    };
    // Removes the recorder of the fixture, which would otherwise swallow a second copy of the line
    // before it could show up in the captured output.
    platform::SetDebugOutputSink(nullptr);
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        DefaultLogSink(c.text);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.utf8) << c.text;
        EXPECT_EQ(err, "") << "the line was written twice: " << c.text;
    }
}

TEST_F(LogTest, DefaultSinkConvertsATextOfTheWholeBuffer)
{
    // Every byte of a full buffer above 0x7F: 2051 letters of two bytes each.
    const std::string text(2051, '\xE9');
    // Each letter grows to two bytes, so 2051 become 4102; a conversion buffer sized after the
    // input would cut the line.
    std::string expected;
    for (int i = 0; i < 2051; ++i)
        expected += "\xC3\xA9";
    ::testing::internal::CaptureStdout();
    DefaultLogSink(text.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

TEST_F(LogTest, NullSinkInstallsTheDefault)
{
    // The debug recorder of the fixture stays installed, so a second copy sent that way would be
    // found in g_debug.
    SetLogSink(nullptr);
    ::testing::internal::CaptureStdout();
    LogPrintf("Running test %d of %d %s\n", 2, 9, "%d");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Running test 2 of 9 %d\n");
    EXPECT_TRUE(g_debug.empty()) << "the line also went to the debugger output";
    EXPECT_TRUE(g_loggedLines.empty()) << "the replaced sink was still called";
}

} // namespace
