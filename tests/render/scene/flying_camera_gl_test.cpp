// The flying camera of a running viewer under Xvfb: each frame steps the
// current camera by the held arrow keys, a key pressed and released between
// two frames still steps once, a frame without keys moves nothing, and the
// mouse turns the camera while the left button is held. Also the attached
// object that the window's close releases once.
#include "scene_viewer_fixture.h"

#include "platform/window_events.h"
#include "render/scene/navigation.h"
#include "render/scene/rotation.h"
#include "render/scene/viewer_attachment.h"
#include "render/scene/viewer_scene.h"
#include "shell/viewer/window_messages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace viewer_test;
using namespace scene_test;

constexpr uint32_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

TEST_F(SceneFrame, FlyingCameraStepsByTheArrowKeys)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32, VIEWER_PASS_3D));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.RunOnViewer([&] { viewer.settings.flyingCamera = 1; }));

    // The default camera: eye (28, 21, 28) looking at the origin. One step is
    // A = (eye.y + 1) x 0.0001 of the view vector v = target - eye, or r A of
    // the unit side axis a = (-v.z, 0, v.x) / r.
    const double ex = 28.0, ey = 21.0, ez = 28.0;
    const double r = std::sqrt(ex * ex + ey * ey + ez * ez), A = (ey + 1.0) * 0.0001;
    const double vx = -ex, vy = -ey, vz = -ez;
    const double ax = -vz / r, az = vx / r;
    // Keys pressed and released between two frames: exactly one step each.
    struct CASE {
        const char* name;
        uint32_t earlierKey; // tapped first within the same frame; 0: none
        uint32_t key;
        double eye[3];
    } cases[] = {
        {"up: forward", 0, kKeyUp, {ex + A * vx, ey + A * vy, ez + A * vz}},
        {"down: backward", 0, kKeyDown, {ex - A * vx, ey - A * vy, ez - A * vz}},
        {"left: along -a", 0, kKeyLeft, {ex - r * A * ax, ey, ez - r * A * az}},
        {"right: along a", 0, kKeyRight, {ex + r * A * ax, ey, ez + r * A * az}},
        {"up then down in one frame: the last one, backward", kKeyUp, kKeyDown, {ex - A * vx, ey - A * vy, ez - A * vz}},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(run.RunOnViewer([&] { SceneOf(&viewer)->currentCamera.SetDefaults(); }));
        if (c.earlierKey) {
            // Handed to the key handler in one go: no paint can come between.
            ASSERT_TRUE(run.RunOnViewer([&] {
                for (uint32_t key : {c.earlierKey, c.key}) {
                    int32_t handled = 0;
                    viewer.OnKey(WM_KEYDOWN, key, 0, key, &handled);
                    viewer.OnKey(WM_KEYUP, key, 0, key, &handled);
                }
            }));
        } else {
            // Both keys dispatched while this thread holds the viewer lock:
            // the frames the viewer paints meanwhile render nothing, so no
            // frame comes between them however a loaded machine runs the
            // threads.
            struct LOCKED_VIEWER {
                GENERICVIEWER& locked;
                explicit LOCKED_VIEWER(GENERICVIEWER& v) : locked(v) { locked.LockViewer(); }
                ~LOCKED_VIEWER() { locked.UnlockViewer(); }
            } lock(viewer);
            ASSERT_TRUE(run.Inject(KeyEvent(true, c.key, 0)));
            ASSERT_TRUE(run.Inject(KeyEvent(false, c.key, 0)));
            ASSERT_TRUE(run.Sync()) << c.name;
        }
        ASSERT_TRUE(run.Sync()) << c.name;
        CAMERA after, idle;
        ASSERT_TRUE(run.RunOnViewer([&] {
            viewer.OnRender();
            after = SceneOf(&viewer)->currentCamera;
            viewer.OnRender();
            idle = SceneOf(&viewer)->currentCamera;
        }));
        EXPECT_NEAR(after.eye.x, c.eye[0], 1e-12) << c.name;
        EXPECT_NEAR(after.eye.y, c.eye[1], 1e-12) << c.name;
        EXPECT_NEAR(after.eye.z, c.eye[2], 1e-12) << c.name;
        // The target keeps its offset from the eye (no turn without the mouse).
        EXPECT_NEAR(after.target.x - after.eye.x, vx, 1e-9) << c.name;
        EXPECT_NEAR(after.target.z - after.eye.z, vz, 1e-9) << c.name;
        EXPECT_EQ(idle.eye.x, after.eye.x) << c.name << ": a frame without keys moves nothing";
        EXPECT_EQ(idle.eye.z, after.eye.z) << c.name << ": a frame without keys moves nothing";
    }

    // A held key moves the camera at every frame, toward the target.
    CAMERA held, released, idle;
    ASSERT_TRUE(run.RunOnViewer([&] { SceneOf(&viewer)->currentCamera.SetDefaults(); }));
    ASSERT_TRUE(run.Inject(KeyEvent(true, kKeyUp, 0)));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        viewer.OnRender();
        held = SceneOf(&viewer)->currentCamera;
    }));
    // Each step moves the eye A r along v (the target moves with it).
    const VEC3D start{ex, ey, ez};
    EXPECT_GT(VectorDistance(held.eye, start), 1.9 * A * r) << "at least two steps";
    EXPECT_LT(held.eye.y, ey) << "forward: down toward the target";
    ASSERT_TRUE(run.Inject(KeyEvent(false, kKeyUp, 0)));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.RunOnViewer([&] {
        viewer.OnRender();
        released = SceneOf(&viewer)->currentCamera;
        viewer.OnRender();
        idle = SceneOf(&viewer)->currentCamera;
    }));
    EXPECT_EQ(idle.eye.x, released.eye.x) << "released: no more steps";
    EXPECT_EQ(idle.eye.y, released.eye.y) << "released: no more steps";

    // Mouse look: with the left button held the move turns the camera in place.
    CAMERA before, turned;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SceneOf(&viewer)->currentCamera.SetDefaults();
        before = SceneOf(&viewer)->currentCamera;
    }));
    platform::INPUT_EVENT e;
    e.kind = platform::INPUT_MOUSE_MOVE;
    e.x = 10;
    e.y = 10;
    ASSERT_TRUE(run.Inject(e));
    e.kind = platform::INPUT_BUTTON_DOWN;
    e.button = platform::INPUT_BUTTON_LEFT;
    e.buttons = 1;
    ASSERT_TRUE(run.Inject(e));
    e.kind = platform::INPUT_MOUSE_MOVE;
    e.x = 22;
    ASSERT_TRUE(run.Inject(e));
    e.kind = platform::INPUT_BUTTON_UP;
    e.buttons = 0;
    ASSERT_TRUE(run.Inject(e));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.RunOnViewer([&] { turned = SceneOf(&viewer)->currentCamera; }));
    CAMERA expect = before;
    KeyboardCameraStep(0, 12, 0, expect.eye, expect.target, expect.yUp, expect.tangent);
    EXPECT_EQ(turned.eye.x, before.eye.x);
    EXPECT_EQ(turned.eye.z, before.eye.z);
    EXPECT_NE(turned.target.x, before.target.x) << "the move turned the camera";
    EXPECT_NEAR(turned.target.x, expect.target.x, 1e-12);
    EXPECT_NEAR(turned.target.z, expect.target.z, 1e-12);
    StopViewer(run, viewer);
}

class COUNTED_ATTACHMENT : public VIEWER_ATTACHMENT {
public:
    std::atomic<int> releases{0};
    void Release() override { releases.fetch_add(1); }
};

TEST_F(SceneFrame, CloseReleasesTheAttachedObjectOnce)
{
    // Without a window: two closes, one release.
    {
        TEST_VIEWER viewer;
        COUNTED_ATTACHMENT object;
        AttachViewerObject(&viewer, &object);
        viewer.OnClose();
        viewer.OnClose();
        EXPECT_EQ(object.releases.load(), 1);
    }
    // A running viewer closed by its window.
    TEST_VIEWER viewer;
    COUNTED_ATTACHMENT object, replaced;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 32, 32));
    ASSERT_TRUE(run.RunOnViewer([&] {
        AttachViewerObject(&viewer, &replaced);
        AttachViewerObject(&viewer, &object);
    }));
    StopViewer(run, viewer);
    EXPECT_EQ(object.releases.load(), 1);
    EXPECT_EQ(replaced.releases.load(), 0) << "a replaced object is not released";
}

} // namespace
