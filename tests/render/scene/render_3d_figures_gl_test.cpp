// The figures the 3D pass draws over the scene under Xvfb (llvmpipe): the
// corner axes and the light dummy. Each is compared with its analytic place
// on the screen: the segments' end points projected with the frame's
// matrices, a line of width 2 checked at interior points within one pixel.
#include "scene_viewer_fixture.h"

#include "render/scene/camera_matrices.h"
#include "render/scene/viewer_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

class Render3DFigures : public SceneFrame {};

struct FRAME {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // bottom row first
    MAT4D projection, view;
    int32_t zeroToOne = 0;
};

FRAME Render(GENERICVIEWER& viewer)
{
    FRAME f;
    platform::NativeWindowDrawableSize(viewer.window, &f.width, &f.height);
    f.pixels = RenderAndReadBack(viewer, f.width, f.height);
    f.projection = viewer.device.projection;
    f.view = viewer.device.view;
    f.zeroToOne = viewer.device.depthRangeZeroToOne;
    return f;
}

bool Project(const FRAME& f, const VEC3D& p, double* px, double* py)
{
    return ProjectToWindow(f.projection, f.view, f.width, f.height, p, px, py);
}

// The channels a figure's colour saturates (bit 0 red, 1 green, 2 blue):
// those above 200, the others below 60.
bool HasColour(const FRAME& f, int x, int y, int channels)
{
    if (x < 0 || y < 0 || x >= f.width || y >= f.height)
        return false;
    const uint8_t* p = &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
    for (int c = 0; c < 3; ++c)
        if ((channels >> c & 1) ? p[c] < 200 : p[c] > 60)
            return false;
    return true;
}

// Whether the colour is within one pixel of the segment's point at t.
bool SegmentPointHasColour(const FRAME& f, const double a[2], const double b[2], double t, int channels)
{
    const double x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (HasColour(f, int(std::floor(x)) + dx, int(std::floor(y)) + dy, channels))
                return true;
    return false;
}

struct SEGMENT_CHECK {
    int checked = 0;  // interior points looked at
    int coloured = 0; // of them, those showing the colour
};

// Interior points of a projected segment (its ends are shared with other
// segments of the figure), from 25 % to 75 % of its length.
SEGMENT_CHECK CheckSegment(const FRAME& f, const double a[2], const double b[2], int channels)
{
    SEGMENT_CHECK c;
    for (double t = 0.25; t <= 0.751; t += 0.125) {
        ++c.checked;
        c.coloured += SegmentPointHasColour(f, a, b, t, channels) ? 1 : 0;
    }
    return c;
}

// A scene-less viewer: the frame holds the figures alone on the clear colour.
void PlaceCamera(GENERICVIEWER& viewer, int32_t flags, int32_t orthographic)
{
    VIEWER_SCENE* scene = SceneOf(&viewer);
    scene->currentCamera.SetDefaults();
    scene->currentCamera.flags = flags;
    scene->currentCamera.orthographic = orthographic;
}

TEST_F(Render3DFigures, CornerAxesStandAtTheBottomLeftInTheirColours)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 640, 480, VIEWER_PASS_3D));
    struct {
        const char* name;
        int32_t orthographic, reversed;
    } cases[] = {
        {"perspective", 0, 0},
        {"perspective, reversed depth", 0, 1},
        {"orthographic", 1, 0},
    };
    double perspectiveEnds[3][2] = {};
    for (const auto& c : cases) {
        FRAME on, off;
        double size = 0.0;
        ASSERT_TRUE(run.RunOnViewer([&] {
            SceneOf(&viewer)->reversedDepth = c.reversed;
            PlaceCamera(viewer, CAMERA_SHOW_AXES, c.orthographic);
            on = Render(viewer);
            const CAMERA& camera = SceneOf(&viewer)->currentCamera;
            const double dx = camera.eye.x - camera.target.x, dy = camera.eye.y - camera.target.y,
                         dz = camera.eye.z - camera.target.z;
            size = c.orthographic ? std::sqrt(dx * dx + dy * dy + dz * dz) * 0.025 : camera.nearDistance * 0.02;
            PlaceCamera(viewer, 0, c.orthographic);
            off = Render(viewer);
        }));
        // The tripod's origin: window point (25, 25) at depth 0.05 of the
        // usual convention, the same distance (depth 0.95) in the reversed.
        const int32_t viewport[4] = {0, 0, on.width, on.height};
        MAT4D identity;
        identity.Identity();
        VEC3D origin;
        const double depth = c.reversed ? 0.95 : 0.05;
        ASSERT_TRUE(UnprojectPoint(identity, on.view, 25.0, 25.0, depth, on.projection, viewport, &origin.x, &origin.y,
                                   &origin.z, on.zeroToOne))
            << c.name;
        double o[2];
        ASSERT_TRUE(Project(on, origin, &o[0], &o[1])) << c.name;
        EXPECT_NEAR(o[0], 25.0, 1e-6) << c.name;
        EXPECT_NEAR(o[1], 25.0, 1e-6) << c.name;
        const VEC3D ends[3] = {{origin.x + size, origin.y, origin.z},
                               {origin.x, origin.y + size, origin.z},
                               {origin.x, origin.y, origin.z + size}};
        int axes = 0;
        for (int axis = 0; axis < 3; ++axis) {
            double e[2];
            ASSERT_TRUE(Project(on, ends[axis], &e[0], &e[1])) << c.name;
            // Both depth conventions put the tripod at the same size.
            if (!c.orthographic && c.reversed) {
                EXPECT_NEAR(e[0], perspectiveEnds[axis][0], 0.25) << c.name << ", axis " << axis;
                EXPECT_NEAR(e[1], perspectiveEnds[axis][1], 0.25) << c.name << ", axis " << axis;
            } else if (!c.orthographic) {
                perspectiveEnds[axis][0] = e[0];
                perspectiveEnds[axis][1] = e[1];
            }
            // An axis seen end-on has no interior to look at.
            if (std::hypot(e[0] - o[0], e[1] - o[1]) < 6.0)
                continue;
            ++axes;
            const int colour = 1 << axis; // x red, y green, z blue
            const SEGMENT_CHECK shown = CheckSegment(on, o, e, colour), hidden = CheckSegment(off, o, e, colour);
            EXPECT_EQ(shown.coloured, shown.checked) << c.name << ", axis " << axis;
            EXPECT_EQ(hidden.coloured, 0) << c.name << ", axis " << axis << " drawn with the flag off";
        }
        EXPECT_GE(axes, 2) << c.name << ": the view shows the tripod from too close to an axis";
    }
    StopViewer(run, viewer);
}

TEST_F(Render3DFigures, LightDummyIsACyanArrowFromTheLightToTheOrigin)
{
    TEST_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 640, 480, VIEWER_PASS_3D));
    struct {
        const char* name;
        VEC3D direction; // light 0's direction, towards the light
    } cases[] = {
        {"unit length", {0.0, 1.0, 0.0}},
        {"normalised first", {0.7, 2.0, 0.5}},
        {"from the side", {-3.0, 1.0, 2.0}},
    };
    for (const auto& c : cases) {
        FRAME on, off;
        ASSERT_TRUE(run.RunOnViewer([&] {
            PlaceCamera(viewer, 0, 0);
            // Far enough for the whole arrow of 25 units to stay in view.
            SceneOf(&viewer)->currentCamera.eye = {60.0, 45.0, 60.0};
            viewer.device.renderState.SetLightDirection(0, float(c.direction.x), float(c.direction.y),
                                                        float(c.direction.z));
            viewer.settings.lightDummy = 1;
            on = Render(viewer);
            viewer.settings.lightDummy = 0;
            off = Render(viewer);
        }));
        const double length = std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y +
                                         c.direction.z * c.direction.z);
        const VEC3D l{c.direction.x / length, c.direction.y / length, c.direction.z / length};
        // The shaft from 25 units towards the light to the origin, and the
        // head's two strokes back from the tip by 2 along the shaft and 2
        // across it (across = (0, d.z, -d.y) of the travel d = -l).
        const VEC3D start{25.0 * l.x, 25.0 * l.y, 25.0 * l.z}, tip{0.0, 0.0, 0.0};
        const VEC3D across{0.0, -l.z, l.y};
        const VEC3D barbs[2] = {{2.0 * l.x + 2.0 * across.x, 2.0 * l.y + 2.0 * across.y, 2.0 * l.z + 2.0 * across.z},
                                {2.0 * l.x - 2.0 * across.x, 2.0 * l.y - 2.0 * across.y, 2.0 * l.z - 2.0 * across.z}};
        double s[2], t[2], b[2][2];
        ASSERT_TRUE(Project(on, start, &s[0], &s[1]) && Project(on, tip, &t[0], &t[1])) << c.name;
        ASSERT_TRUE(s[0] >= 2 && s[1] >= 2 && s[0] < on.width - 2 && s[1] < on.height - 2) << c.name << ": out of view";
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(Project(on, barbs[i], &b[i][0], &b[i][1])) << c.name;
        const int cyan = 2 | 4;
        const SEGMENT_CHECK shaft = CheckSegment(on, s, t, cyan), hiddenShaft = CheckSegment(off, s, t, cyan);
        EXPECT_EQ(shaft.coloured, shaft.checked) << c.name;
        EXPECT_EQ(hiddenShaft.coloured, 0) << c.name << ": drawn with the switch off";
        for (int i = 0; i < 2; ++i) {
            if (std::hypot(b[i][0] - t[0], b[i][1] - t[1]) < 6.0)
                continue; // a stroke seen end-on
            const SEGMENT_CHECK barb = CheckSegment(on, t, b[i], cyan);
            EXPECT_EQ(barb.coloured, barb.checked) << c.name << ", head stroke " << i;
        }
    }
    StopViewer(run, viewer);
}

} // namespace
