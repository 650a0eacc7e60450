// Platform debugger output: the sink receives texts unchanged; null restores
// standard error.
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Capture appends each text it receives to this list, which is global because a sink gets the text
// and no context of its own. The sink belongs to the whole process, so the fixture empties the
// list and installs Capture before each test, and afterwards hands standard error back to whatever
// runs next.
std::vector<std::string> g_captured;

void Capture(const char* text)
{
    g_captured.emplace_back(text);
}

class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_captured.clear();
        platform::SetDebugOutputSink(Capture);
    }
    void TearDown() override { platform::SetDebugOutputSink(nullptr); }
};

TEST_F(DebugOutputTest, SinkReceivesTextsUnchanged)
{
    // Percent signs would change if a text were used as a format, and the last text is not valid
    // UTF-8. The empty text still has to arrive as a call of its own, or the count below would be
    // 4.
    const char* texts[] = {"plain\n", "100% done %d %s\n", "", "no newline", "\xE9t\xE9"};
    for (const char* text : texts)
        platform::DebugOutput(text);
    ASSERT_EQ(g_captured.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(g_captured[i], texts[i]) << "text " << i;
}

TEST_F(DebugOutputTest, NullTextWritesNothing)
{
    platform::DebugOutput(nullptr);
    EXPECT_TRUE(g_captured.empty());
}

TEST_F(DebugOutputTest, NullSinkRestoresStandardError)
{
    platform::SetDebugOutputSink(nullptr);
    ::testing::internal::CaptureStderr();
    platform::DebugOutput("to stderr 50%\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "to stderr 50%\n");
    EXPECT_TRUE(g_captured.empty()) << "the old sink was still called";
}

} // namespace
