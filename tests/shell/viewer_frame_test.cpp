// Live viewer windows answer the frameless hit test through the window
// layer: edge bands and corners resize an unframed window, a framed one gets
// the default handling everywhere, and the viewer thread runs below normal
// priority.
#include "platform/thread_priority.h"
#include "shell/viewer/window_frame.h"
#include "viewer_test_helpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace viewer_test;

// Checks which parts of a viewer window act as resize edges, and the priority its thread runs at.
// The first test asks live windows through the platform layer; the next two call the underlying
// functions directly, one turning a point, size and window state into an area, the other
// translating hit codes into areas, and need no window. The last reads the nice value from inside
// a running viewer thread.
TEST(ViewerFrame, HitTestOfLiveWindows)
{
    REQUIRE_VIDEO();
    // Points in a 200 x 100 window, whose last column is 199 and last row 99. The point (8, 8) is
    // already inside, so the resize band is at most 8 pixels deep.
    struct POINT_CASE {
        int32_t x, y;
        platform::WINDOW_HIT_AREA unframed;
    } points[] = {
        {0, 0, platform::WINDOW_HIT_RESIZE_TOP_LEFT},     {100, 0, platform::WINDOW_HIT_RESIZE_TOP},
        {199, 0, platform::WINDOW_HIT_RESIZE_TOP_RIGHT},  {0, 50, platform::WINDOW_HIT_RESIZE_LEFT},
        {100, 50, platform::WINDOW_HIT_NORMAL},           {199, 50, platform::WINDOW_HIT_RESIZE_RIGHT},
        {0, 99, platform::WINDOW_HIT_RESIZE_BOTTOM_LEFT}, {100, 99, platform::WINDOW_HIT_RESIZE_BOTTOM},
        {199, 99, platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT}, {8, 8, platform::WINDOW_HIT_NORMAL},
    };
    // Only the framed flag decides: clearing it gives resize edges with or without the frameless
    // flag, and a framed window has none even when the frameless flag is set.
    struct { const char* name; uint32_t setFlags, clearFlags; bool edges; } windows[] = {
        {"frameless", VIEWER_WINDOW_FRAMELESS, VIEWER_WINDOW_FRAMED, true},
        {"unframed", 0, VIEWER_WINDOW_FRAMED, true},
        {"framed", 0, 0, false},
        {"framed with the frameless flag", VIEWER_WINDOW_FRAMELESS, 0, false},
    };
    for (const auto& w : windows) {
        TEST_VIEWER viewer;
        viewer.placeWidth = 200;
        viewer.placeHeight = 100;
        // Flags must be in place before Start creates the window. Clearing comes after setting, so
        // a flag named in both would end up cleared.
        viewer.windowFlags = (viewer.windowFlags | w.setFlags) & ~w.clearFlags;
        VIEWER_RUN run;
        ASSERT_TRUE(run.Start(&viewer)) << w.name;
        for (const auto& p : points)
            EXPECT_EQ(platform::NativeWindowHitTest(viewer.window, p.x, p.y),
                      w.edges ? p.unframed : platform::WINDOW_HIT_NORMAL)
                << w.name << " at (" << p.x << ", " << p.y << ")";
        EXPECT_EQ(viewer.Close(0, 1), WAIT_OBJECT_0) << w.name;
        EXPECT_TRUE(run.Join()) << w.name;
    }
}

// Resize areas need the borderless state without either full-screen state; an unrelated bit such
// as input focus changes nothing. In the 100 x 100 window used here, (99, 99) is the bottom right
// pixel.
TEST(ViewerFrame, FullScreenAndFramedStatesGiveDefault)
{
    // The window layer's state decides, as the frame and full screen change.
    struct { uint32_t state; int32_t x, y; platform::WINDOW_HIT_AREA expected; } cases[] = {
        {platform::WINDOW_BORDERLESS, 0, 0, platform::WINDOW_HIT_RESIZE_TOP_LEFT},
        {platform::WINDOW_BORDERLESS, 50, 50, platform::WINDOW_HIT_NORMAL},
        {0, 0, 0, platform::WINDOW_HIT_NORMAL},
        {platform::WINDOW_BORDERLESS | platform::WINDOW_FULLSCREEN, 0, 0, platform::WINDOW_HIT_NORMAL},
        {platform::WINDOW_BORDERLESS | platform::WINDOW_FULLSCREEN_DESKTOP, 99, 99, platform::WINDOW_HIT_NORMAL},
        {uint32_t(platform::WINDOW_BORDERLESS) | uint32_t(platform::WINDOW_HAS_INPUT_FOCUS), 99, 99,
         platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramelessWindowHitTest(c.x, c.y, 100, 100, c.state), c.expected)
            << "state " << c.state << " at (" << c.x << ", " << c.y << ")";
}

// The default and client codes both become the normal area, while the eight edge and corner codes
// each keep their own.
TEST(ViewerFrame, HitCodesAsWindowLayerAreas)
{
    struct { WINDOW_HIT hit; platform::WINDOW_HIT_AREA area; } cases[] = {
        {HIT_DEFAULT, platform::WINDOW_HIT_NORMAL},
        {HIT_CLIENT, platform::WINDOW_HIT_NORMAL},
        {HIT_LEFT, platform::WINDOW_HIT_RESIZE_LEFT},
        {HIT_RIGHT, platform::WINDOW_HIT_RESIZE_RIGHT},
        {HIT_TOP, platform::WINDOW_HIT_RESIZE_TOP},
        {HIT_TOP_LEFT, platform::WINDOW_HIT_RESIZE_TOP_LEFT},
        {HIT_TOP_RIGHT, platform::WINDOW_HIT_RESIZE_TOP_RIGHT},
        {HIT_BOTTOM, platform::WINDOW_HIT_RESIZE_BOTTOM},
        {HIT_BOTTOM_LEFT, platform::WINDOW_HIT_RESIZE_BOTTOM_LEFT},
        {HIT_BOTTOM_RIGHT, platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowHitArea(c.hit), c.area) << "hit " << c.hit;
}

TEST(ViewerFrame, ViewerThreadRunsBelowNormal)
{
    REQUIRE_VIDEO();
    TEST_VIEWER viewer;
    viewer.placeWidth = 64;
    viewer.placeHeight = 64;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&viewer));
    // Linux nice values run from -20 to 19, so -100 cannot pass for a real reading if the call
    // below never stores one.
    int32_t nice = -100, expected = 0;
    // On Linux the nice value belongs to a thread, so it has to be read on the viewer's own.
    ASSERT_TRUE(run.RunOnViewer([&] { nice = platform::CurrentThreadNice(); }));
    // The expected value is worked out from the nice value of the test process, not from a fixed
    // number, so the test also holds when started with a raised nice value.
    ASSERT_TRUE(platform::ThreadPriorityNice(platform::THREAD_PRIORITY_BELOW_NORMAL,
                                             getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())), &expected));
    EXPECT_EQ(nice, expected) << "ViewerMain initialises below normal priority";
    EXPECT_EQ(viewer.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_TRUE(run.Join());
}

} // namespace
