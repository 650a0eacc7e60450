// Camera navigation through a running viewer's mouse handlers, under Xvfb:
// injected press, move and release (all dispatched within one frame, so a
// gesture shorter than a frame must still count) move the scene's current
// camera as the navigation functions do, with the navigation cursor shown;
// without Alt nothing moves; the wheel dollies unless Ctrl or Shift is held,
// and a wheel over the visible attached child goes to the child's queue.
#include "scene_viewer_fixture.h"

#include "platform/key_map.h"
#include "platform/window_input.h"
#include "render/scene/rotation.h"
#include "render/scene/viewer_navigation.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer_test;
using namespace scene_test;

// Fills the fields that button and move events share. The buttons argument is the mask of buttons
// held after the event, while button names the one that changed, so a move during a drag passes
// the mask and 0. A wheel event needs its wheelDelta set by the caller afterwards.
platform::INPUT_EVENT MouseEvent(platform::INPUT_EVENT_KIND kind, int32_t x, int32_t y, uint32_t buttons,
                                 int32_t button)
{
    platform::INPUT_EVENT e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.button = button;
    return e;
}

// Presses (or releases) the modifier key of one KEYMOD_* bit; mouse messages
// see the modifier state of the last key message.
bool InjectModifier(VIEWER_RUN& run, uint32_t modifier, bool down)
{
    // The Windows virtual-key codes of Alt (0x12), Ctrl (0x11) and Shift (0x10). Whatever is
    // neither Alt nor Ctrl falls through to Shift, so the argument must be a single modifier bit,
    // not a combination.
    const uint32_t vk = modifier == platform::KEYMOD_ALT ? 0x12 : modifier == platform::KEYMOD_CTRL ? 0x11 : 0x10;
    // Without a modifier nothing is injected and the call succeeds, which lets table rows with
    // modifiers 0 use the same code. A release carries state 0, so mouse events injected after it
    // see no modifier.
    return !modifier || run.Inject(KeyEvent(down, vk, down ? modifier : 0));
}

// Takes a snapshot by value, so a later gesture can't change it. The lambda writes a local through
// a reference, which relies on RunOnViewer having run it to the end before returning. If the run
// fails, the test is marked failed and a default CAMERA comes back.
CAMERA CurrentCamera(VIEWER_RUN& run, GENERICVIEWER& viewer)
{
    CAMERA camera;
    EXPECT_TRUE(run.RunOnViewer([&] { camera = SceneOf(&viewer)->currentCamera; }));
    return camera;
}

// Starts a 64 x 48 viewer with the keyboard focus; its viewport width (0 on
// failure) scales the navigation gestures.
int32_t StartFocusedViewer(VIEWER_RUN& run, TEST_VIEWER& viewer)
{
    // Stays 0 when the start, the focus or the read does not succeed, so callers check it with
    // ASSERT_GT before using it as a scale.
    int32_t viewportWidth = 0;
    if (StartViewer(run, viewer, 64, 48) && run.Focus())
        run.RunOnViewer([&] { viewportWidth = viewer.device.viewport[2]; });
    // Element 2 is the width, as a GL viewport is ordered x, y, width, height.
    return viewportWidth;
}

// Compares exactly, without a tolerance. That works because the expected camera comes from the
// same navigation function, fed with the same start camera and the same deltas, so even rounding
// must agree. yUp and tangent are not compared here.
bool SameEyeAndTarget(const CAMERA& a, const CAMERA& b)
{
    return a.eye.x == b.eye.x && a.eye.y == b.eye.y && a.eye.z == b.eye.z && a.target.x == b.target.x &&
           a.target.y == b.target.y && a.target.z == b.target.z;
}

TEST_F(SceneFrame, MouseDragsMoveTheCurrentCamera)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    const int32_t viewportWidth = StartFocusedViewer(run, viewer);
    ASSERT_GT(viewportWidth, 0);

    struct CASE {
        const char* name;
        int32_t button;        // platform::INPUT_BUTTON
        // One bit at most, since InjectModifier presses a single key.
        uint32_t modifiers;    // KEYMOD_*
        int32_t dx, dy;
        int32_t flags;         // the NAV_* flags the viewer must pass on
        int32_t cursor;        // platform cursor after the drag; -1: no navigation cursor
        // Whether eye or target must differ after the gesture; checked apart from the comparison
        // with the navigation function.
        bool moves;
    } cases[] = {
        {"Alt + left orbits", platform::INPUT_BUTTON_LEFT, platform::KEYMOD_ALT, 20, -7, NAV_LEFT | NAV_ALT,
         platform::CURSOR_CROSSHAIR, true},
        {"Alt + right dollies", platform::INPUT_BUTTON_RIGHT, platform::KEYMOD_ALT, 5, 9, NAV_RIGHT | NAV_ALT,
         platform::CURSOR_RESIZE_NS, true},
        {"Alt + middle pans", platform::INPUT_BUTTON_MIDDLE, platform::KEYMOD_ALT, -6, 4, NAV_MIDDLE | NAV_ALT,
         platform::CURSOR_MOVE, true},
        {"left without Alt moves nothing", platform::INPUT_BUTTON_LEFT, 0, 20, -7, NAV_LEFT, -1, false},
        {"right without Alt moves nothing", platform::INPUT_BUTTON_RIGHT, 0, 5, 9, NAV_RIGHT, -1, false},
        {"Ctrl + middle moves nothing", platform::INPUT_BUTTON_MIDDLE, platform::KEYMOD_CTRL, -6, 4, NAV_MIDDLE, -1,
         false},
    };
    // Every drag from here ends inside the 64 x 48 window: the longest goes from (30, 20) to (50,
    // 13), the one to the left ends at (24, 24).
    const int32_t x0 = 30, y0 = 20;
    for (const CASE& c : cases) {
        // Resets what the previous case left behind. Otherwise an old navigation cursor could
        // satisfy this case, or make a case that expects the plain arrow fail.
        platform::SetSystemCursor(platform::CURSOR_ARROW);
        // The pointer arrives, then press, drag and release in one batch.
        ASSERT_TRUE(run.Inject(MouseEvent(platform::INPUT_MOUSE_MOVE, x0, y0, 0, 0)));
        // The modifier goes down before the button, because the mouse events take their modifier
        // state from the last key message.
        ASSERT_TRUE(InjectModifier(run, c.modifiers, true));
        // Waits for the arrival move and the modifier key to be handled, so the snapshot that
        // follows is the camera at the start of the drag itself.
        ASSERT_TRUE(run.Sync()) << c.name;
        const CAMERA before = CurrentCamera(run, viewer);
        const uint32_t held = 1u << c.button;
        ASSERT_TRUE(run.Inject(MouseEvent(platform::INPUT_BUTTON_DOWN, x0, y0, held, c.button)));
        // The whole displacement comes in one move. The release below repeats the same position
        // and so adds no further distance.
        ASSERT_TRUE(run.Inject(MouseEvent(platform::INPUT_MOUSE_MOVE, x0 + c.dx, y0 + c.dy, held, 0)));
        ASSERT_TRUE(run.Inject(MouseEvent(platform::INPUT_BUTTON_UP, x0 + c.dx, y0 + c.dy, 0, c.button)));
        // Released only after the button, so that press, move and release all see the modifier.
        ASSERT_TRUE(InjectModifier(run, c.modifiers, false));
        ASSERT_TRUE(run.Sync()) << c.name;
        const CAMERA after = CurrentCamera(run, viewer);

        // What the navigation function makes of the same gesture.
        CAMERA expect = before;
        // A fresh state for each case, as every gesture begins with its own press and must not
        // depend on an earlier drag.
        NAVIGATION_STATE state;
        CameraMouseMessage(state, c.button == platform::INPUT_BUTTON_LEFT    ? WM_LBUTTONDOWN
                                  : c.button == platform::INPUT_BUTTON_RIGHT ? WM_RBUTTONDOWN
                                                                             : WM_MBUTTONDOWN);
        // Works in place on the copy of the start camera. Note the argument order: the flags stand
        // between dx and dy. The last argument is 0 for a real drag; the arrow chords below pass
        // 1.
        CameraMouseControl(state, viewportWidth, c.dx, c.flags, c.dy, expect.eye, expect.target, expect.yUp,
                           expect.tangent, 0);
        // Needed beside the next check: if both the viewer and the navigation function did
        // nothing, the two cameras would still agree.
        EXPECT_EQ(!SameEyeAndTarget(before, after), c.moves) << c.name;
        EXPECT_TRUE(SameEyeAndTarget(after, expect)) << c.name;
        EXPECT_EQ(after.yUp, expect.yUp) << c.name;
        if (c.cursor >= 0)
            EXPECT_EQ(platform::CurrentSystemCursor(), c.cursor) << c.name;
        else
            EXPECT_EQ(platform::CurrentSystemCursor(), platform::CURSOR_ARROW) << c.name;
    }
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, WheelDolliesOrGoesToTheAttachedChild)
{
    TEST_VIEWER viewer, child;
    VIEWER_RUN run, childRun;
    ASSERT_TRUE(StartViewer(run, viewer, 64, 48));
    ASSERT_TRUE(StartViewer(childRun, child, 16, 16));
    ASSERT_TRUE(run.Focus());
    // Left, top, right, bottom, with the far edges included: (30, 20) hits the child and (31, 15)
    // misses it. Read as width and height, the rectangle would reach x = 40 and contain 31.
    const int32_t childRect[4] = {10, 10, 30, 20};

    struct CASE {
        const char* name;
        int32_t x, y;
        int32_t delta;
        uint32_t modifiers;
        // Three states: -1 attaches no child, 0 attaches it hidden, 1 attaches it visible.
        int32_t childVisible;   // -1: no child attached
        // Relative to the distance just before the wheel, because the camera is not reset between
        // cases. A notch in and a notch back do not cancel out: 0.88 * 1.12 = 0.9856.
        double distanceRatio;   // eye-target distance after / before
        int32_t childWheels;    // wheels the child receives
    } cases[] = {
        {"one notch moves 12 % toward the target", 40, 40, 120, 0, -1, 0.88, 0},
        {"a notch back moves 12 % away", 40, 40, -120, 0, -1, 1.12, 0},
        {"Ctrl keeps the camera", 40, 40, 120, platform::KEYMOD_CTRL, -1, 1.0, 0},
        {"Shift keeps the camera", 40, 40, 120, platform::KEYMOD_SHIFT, -1, 1.0, 0},
        {"over the visible child: to the child", 20, 15, 120, 0, 1, 1.0, 1},
        {"on the child's corner: to the child", 30, 20, 120, 0, 1, 1.0, 1},
        {"beside the visible child: dolly", 31, 15, 120, 0, 1, 0.88, 0},
        {"over the hidden child: dolly", 20, 15, 120, 0, 0, 0.88, 0},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(run.RunOnViewer([&] {
            AttachChildViewer(&viewer, c.childVisible < 0 ? nullptr : &child, childRect);
            SetChildViewerVisible(&viewer, c.childVisible > 0);
        }));
        const CAMERA before = CurrentCamera(run, viewer);
        // The counter runs on over all cases, so only the difference from this value counts.
        const int childWheelsBefore = child.wheelCalls.load();
        platform::INPUT_EVENT e = MouseEvent(platform::INPUT_WHEEL, c.x, c.y, 0, 0);
        e.wheelDelta = c.delta;
        ASSERT_TRUE(InjectModifier(run, c.modifiers, true));
        ASSERT_TRUE(run.Inject(e));
        ASSERT_TRUE(InjectModifier(run, c.modifiers, false));
        ASSERT_TRUE(run.Sync()) << c.name;
        const CAMERA after = CurrentCamera(run, viewer);
        // A ratio of 1.0 states that the camera kept its distance, as with Ctrl, Shift or a wheel
        // that went to the child.
        EXPECT_NEAR(VectorDistance(after.eye, after.target), VectorDistance(before.eye, before.target) * c.distanceRatio,
                    1e-9)
            << c.name;
        // A tolerance of 0.0 demands an equal value: the dolly changes the distance by moving the
        // eye, not the target.
        EXPECT_NEAR(after.target.x, before.target.x, 0.0) << c.name;
        // The child handles its queue in its own run, which syncing the parent does not wait for,
        // so an expected wheel is polled for. In the opposite case the child's queue is synced
        // first, so that a wheel passed on by mistake would have been counted by the time of the
        // check.
        if (c.childWheels)
            EXPECT_TRUE(WaitFor([&] { return child.wheelCalls.load() == childWheelsBefore + c.childWheels; }))
                << c.name;
        else
            EXPECT_TRUE(childRun.Sync() && child.wheelCalls.load() == childWheelsBefore) << c.name;
    }
    // Detaches the child before it is stopped, so the parent no longer refers to it while it shuts
    // down.
    ASSERT_TRUE(run.RunOnViewer([&] { AttachChildViewer(&viewer, nullptr, childRect); }));
    StopViewer(childRun, child);
    StopViewer(run, viewer);
}

TEST_F(SceneFrame, ArrowChordsPanAndOrbitTheCamera)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    const int32_t viewportWidth = StartFocusedViewer(run, viewer);
    ASSERT_GT(viewportWidth, 0);
    const uint32_t ctrl = platform::KEYMOD_CTRL, shift = platform::KEYMOD_SHIFT, alt = platform::KEYMOD_ALT;
    struct CASE {
        const char* name;
        // Virtual-key codes of the arrows: 0x25 left, 0x26 up, 0x27 right, 0x28 down.
        uint32_t key, modifiers;
        // A chord steps 2 units, or 6 with Shift. Ctrl stands for a pan and Alt for an orbit.
        int32_t dx, dy, flags; // the forced gesture it must make; flags 0: none
    } cases[] = {
        {"Ctrl+Left pans 2 left", 0x25, ctrl, -2, 0, NAV_ALT | NAV_MIDDLE},
        {"Ctrl+Up pans 2 up", 0x26, ctrl, 0, -2, NAV_ALT | NAV_MIDDLE},
        {"Ctrl+Shift+Right pans 6 right", 0x27, ctrl | shift, 6, 0, NAV_ALT | NAV_MIDDLE},
        {"Ctrl+Shift+Down pans 6 down", 0x28, ctrl | shift, 0, 6, NAV_ALT | NAV_MIDDLE},
        {"Alt+Right orbits 2", 0x27, alt, 2, 0, NAV_ALT | NAV_LEFT},
        {"Alt+Down orbits 2 down", 0x28, alt, 0, 2, NAV_ALT | NAV_LEFT},
        {"Alt+Shift+Left orbits 6", 0x25, alt | shift, -6, 0, NAV_ALT | NAV_LEFT},
        {"Shift+Left is no camera chord", 0x25, shift, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        platform::SetSystemCursor(platform::CURSOR_ARROW);
        const CAMERA before = CurrentCamera(run, viewer);
        // The modifiers travel within the arrow's own key event, so no separate modifier key is
        // pressed. This also allows two bits at once, such as Ctrl and Shift.
        ASSERT_TRUE(run.Inject(KeyEvent(true, c.key, c.modifiers)));
        ASSERT_TRUE(run.Inject(KeyEvent(false, c.key, c.modifiers)));
        ASSERT_TRUE(run.Sync()) << c.name;
        const CAMERA after = CurrentCamera(run, viewer);
        CAMERA expect = before;
        // With flags 0 the expected camera stays equal to the start, so the comparison below then
        // checks that nothing moved.
        if (c.flags) {
            NAVIGATION_STATE state;
            CameraMouseControl(state, viewportWidth, c.dx, c.flags, c.dy, expect.eye, expect.target, expect.yUp,
                               expect.tangent, 1);
            EXPECT_FALSE(SameEyeAndTarget(before, after)) << c.name;
        }
        EXPECT_TRUE(SameEyeAndTarget(after, expect)) << c.name;
        EXPECT_EQ(platform::CurrentSystemCursor(), platform::CURSOR_ARROW) << c.name << ": the pointer stays";
    }
    StopViewer(run, viewer);
}

TEST(ViewerNavigation, FlagsOfTheMouseKeysWord)
{
    // The low bits follow the Windows mouse-key word: 0x1 left, 0x2 right, 0x4 Shift, 0x8 Ctrl,
    // 0x10 middle. Alt is the top bit, so 0x80000011 is Alt + middle + left.
    struct {
        const char* name;
        uint32_t keys;
        int32_t flags;
    } cases[] = {
        {"nothing held", 0x0, 0},
        {"left", 0x1, NAV_LEFT},
        {"right", 0x2, NAV_RIGHT},
        {"middle", 0x10, NAV_MIDDLE},
        {"Shift and Ctrl are not navigation flags", 0x0C, 0},
        {"Alt with left and middle", 0x80000011u, NAV_LEFT | NAV_MIDDLE | NAV_ALT},
        {"Alt alone", 0x80000000u, NAV_ALT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigationFlagsOfKeys(c.keys), c.flags) << c.name;
}

} // namespace
