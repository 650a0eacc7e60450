// Window hit tests through SDL's hook: the installed test is asked through
// the same entry that SDL calls, with the client size and window state of
// the moment, and its answer comes back (or the normal area for none).
#include "platform/gl_window.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Installs a recording hit test on a real window and asks through the window layer, so both
// directions are seen: the arguments that reach the callback and the answer that comes back. The
// callback is a plain function with no context argument, so it shares one global record with the
// tests: they put the wanted answer in before asking and read the arguments and call count
// afterwards. The record outlives each test, so calls are compared with a count taken just before,
// and each test sets its own answer first.
struct SEEN {
    std::atomic<int32_t> calls{0};
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t state = 0;
    int32_t answer = platform::WINDOW_HIT_NORMAL;
};
SEEN g_seen;

// Stores the arguments first and counts last, so a reader that sees the new count also sees the
// values that belong to it. The answer is cast without a check, which lets a test return numbers
// that are no hit area.
platform::WINDOW_HIT_AREA Recorder(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t state)
{
    g_seen.x = x;
    g_seen.y = y;
    g_seen.width = width;
    g_seen.height = height;
    g_seen.state = state;
    g_seen.calls.fetch_add(1);
    return static_cast<platform::WINDOW_HIT_AREA>(g_seen.answer);
}

class WindowHitTest : public ::testing::Test {
protected:
    // Video has to be up before a window can be made. If an ASSERT fails here, the test body is
    // skipped but TearDown still runs, with window possibly still null.
    void SetUp() override
    {
        ASSERT_TRUE(platform::InitVideo()) << "run under xvfb-run: " << platform::LastVideoError();
        platform::WINDOW_DESC desc;
        desc.title = "hit test";
        desc.width = 120;
        desc.height = 80;
        // Without a border the client area is the 120 by 80 asked for, and the flag is one the
        // test can look for in the state passed to the callback.
        desc.flags = platform::WINDOW_BORDERLESS | platform::WINDOW_RESIZABLE;
        desc.pixelFormat.depthBits = 0;
        desc.pixelFormat.stencilBits = 0;
        window = platform::CreateNativeWindow(desc);
        ASSERT_NE(window, nullptr) << platform::LastVideoError();
    }
    void TearDown() override { platform::DestroyNativeWindow(window); }
    platform::NATIVE_WINDOW* window = nullptr;
};

TEST_F(WindowHitTest, AnswersThroughTheHook)
{
    ASSERT_TRUE(platform::SetNativeWindowHitTest(window, Recorder)) << platform::LastVideoError();
    // The position does not decide the area, because Recorder returns the preset answer whatever
    // the point. Points and answers are paired to look natural, and each is checked for its own
    // passage.
    struct { int32_t x, y; int32_t answer; platform::WINDOW_HIT_AREA expected; } cases[] = {
        {0, 0, platform::WINDOW_HIT_RESIZE_TOP_LEFT, platform::WINDOW_HIT_RESIZE_TOP_LEFT},
        {60, 40, platform::WINDOW_HIT_NORMAL, platform::WINDOW_HIT_NORMAL},
        {119, 79, platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT, platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT},
        {60, 2, platform::WINDOW_HIT_DRAGGABLE, platform::WINDOW_HIT_DRAGGABLE},
        {0, 40, platform::WINDOW_HIT_RESIZE_LEFT, platform::WINDOW_HIT_RESIZE_LEFT},
        // Values SDL does not know fall back to the normal area.
        {5, 5, 42, platform::WINDOW_HIT_NORMAL},
        {5, 5, -1, platform::WINDOW_HIT_NORMAL},
    };
    for (const auto& c : cases) {
        g_seen.answer = c.answer;
        const int32_t before = g_seen.calls.load();
        EXPECT_EQ(platform::NativeWindowHitTest(window, c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
        // Exactly one more call: the answer came from the callback, which was asked once for this
        // point.
        EXPECT_EQ(g_seen.calls.load(), before + 1);
        EXPECT_EQ(g_seen.x, c.x);
        EXPECT_EQ(g_seen.y, c.y);
        EXPECT_EQ(g_seen.width, 120) << "the client size of the moment";
        EXPECT_EQ(g_seen.height, 80);
        EXPECT_TRUE(g_seen.state & platform::WINDOW_BORDERLESS) << "the window state of the moment";
    }
}

TEST_F(WindowHitTest, RemovedOrMissingIsNormal)
{
    // Anything but normal will do here: the normal area expected before the test is installed then
    // cannot have come from Recorder.
    g_seen.answer = platform::WINDOW_HIT_RESIZE_TOP;
    EXPECT_EQ(platform::NativeWindowHitTest(window, 1, 1), platform::WINDOW_HIT_NORMAL) << "no test installed";
    ASSERT_TRUE(platform::SetNativeWindowHitTest(window, Recorder));
    EXPECT_EQ(platform::NativeWindowHitTest(window, 1, 1), platform::WINDOW_HIT_RESIZE_TOP);
    // Passing null removes the test. The unchanged call count below shows that Recorder is no
    // longer asked, which the normal answer alone would not prove.
    ASSERT_TRUE(platform::SetNativeWindowHitTest(window, nullptr));
    const int32_t before = g_seen.calls.load();
    EXPECT_EQ(platform::NativeWindowHitTest(window, 1, 1), platform::WINDOW_HIT_NORMAL);
    EXPECT_EQ(g_seen.calls.load(), before) << "a removed test was still asked";
    // Without a window, installing reports failure, while asking still gives the normal area.
    EXPECT_FALSE(platform::SetNativeWindowHitTest(nullptr, Recorder));
    EXPECT_EQ(platform::NativeWindowHitTest(nullptr, 1, 1), platform::WINDOW_HIT_NORMAL);
}

} // namespace
