// Timed trace scopes: the exact trace text, the per-thread indentation and
// its bound, end callbacks with words of their own, over-long names.
#include "core/trace.h"

#include "platform/debug_output.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace {

// The sink's appends and Text() take this lock. The tests clear and index the list directly, from
// their own thread.
std::mutex g_captureLock;
// Holds one element per sink call, in call order, so a test can check how a line was split as well
// as the joined text.
std::vector<std::string> g_pieces;

// Copies the text, so a piece outlives the buffer it was formatted in, such as the local array in
// FixedCount.
void CapturePiece(const char* text)
{
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_pieces.emplace_back(text);
}

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The depth outlives a test, and a leftover level would shift every expected tab. A
        // failure here skips the test body.
        ASSERT_STREQ(TraceIndent(0), "") << "an earlier test left the depth unbalanced";
        g_pieces.clear();
        platform::SetDebugOutputSink(CapturePiece);
    }
    void TearDown() override { platform::SetDebugOutputSink(nullptr); }

    static std::string Text()
    {
        std::lock_guard<std::mutex> lock(g_captureLock);
        std::string all;
        for (const std::string& p : g_pieces)
            all += p;
        return all;
    }
};

// A verbose scope prints its start line before it raises the depth and its done line after
// lowering it again, so both lines of Inner carry the one tab of Outer. The text is read only
// after both blocks have closed, as the destructors write the done lines.
TEST_F(TraceTest, NestedVerboseScopes)
{
    {
        TimedTraceScope outer("Outer", true);
        {
            TimedTraceScope inner("Inner", true);
            // A step of 0 reads the indentation without changing it.
            EXPECT_STREQ(TraceIndent(0), "\t\t");
        }
        EXPECT_STREQ(TraceIndent(0), "\t");
    }
    EXPECT_STREQ(TraceIndent(0), "");
    const std::string text = Text();
    EXPECT_TRUE(std::regex_match(text, std::regex("Outer start\\.\\.\\.\n"
                                                  "\tInner start\\.\\.\\.\n"
                                                  "\tInner done \\([0-9]+ms\\)\n"
                                                  "Outer done \\([0-9]+ms\\)\n")))
        << text;
}

TEST_F(TraceTest, QuietScopePrintsOnlyDoneAndKeepsTheDepth)
{
    {
        TimedTraceScope outer("Load", true);
        {
            TimedTraceScope quiet("Parse", false);
            EXPECT_STREQ(TraceIndent(0), "\t") << "a quiet scope does not indent";
        }
        // Had the end of the quiet scope lowered a depth it never raised, this would read as
        // empty.
        EXPECT_STREQ(TraceIndent(0), "\t");
    }
    const std::string text = Text();
    EXPECT_TRUE(std::regex_match(text, std::regex("Load start\\.\\.\\.\n"
                                                  "\tParse done \\([0-9]+ms\\)\n"
                                                  "Load done \\([0-9]+ms\\)\n")))
        << text;
}

TEST_F(TraceTest, DoneLineCountsWholeMilliseconds)
{
    {
        TimedTraceScope scope("Sleep", false);
        platform::SleepMs(30);
    }
    std::smatch m;
    const std::string text = Text();
    ASSERT_TRUE(std::regex_match(text, m, std::regex("Sleep done \\(([0-9]+)ms\\)\n"))) << text;
    // Only a lower bound is checked, because a sleep may last longer than asked.
    EXPECT_GE(std::stoi(m[1]), 30);
}

// A scope with a result word of its own, read by its end callback.
struct RESULT_SCOPE : TimedTraceScope {
    int32_t result = 0;

    RESULT_SCOPE(const char* name, bool verbose, END_CALLBACK callback) : TimedTraceScope(name, verbose, callback) {}
    // Ends the scope while result is still alive: by the time the base destructor runs, the
    // derived part is gone and the callback's cast would reach a dead object. The exact matches
    // below also require that the base destructor prints no second done line.
    ~RESULT_SCOPE() { End(); }
};

void SuccessOrFail(TimedTraceScope* scope)
{
    // The cast is unchecked, so this callback may only be given to a RESULT_SCOPE.
    platform::DebugOutput(static_cast<RESULT_SCOPE*>(scope)->result ? "[SUCCESS]" : "[FAIL]");
}

void FixedCount(TimedTraceScope* scope)
{
    char text[32];
    std::snprintf(text, sizeof text, ": %d fixed", static_cast<RESULT_SCOPE*>(scope)->result);
    platform::DebugOutput(text);
}

TEST_F(TraceTest, EndCallbackWritesAfterTheTime)
{
    // The expected texts are regular expressions, hence the escaped brackets. Whatever the
    // callback writes lands between the closing parenthesis and the newline; with a null callback
    // the result 7 leaves no trace.
    struct {
        TimedTraceScope::END_CALLBACK callback;
        bool verbose;
        int32_t result;
        const char* expected;
    } cases[] = {
        {SuccessOrFail, false, 1, "Download done \\([0-9]+ms\\)\\[SUCCESS\\]\n"},
        {SuccessOrFail, false, 0, "Download done \\([0-9]+ms\\)\\[FAIL\\]\n"},
        {FixedCount, false, 3, "Download done \\([0-9]+ms\\): 3 fixed\n"},
        {FixedCount, true, 0, "Download start\\.\\.\\.\nDownload done \\([0-9]+ms\\): 0 fixed\n"},
        {nullptr, false, 7, "Download done \\([0-9]+ms\\)\n"},
    };
    for (const auto& c : cases) {
        g_pieces.clear();
        {
            RESULT_SCOPE scope("Download", c.verbose, c.callback);
            scope.result = c.result;
        }
        const std::string text = Text();
        EXPECT_TRUE(std::regex_match(text, std::regex(c.expected))) << "expected " << c.expected << ", got " << text;
        EXPECT_STREQ(TraceIndent(0), "") << c.expected;
    }
}

TEST_F(TraceTest, IndentSteps)
{
    // Each row gives the tabs returned after its step. The depth may drop below zero while the
    // text stays empty: after -4 it is 0, -1 takes it to -1, the next +1 only returns to 0, and
    // the one after gives a tab. The steps sum to 0, as the next test's SetUp requires.
    struct {
        int32_t step;
        size_t tabs;
    } cases[] = {{0, 0}, {+1, 1}, {+1, 2}, {0, 2}, {-1, 1}, {+3, 4}, {-4, 0}, {-1, 0}, {+1, 0}, {+1, 1}, {-1, 0}};
    int i = 0;
    for (const auto& c : cases) {
        const char* text = TraceIndent(c.step);
        EXPECT_EQ(std::strlen(text), c.tabs) << "step " << i << " (" << c.step << ")";
        EXPECT_EQ(std::strspn(text, "\t"), std::strlen(text)) << "step " << i << ": only tabs";
        ++i;
    }
}

// Deeper than 127 levels the text stays at 127 tabs; coming back, the levels
// above get their own tab count again.
TEST_F(TraceTest, DeepNestingIsClamped)
{
    constexpr int kDepth = 200;
    for (int d = 1; d <= kDepth; ++d)
        ASSERT_EQ(std::strlen(TraceIndent(+1)), static_cast<size_t>(std::min(d, 127))) << "depth " << d;
    // Only the text is bounded, while the depth counts on to 200. Stepping back to 199 therefore
    // still gives 127 tabs, and 126 appear only at depth 126; a clamped depth would already give
    // 126 on the first step back.
    for (int d = kDepth - 1; d >= 0; --d)
        ASSERT_EQ(std::strlen(TraceIndent(-1)), static_cast<size_t>(std::min(d, 127))) << "depth " << d;
    EXPECT_STREQ(TraceIndent(0), "");
}

TEST_F(TraceTest, DeepScopesPrintBoundedLines)
{
    std::vector<std::unique_ptr<TimedTraceScope>> scopes;
    for (int d = 0; d < 130; ++d)
        scopes.push_back(std::make_unique<TimedTraceScope>("S", true));
    // Scopes must end innermost first, so they are popped from the back one by one.
    while (!scopes.empty())
        scopes.pop_back();
    EXPECT_STREQ(TraceIndent(0), "");
    // Each scope yields three pieces: the start line, the done text and a separate newline. The
    // 130 start lines come first, so index 129 is the scope opened at depth 129, whose tabs stop
    // at 127.
    ASSERT_EQ(g_pieces.size(), 130u * 3);
    EXPECT_EQ(g_pieces[129], std::string(127, '\t') + "S start...\n") << "the 130th start line";
    EXPECT_EQ(g_pieces[0], "S start...\n");
    EXPECT_EQ(g_pieces.back(), "\n");
    EXPECT_TRUE(std::regex_match(g_pieces[g_pieces.size() - 2], std::regex("S done \\([0-9]+ms\\)")));
}

TEST_F(TraceTest, LongNamesAreCut)
{
    const std::string name(1000, 'n');
    {
        TimedTraceScope scope(name.c_str(), true);
    }
    ASSERT_EQ(g_pieces.size(), 3u);
    // 510 letters and the newline make 511 bytes; the name gives up one more byte here, and the
    // words after it are lost. The done line's newline is a piece of its own, so there the name
    // fills all 511.
    EXPECT_EQ(g_pieces[0], std::string(510, 'n') + "\n") << "the start line keeps its end";
    EXPECT_EQ(g_pieces[1], std::string(511, 'n')) << "the done line is cut at 511 bytes";
    EXPECT_EQ(g_pieces[2], "\n");
}

struct OTHER_THREAD {
    std::string before;
    std::string after;
};

uint32_t IndentOnOtherThread(void* raw)
{
    OTHER_THREAD* out = static_cast<OTHER_THREAD*>(raw);
    // Assigning to a std::string copies the text before the next steps are taken.
    out->before = TraceIndent(0);
    TraceIndent(+1);
    out->after = TraceIndent(+1);
    return 0;
}

TEST_F(TraceTest, IndentationBelongsToTheThread)
{
    // Holds this thread at depth 1 while the other runs; with a shared depth the other would start
    // with one tab instead of none.
    TraceIndent(+1);
    OTHER_THREAD other;
    platform::THREAD* t = platform::CreateThread(IndentOnOtherThread, &other);
    ASSERT_NE(t, nullptr);
    const bool ended = platform::WaitThread(t, 5000);
    platform::Release(t);
    // Steps back before the assertion on ended, so that a timeout does not leave the depth
    // unbalanced for later tests.
    EXPECT_STREQ(TraceIndent(-1), "") << "another thread's steps changed ours";
    ASSERT_TRUE(ended);
    EXPECT_EQ(other.before, "") << "a new thread starts at depth 0";
    EXPECT_EQ(other.after, "\t\t");
}

} // namespace
