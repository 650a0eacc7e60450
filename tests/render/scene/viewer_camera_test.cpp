// The viewer's cameras on the device and its size: which record a view index
// names, ApplyCamera by index, the per-view previous view matrices, the
// resize (a zero size changes nothing; viewports follow; the resize message
// reaches the viewer's own queue) and the viewer size at initialisation.
#include "scene_viewer_fixture.h"

#include "render/scene/camera_matrices.h"
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

using namespace viewer_test;
using namespace scene_test;

// A viewer with the scene hooks installed, never started (no window, no GL).
class ViewerCamera : public ::testing::Test {
protected:
    // The hooks must be in place before a test constructs its viewer, because the scene record is
    // made along with it. Each viewer is local to its test body, so it is gone before TearDown
    // removes the hooks, and later tests start without them.
    void SetUp() override { InstallSceneHooks(); }
    void TearDown() override { SetRenderHooks(nullptr); }
};

// Compares bits without tolerance, so even 0.0 and -0.0 count as different. That suits these
// tests, where both matrices come from the same calculation or from a copy.
bool SameMatrix(const MAT4D& a, const MAT4D& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

TEST_F(ViewerCamera, ViewIndexNamesItsRecord)
{
    TEST_VIEWER viewer;
    VIEWER_SCENE* scene = SceneOf(&viewer);
    ASSERT_NE(scene, nullptr);
    // An index below -1 is first replaced by the current viewport, and the outcome must still be
    // below the viewport count; otherwise the main record, -1, is used. With current 5 and count
    // 2, index -2 becomes 5 and then -1.
    struct {
        const char* name;
        int32_t current, count, index, expect;
    } cases[] = {
        {"-1 is the main record", 1, 3, -1, -1},
        {"an index in use", -1, 3, 2, 2},
        {"below -1: the current viewport", 1, 3, -2, 1},
        {"below -1 with the main view current", -1, 3, -5, -1},
        {"an index beyond the viewports in use: main", -1, 3, 3, -1},
        {"an index beyond the capacity: main", -1, 8, 8, -1},
        {"the current viewport beyond those in use: main", 5, 2, -2, -1},
        {"no viewports", 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        viewer.currentViewport = c.current;
        scene->viewportCount = c.count;
        EXPECT_EQ(ResolveViewIndex(&viewer, scene, c.index), c.expect) << c.name;
    }
}

TEST_F(ViewerCamera, ApplyCameraByIndexAndPreviousViews)
{
    TEST_VIEWER viewer;
    VIEWER_SCENE* scene = SceneOf(&viewer);
    ASSERT_NE(scene, nullptr);
    const int32_t rect[4] = {0, 0, 200, 100};
    std::memcpy(viewer.device.viewport, rect, sizeof(rect));
    scene->viewportCount = 2;
    // Gives viewport 1 a view of its own; with equal cameras, picking the wrong record would go
    // unnoticed.
    scene->viewports[1].eye = {5.0, 40.0, -3.0};

    // ApplyCamera by index against the record applied by hand.
    struct {
        const char* name;
        int32_t current, index, record;
    } cases[] = {
        {"main", 1, -1, -1},
        {"viewport 1 by index", -1, 1, 1},
        {"viewport 1 as the current viewport", 1, -2, 1},
        {"viewport 0", -1, 0, 0},
    };
    for (const auto& c : cases) {
        viewer.currentViewport = c.current;
        CAMERA_FRUSTUM copy(ViewRecord(scene, c.record));
        CAMERA_APPLY_RESULT expect;
        // The hand-made result uses the same 200 x 100 size that was put in the device viewport,
        // since the projection depends on it.
        ApplyCameraRecord(copy, rect[2], rect[3], 1, 1, 1, 1, expect);
        SceneApplyCamera(&viewer, c.index, 1, 1, 1, 1);
        EXPECT_TRUE(SameMatrix(viewer.device.view, expect.view)) << c.name;
        EXPECT_TRUE(SameMatrix(viewer.device.projection, expect.projection)) << c.name;
        EXPECT_EQ(viewer.device.clipNear, expect.nearPlane) << c.name;
        EXPECT_EQ(viewer.device.clipFar, expect.farPlane) << c.name;
    }

    // Each view keeps its own previous view matrix from one 3D pass to the next.
    MAT4D identity;
    // A view that has not been drawn yet has no earlier matrix, and identity is expected in its
    // place.
    identity.Identity();
    viewer.currentViewport = -1;
    ApplyCurrentViewCamera(&viewer, scene);
    EXPECT_TRUE(SameMatrix(viewer.device.previousView, identity)) << "first pass of the main view";
    const MAT4D mainFirst = viewer.device.view;
    EXPECT_TRUE(SameMatrix(scene->previousViews[0], mainFirst));

    // The main view has already had a pass here, so a single slot shared by all views would give
    // its matrix instead of identity.
    viewer.currentViewport = 1;
    ApplyCurrentViewCamera(&viewer, scene);
    EXPECT_TRUE(SameMatrix(viewer.device.previousView, identity)) << "first pass of viewport 1";
    const MAT4D viewportFirst = viewer.device.view;
    EXPECT_FALSE(SameMatrix(viewportFirst, mainFirst));

    // Moving the camera makes the new view matrix differ from the stored one, so the checks can
    // tell the previous matrix from the current one. The last main pass was followed by one of
    // viewport 1, which must not have overwritten the main slot.
    scene->mainCamera.eye = {1.0, 30.0, 20.0};
    viewer.currentViewport = -1;
    ApplyCurrentViewCamera(&viewer, scene);
    EXPECT_TRUE(SameMatrix(viewer.device.previousView, mainFirst)) << "the main view's own previous matrix";
    EXPECT_FALSE(SameMatrix(viewer.device.view, mainFirst)) << "the moved main camera";
    viewer.currentViewport = 1;
    ApplyCurrentViewCamera(&viewer, scene);
    EXPECT_TRUE(SameMatrix(viewer.device.previousView, viewportFirst)) << "viewport 1's own previous matrix";

    // With the camera override the device's matrices stay as placed.
    scene->cameraOverride = 1;
    MAT4D placed;
    placed.Translation(1.0, 2.0, 3.0);
    viewer.device.view = placed;
    viewer.currentViewport = -1;
    ApplyCurrentViewCamera(&viewer, scene);
    EXPECT_TRUE(SameMatrix(viewer.device.view, placed));
    // The override skips the camera but not the bookkeeping: the placed matrix is still stored as
    // the main view's previous one.
    EXPECT_TRUE(SameMatrix(scene->previousViews[0], placed));
}

TEST_F(ViewerCamera, ResizeKeepsTheViewerSize)
{
    TEST_VIEWER viewer;
    VIEWER_SCENE* scene = SceneOf(&viewer);
    ASSERT_NE(scene, nullptr);
    scene->viewportCount = 2;
    // Left, bottom, width and height as fractions of the viewer. The odd width 301 makes the half
    // 150.5, which shows that the result is cut to 150 and not rounded up.
    const float halves[4] = {0.5f, 0.0f, 0.5f, 0.5f};
    std::memcpy(scene->viewports[0].normalisedRect, halves, sizeof(halves));
    // A recognisable value that no calculation from 301 x 200 would give, so any write to this
    // rectangle shows.
    const int32_t kept[4] = {7, 7, 7, 7};
    std::memcpy(scene->viewports[1].rect, kept, sizeof(kept)); // zero normalised area

    viewer.ResizeViewport(301, 200);
    const int32_t expectRect[4] = {0, 0, 301, 200};
    EXPECT_EQ(0, std::memcmp(scene->mainCamera.rect, expectRect, sizeof(expectRect)));
    EXPECT_EQ(0, std::memcmp(viewer.device.viewport, expectRect, sizeof(expectRect)));
    EXPECT_EQ(scene->viewerWidth, 301);
    EXPECT_EQ(scene->viewerHeight, 200);
    EXPECT_FLOAT_EQ(scene->aspect, 301.0f / 200.0f);
    const int32_t expectViewport0[4] = {150, 0, 150, 100}; // truncated halves
    EXPECT_EQ(0, std::memcmp(scene->viewports[0].rect, expectViewport0, sizeof(expectViewport0)));
    EXPECT_EQ(0, std::memcmp(scene->viewports[1].rect, kept, sizeof(kept))) << "zero area keeps its rectangle";

    // A zero size (a minimised window) changes nothing.
    struct {
        const char* name;
        int32_t w, h;
    } zero[] = {{"zero width", 0, 120}, {"zero height", 120, 0}, {"both zero", 0, 0}};
    // Every row is checked against the 301 x 200 state from above, so a partial update, such as
    // storing only the non-zero side, fails as well.
    for (const auto& c : zero) {
        viewer.ResizeViewport(c.w, c.h);
        EXPECT_EQ(0, std::memcmp(viewer.device.viewport, expectRect, sizeof(expectRect))) << c.name;
        EXPECT_EQ(scene->viewerWidth, 301) << c.name;
        EXPECT_EQ(scene->viewerHeight, 200) << c.name;
        EXPECT_FLOAT_EQ(scene->aspect, 301.0f / 200.0f) << c.name;
    }

    // The size from the device viewport; a zero height keeps the aspect.
    const int32_t device[4] = {0, 0, 64, 32};
    // Written straight into the device, without ResizeViewport, so the size can only come from the
    // viewport: 64 / 32 gives the aspect 2.
    std::memcpy(viewer.device.viewport, device, sizeof(device));
    SceneUpdateViewerSize(&viewer);
    EXPECT_EQ(scene->viewerWidth, 64);
    EXPECT_EQ(scene->viewerHeight, 32);
    EXPECT_FLOAT_EQ(scene->aspect, 2.0f);
    viewer.device.viewport[3] = 0;
    SceneUpdateViewerSize(&viewer);
    EXPECT_FLOAT_EQ(scene->aspect, 2.0f);
}

// Records the resize message of its own queue.
class RESIZE_VIEWER : public TEST_VIEWER {
public:
    // Atomic because the viewer's thread writes them while the test's thread polls them.
    std::atomic<int32_t> resizedWidth{0}, resizedHeight{0};
    void OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override
    {
        // Width travels in wparam and height in lparam. Other messages are left alone, with
        // handled as the caller set it.
        if (message == WM_VIEWER_RESIZED) {
            resizedWidth.store(static_cast<int32_t>(wparam));
            resizedHeight.store(static_cast<int32_t>(lparam));
            *handled = 1;
        }
    }
};

// Uses the fixture with a running viewer, because the message has to pass through a real queue.
TEST_F(SceneFrame, ResizeMessageAndInitialSize)
{
    RESIZE_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 48, 40));
    // The two starting values differ, so the equality check below can't pass unless both were
    // really read.
    int32_t initialWidth = -1, viewportWidth = -2;
    ASSERT_TRUE(run.RunOnViewer([&] {
        initialWidth = SceneOf(&viewer)->viewerWidth;
        viewportWidth = viewer.device.viewport[2];
    }));
    EXPECT_GT(initialWidth, 0) << "the viewer size is set at initialisation";
    EXPECT_EQ(initialWidth, viewportWidth);
    ASSERT_TRUE(run.RunOnViewer([&] { viewer.ResizeViewport(90, 70); }));
    // The message is handled some time after ResizeViewport returns, so the test waits for it.
    // Width and height are stored one after the other; asking for both in one condition avoids
    // accepting a half-updated pair.
    EXPECT_TRUE(WaitFor([&] { return viewer.resizedWidth.load() == 90 && viewer.resizedHeight.load() == 70; }));
    StopViewer(run, viewer);
}

} // namespace
