// The 3D pass with the shadow map under Xvfb (llvmpipe): a ground quad, one
// box and a light from above at an angle. The ground inside the box's
// analytic shadow (its footprint along the light, projected to pixels) is
// darker than the ground outside it; the cast pass, the depth overlay, the
// debug overlays of the locked shadow camera, the depth-map save and the
// viewport's pre-camera hook are checked on the same scene.
#include "scene_viewer_fixture.h"
#include "shadow_test_scene.h"

#include "core/exe_path.h"
#include "render/scene/caster_footprint.h"
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"
#include "shell/gl/gx_immediate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;
using namespace scene_test;

// Gives these tests a suite name of their own on top of the shared SceneFrame fixture and adds no
// state.
class ShadowPass : public SceneFrame {};

using namespace shadow_scene;

// Draws the test scene and records what the 3D pass asks for. Nothing here resets the records
// between frames, so a test that wants the calls of one frame clears the lists just before it.
class SHADOW_VIEWER : public TEST_VIEWER {
public:
    std::vector<int32_t> kinds;       // render kinds of Draw3DLighted, in order
    std::vector<int32_t> kindsInMap;  // those drawn into the shadow map
    // Counts the calls that returned a matrix; refused ones are left out.
    int32_t matricesMade = 0;

    // Zero leaves the caster list without the box, which is how a test makes the focus computation
    // fail.
    int32_t addCasters = 1;
    void AddShadowCasters() override
    {
        if (addCasters)
            *shadowCasters.Push() = BoxRecord();
    }
    int32_t ComputeShadowMatrix() override
    {
        // The base class does the work and its result is passed on unchanged, so counting doesn't
        // alter the pass.
        const int32_t made = GENERICVIEWER::ComputeShadowMatrix();
        matricesMade += made != 0;
        return made;
    }
    void Draw3DLighted(int32_t kind) override
    {
        kinds.push_back(kind);
        GLint bound = 0;
        // The pass doesn't tell the callback where it draws, so the target is read back from GL.
        device.gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        // Framebuffer 0 is the window's own. Without the second test, a shadow map that has no
        // framebuffer yet would match it, and ordinary draws would be counted as draws into the
        // map.
        if (bound == device.shadowMap.framebuffer && device.shadowMap.framebuffer != 0)
            kindsInMap.push_back(kind);
        // Kinds 3 and 4 draw the same scene, so the box that casts into the map is also the one
        // seen in the frame. Other kinds are recorded but draw nothing.
        if (kind != 3 && kind != 4)
            return;
        DrawScene(*this);
    }
};

// The scene's camera and light, the switches given; called on the viewer's
// thread before the frames.
void SetUpScene(SHADOW_VIEWER& viewer, int32_t shadows, int32_t reversed)
{
    PlaceCameraAndLight(viewer);
    // Set again on each call, so a test can switch the depth convention or the shadows on a
    // running viewer.
    SceneOf(&viewer)->reversedDepth = reversed;
    viewer.settings.shadows = shadows;
}

// One picture together with the matrices it was drawn with. They have to stay together: the
// analytic outline is projected with these matrices and then compared with these pixels.
struct SHADOW_FRAME {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // bottom row first
    MAT4D projection, view;
    int luminance(int x, int y) const
    {
        // Four bytes per pixel, rows without padding: in a frame 320 wide, pixel (2, 1) starts at
        // byte (320 + 2) * 4 = 1288. The result is the plain sum of the three colours, 0 to 765,
        // with alpha left out.
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return p[0] + p[1] + p[2];
    }
};

SHADOW_FRAME Render(SHADOW_VIEWER& viewer)
{
    SHADOW_FRAME frame;
    platform::NativeWindowDrawableSize(viewer.window, &frame.width, &frame.height);
    frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
    // Twice: the shadow matrix follows the camera placed by the first frame.
    frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
    // Read after the last frame, while the device still holds the matrices that frame left behind.
    frame.projection = viewer.device.projection;
    frame.view = viewer.device.view;
    return frame;
}

// The pixel of a world point (window coordinates, origin bottom-left).
bool Project(const SHADOW_FRAME& f, const VEC3D& p, double* px, double* py)
{
    return ProjectToWindow(f.projection, f.view, f.width, f.height, p, px, py);
}

// A screen-space convex polygon from up to eight projected points (the hull
// builder on (x, 0, y) corners with a light straight down).
struct SCREEN_POLYGON {
    // Counter-clockwise corners in pixels, with the window's x in x and its y in z.
    GROUND_POINT_t points[kFootprintHullCapacity];
    int32_t count = 0;
    // Signed distance in pixels: positive inside.
    double Distance(double x, double y) const
    {
        // The start value survives if there are no edges, so an empty polygon would count every
        // pixel as deep inside. Callers use a polygon only after ScreenPolygon has succeeded.
        double d = 1e300;
        for (int32_t i = 0; i < count; ++i) {
            const GROUND_POINT_t& a = points[i];
            const GROUND_POINT_t& b = points[(i + 1) % count];
            const GROUND_POINT_t e = GroundSub(b, a);
            // Takes the smallest distance to the edge lines: the centre of a 10 pixel square gives
            // 5, a point 3 pixels beyond one side gives -3. Past a corner it is less than the true
            // distance: 3 pixels out one way and 4 the other gives -4, not -5. The point is
            // written {y, x} because z comes first in a ground point.
            d = std::min(d, Cross2(e, GroundSub({y, x}, a)) / std::sqrt(e.z * e.z + e.x * e.x));
        }
        return d;
    }
};

bool ScreenPolygon(const SHADOW_FRAME& f, const VEC3D* corners, SCREEN_POLYGON* out)
{
    // All corners lie at height 0 and the light falls straight down onto height 0, so the builder
    // moves nothing and only forms the hull.
    SHADOW_CASTER_BOX_t flat{};
    for (int i = 0; i < 8; ++i) {
        double x = 0, y = 0;
        // One corner that can't be projected spoils the whole outline, so no polygon is made from
        // the others.
        if (!Project(f, corners[i], &x, &y))
            return false;
        flat.corners[i] = {x, 0.0, y};
    }
    return BuildCasterFootprintHull(flat, {0.0, -1.0, 0.0}, 0.0, out->points, &out->count) == 1;
}

// The sums and extremes of both pixel groups. The means hold sums until SplitGround divides them,
// and litMin starts above the highest luminance of 765, so the first lit pixel replaces it.
struct SHADOW_SPLIT {
    double shadowMean = 0, litMean = 0;
    int shadowMax = 0, litMin = 1000;
    int shadowCount = 0, litCount = 0;
};

// Ground pixels inside the shadow's outline shrunk by 2 pixels and outside
// it grown by 2 pixels, leaving out the box itself (grown by 2 pixels).
SHADOW_SPLIT SplitGround(const SHADOW_FRAME& f)
{
    // The hull builder takes the way the light travels, with straight down as {0, -1, 0}, so the
    // scene's direction is turned round.
    const VEC3D light{-kLightDirection.x, -kLightDirection.y, -kLightDirection.z};
    GROUND_POINT_t hull[kFootprintHullCapacity];
    int32_t count = 0;
    SHADOW_SPLIT s;
    // An early return leaves both counts at zero, which the callers' checks on the counts turn
    // into a failure.
    if (!BuildCasterFootprintHull(BoxRecord(), light, 0.0, hull, &count))
        return s;
    // The shadow outline on the screen: its ground polygon's corners (a hull
    // of up to six points, padded by repeating the last).
    VEC3D shadowCorners[8], boxCorners[8];
    for (int i = 0; i < 8; ++i) {
        // With six hull points, indices 6 and 7 both give point 5. Repeated corners don't change
        // the hull built from them on the screen.
        const GROUND_POINT_t& g = hull[std::min(i, count - 1)];
        shadowCorners[i] = {g.x, 0.0, g.z};
        boxCorners[i] = BoxRecord().corners[i];
    }
    SCREEN_POLYGON shadow, box;
    if (!ScreenPolygon(f, shadowCorners, &shadow) || !ScreenPolygon(f, boxCorners, &box))
        return s;
    // Nothing here tells ground from background, so the camera has to show the ground quad behind
    // every pixel that is counted.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Pixel centres, since the projected corners are continuous window coordinates.
            const double cx = x + 0.5, cy = y + 0.5;
            // The box is tested first because it can cover part of its own shadow, and its faces
            // are shaded differently from the ground.
            if (box.Distance(cx, cy) > -2.0)
                continue;
            const double d = shadow.Distance(cx, cy);
            const int l = f.luminance(x, y);
            // Pixels less than 2 from the outline fall in neither group, so filtered shadow edges
            // and rounding can't blur the comparison.
            if (d >= 2.0) {
                s.shadowMean += l;
                s.shadowMax = std::max(s.shadowMax, l);
                ++s.shadowCount;
            } else if (d <= -2.0) {
                s.litMean += l;
                s.litMin = std::min(s.litMin, l);
                ++s.litCount;
            }
        }
    // An empty group keeps a mean of 0 instead of dividing by zero.
    if (s.shadowCount)
        s.shadowMean /= s.shadowCount;
    if (s.litCount)
        s.litMean /= s.litCount;
    return s;
}

TEST_F(ShadowPass, ShadowedGroundIsDarkerInBothDepthConventions)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 240, VIEWER_PASS_3D));
    // Both conventions run on the same viewer, so the second pass also covers switching a device
    // that has already drawn shadows.
    for (int32_t reversed : {0, 1}) {
        SHADOW_FRAME frame;
        int32_t mapSize = 0, maxTexture = 0;
        ASSERT_TRUE(run.RunOnViewer([&] {
            SetUpScene(viewer, 1, reversed);
            frame = Render(viewer);
            mapSize = viewer.device.shadowMap.mapWidth;
            EXPECT_EQ(viewer.device.shadowMap.mapHeight, mapSize);
            // Asked on the viewer's thread, where the GL context is current.
            viewer.device.gl11.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        }));
        // A limit of 8192 gives a map of 2048; from 16384 upwards the size stays at 4096.
        EXPECT_EQ(mapSize, std::min(maxTexture / 4, 4096));
        EXPECT_GT(viewer.matricesMade, 0);
        const SHADOW_SPLIT s = SplitGround(frame);
        // The counts come first because the checks below would pass on empty groups: shadowMax 0
        // is less than litMin 1000.
        ASSERT_GT(s.shadowCount, 50) << "reversed " << reversed;
        ASSERT_GT(s.litCount, 50) << "reversed " << reversed;
        EXPECT_LT(s.shadowMax, s.litMin) << "reversed " << reversed << ": every shadowed pixel is darker";
        EXPECT_LT(s.shadowMean + 30.0, s.litMean) << "reversed " << reversed;
    }
    StopViewer(run, viewer);
}

TEST_F(ShadowPass, TheFirstFrameIsShadowed)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 240, VIEWER_PASS_3D));
    SHADOW_FRAME frame;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer, 1, 0);
        // GL neither tests nor writes depth while this is off, so the pass has to turn it on
        // itself before it fills the map.
        viewer.device.Disable(GL_DEPTH_TEST);
        platform::NativeWindowDrawableSize(viewer.window, &frame.width, &frame.height);
        // A single frame, and not Render, whose second frame would hide a shadow matrix that
        // arrives one frame late.
        frame.pixels = RenderAndReadBack(viewer, frame.width, frame.height);
        frame.projection = viewer.device.projection;
        frame.view = viewer.device.view;
    }));
    const SHADOW_SPLIT s = SplitGround(frame);
    ASSERT_GT(s.shadowCount, 50);
    EXPECT_LT(s.shadowMax, s.litMin);
    StopViewer(run, viewer);
}

TEST_F(ShadowPass, FailedFocusKeepsTheLightMatrixAndFactor)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    struct {
        const char* name;
        int32_t casters;
        VEC3D lightDirection;
    } cases[] = {
        {"no caster", 0, kLightDirection},
        {"a light along the ground", 1, {1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        // Neither start value is a passing one, so the checks can't succeed on results that were
        // never written.
        int32_t made = -1;
        bool kept = false;
        ASSERT_TRUE(run.RunOnViewer([&] {
            SetUpScene(viewer, 1, 0);
            // One good frame first, so that the map and its matrix exist before they are
            // overwritten with the marker.
            viewer.OnRender();
            GX_SHADOW_MAPPING_DATA& map = viewer.device.shadowMap;
            MAT4D marker;
            // A recognisable matrix and a factor that is exact in binary, so both can be compared
            // without a tolerance.
            marker.Translation(1.0, 2.0, 3.0);
            map.lightMatrix = marker;
            map.trapezoidFactor = 0.125;
            viewer.addCasters = c.casters;
            viewer.device.renderState.SetLightDirection(0, float(c.lightDirection.x), float(c.lightDirection.y),
                                                        float(c.lightDirection.z));
            // Called directly, so no frame drawing comes between the marker and the comparison.
            made = viewer.ComputeShadowMatrix();
            kept = std::memcmp(map.lightMatrix.m, marker.m, sizeof(marker.m)) == 0 && map.trapezoidFactor == 0.125;
            // Puts the box back for the frame that opens the next case.
            viewer.addCasters = 1;
        }));
        EXPECT_EQ(made, 0) << c.name;
        EXPECT_TRUE(kept) << c.name;
    }
    StopViewer(run, viewer);
}

// The debug groups pushed during a frame (the device's entry replaced).
std::vector<std::string> g_groups;
// Holds the device's real entry while RecordGroup stands in for it. It must be set before the
// swap, because the recorder calls through it.
decltype(GX_DEVICE::gl.glPushDebugGroup) g_pushGroup = nullptr;
// Has to match the GL entry's signature and calling convention, as the device calls it through the
// same pointer.
void APIENTRY RecordGroup(GLenum source, GLuint id, GLsizei length, const GLchar* message)
{
    // Copies the text, so the list doesn't depend on the caller's buffer. The message is read up
    // to its terminating zero; length is only passed on.
    g_groups.push_back(message);
    // Still forwarded, so that each later pop finds its group on GL's debug stack.
    g_pushGroup(source, id, length, message);
}

bool Has(const std::vector<std::string>& groups, const char* name)
{
    return std::find(groups.begin(), groups.end(), name) != groups.end();
}

TEST_F(ShadowPass, ShadowsOffDarkenNothingAndCastPassDrawsOnlyDepth)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 240, VIEWER_PASS_3D));
    SHADOW_FRAME off, on;
    std::vector<std::string> groupsOff, groupsOn;
    std::vector<int32_t> kindsOff, kindsOn, inMapOn;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // The one-light programs without shadows light as the shadow-mapped
        // ones do outside the shadow.
        SceneOf(&viewer)->programSet = 1;
        SetUpScene(viewer, 0, 0);
        g_pushGroup = viewer.device.gl.glPushDebugGroup;
        viewer.device.gl.glPushDebugGroup = RecordGroup;
        g_groups.clear();
        viewer.kinds.clear();
        // Render draws two frames, so the lists for the unshadowed case cover both of them.
        off = Render(viewer);
        groupsOff = g_groups;
        kindsOff = viewer.kinds;
        SetUpScene(viewer, 1, 0);
        // This frame lets the shadow matrix settle and is kept out of the records, which are
        // cleared after it. The counts below then belong to exactly one frame.
        viewer.OnRender();
        g_groups.clear();
        viewer.kinds.clear();
        viewer.kindsInMap.clear();
        on.pixels = RenderAndReadBack(viewer, off.width, off.height);
        on.width = off.width;
        on.height = off.height;
        // The camera hasn't moved since the first picture, so its matrices serve for both.
        // SplitGround then picks the same pixels in each, and the means can be compared directly.
        on.projection = off.projection;
        on.view = off.view;
        groupsOn = g_groups;
        kindsOn = viewer.kinds;
        inMapOn = viewer.kindsInMap;
        // The real entry goes back before the viewer draws anything outside this block.
        viewer.device.gl.glPushDebugGroup = g_pushGroup;
    }));
    EXPECT_TRUE(Has(groupsOff, "STANDARD RENDER"));
    EXPECT_TRUE(Has(groupsOff, "CAST SHADOW")) << "an empty group";
    EXPECT_FALSE(Has(groupsOff, "SHADOW_MAPPING"));
    EXPECT_EQ(std::count(kindsOff.begin(), kindsOff.end(), 3), 0);
    const SHADOW_SPLIT a = SplitGround(off), b = SplitGround(on);
    ASSERT_GT(a.shadowCount, 50);
    // Only the shadow map darkens: the lit ground is the same in both
    // frames, the shadow's place is brighter without shadows.
    EXPECT_NEAR(a.litMean, b.litMean, 6.0);
    EXPECT_GT(a.shadowMean, b.shadowMean + 30.0);

    EXPECT_TRUE(Has(groupsOn, "SHADOW_MAPPING"));
    EXPECT_FALSE(Has(groupsOn, "STANDARD RENDER"));
    // The map receives the depth pass alone, once per frame.
    EXPECT_EQ(inMapOn, std::vector<int32_t>{3});
    // Together with the check above, this means that kind 3 is drawn nowhere but into the map.
    EXPECT_EQ(std::count(kindsOn.begin(), kindsOn.end(), 3), 1);
    StopViewer(run, viewer);
}

TEST_F(ShadowPass, DepthOverlayIsAQuarterWidthSquareTopLeft)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 200, VIEWER_PASS_3D));
    SHADOW_FRAME plain, shown;
    std::vector<float> depth;
    int32_t mapSize = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer, 1, 0);
        plain = Render(viewer);
        // The same scene with and without the overlay, so that any difference between the pictures
        // comes from the overlay.
        viewer.shadowDebug->showShadowDepth = 1;
        shown = Render(viewer);
        viewer.shadowDebug->showShadowDepth = 0;
        GX_SHADOW_MAPPING_DATA& map = viewer.device.shadowMap;
        mapSize = map.mapWidth;
        depth.resize(size_t(mapSize) * size_t(mapSize));
        // Stays bound until the end of this block, so the read below takes its depth from the map
        // and not from the window.
        GX_SCOPED_FRAMEBUFFER bind(&viewer.device, map.framebuffer);
        glReadPixels(0, 0, mapSize, mapSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    }));
    const int side = shown.width / 4; // 80 pixels, square whatever the aspect
    auto pixel = [](const SHADOW_FRAME& f, int x, int y) { return &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4]; };
    // Inside: grey, the depth map's value at that place (linear filtering:
    // compared with the nearest texel within a tolerance).
    int checked = 0;
    // Every seventh pixel, 2 pixels clear of the border. With a side of 80 that makes 11 columns
    // and 11 rows, 121 samples.
    for (int y = shown.height - side + 2; y < shown.height - 2; y += 7)
        for (int x = 2; x < side - 2; x += 7) {
            const uint8_t* p = pixel(shown, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            // Places the pixel centre within the square, from 0 to 1. In a frame 200 high the
            // square starts at row 120, so row 122 gives v = 2.5 / 80 = 0.03125, which is texel
            // row 128 of a 4096 map. Both images have their bottom row first, so v isn't flipped.
            const double u = (x + 0.5) / side, v = (y + 0.5 - (shown.height - side)) / side;
            const int tx = std::min(mapSize - 1, int(u * mapSize)), ty = std::min(mapSize - 1, int(v * mapSize));
            const double z = depth[size_t(ty) * size_t(mapSize) + size_t(tx)];
            EXPECT_NEAR(p[0], z * 255.0, 6.0) << "at " << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 50);
    // Outside the square the frame is unchanged.
    for (const auto& at : {std::pair<int, int>{side + 2, shown.height - 5}, {5, shown.height - side - 3},
                           {shown.width - 5, 5}}) {
        // In a 320 by 200 frame the three places are (82, 195) to the right of the square, (5,
        // 117) below it and (315, 5) in the opposite corner.
        const uint8_t* a = pixel(plain, at.first, at.second);
        const uint8_t* b = pixel(shown, at.first, at.second);
        EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << "at " << at.first << ", " << at.second;
    }
    StopViewer(run, viewer);
}

TEST_F(ShadowPass, SaveRequestWritesTheDepthMapOnce)
{
    char path[4096];
    MakeExePath(path, "%s", "ShadowDepthMap.png");
    // A file left by an earlier run would otherwise pass for a fresh save.
    std::remove(path);
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    int32_t requestAfter = -1;
    // Each flag starts at the value that fails its check.
    bool existsAfterFirst = false, existsAfterSecond = true;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer, 1, 0);
        viewer.OnRender();
        viewer.shadowDebug->saveDepthMap = 1;
        viewer.OnRender();
        // Read straight after the frame, to show that the pass itself has cleared the request.
        requestAfter = viewer.shadowDebug->saveDepthMap;
        struct stat st;
        existsAfterFirst = stat(path, &st) == 0 && st.st_size > 0;
        // With the file gone, the next frame can bring it back only by saving again.
        std::remove(path);
        viewer.OnRender();
        existsAfterSecond = stat(path, &st) == 0;
    }));
    EXPECT_EQ(requestAfter, 0);
    EXPECT_TRUE(existsAfterFirst);
    EXPECT_FALSE(existsAfterSecond) << "the request is cleared after one save";
    StopViewer(run, viewer);
}

// The pre-camera hook of viewport 0: its result and the plane flag it leaves.
int32_t g_hookResult = 0, g_hookPlanes = 1, g_hookCalls = 0;
int32_t PreCamera(VIEWPORT*, void* viewer, int32_t* planes)
{
    // Counted so that the test can tell a hook that ran once from one that was skipped or
    // repeated.
    ++g_hookCalls;
    *planes = g_hookPlanes;
    // Writes a view of its own only when it reports success. The 5 ends up in view.m[12], where
    // the test looks for it.
    if (g_hookResult) {
        auto* v = static_cast<GENERICVIEWER*>(viewer);
        v->device.view.Translation(5.0, 6.0, 7.0);
    }
    return g_hookResult;
}

TEST_F(ShadowPass, PreCameraHookCases)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 160, 120, VIEWER_PASS_3D));
    struct {
        const char* name;
        int32_t result, planes;
        // What Render3D should do in answer. In the first case the hook asks for planes but none
        // are expected, because the flag matters only when the viewer applies the camera itself.
        bool cameraApplied, planesComputed;
    } cases[] = {
        {"the hook set the camera", 1, 1, false, false},
        {"camera applied with planes", 0, 1, true, true},
        {"camera applied without planes", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        bool hookSawView = false, planesChanged = false;
        double viewTranslation = 0.0;
        ASSERT_TRUE(run.RunOnViewer([&] {
            SetUpScene(viewer, 0, 0);
            VIEWER_SCENE* scene = SceneOf(&viewer);
            scene->viewportCount = 1;
            VIEWPORT& viewport = scene->viewports[0];
            viewport.Reset();
            // Copies only the CAMERA part of the viewport; the remaining members keep the values
            // Reset gave them and are filled in below.
            static_cast<CAMERA&>(viewport) = scene->currentCamera;
            viewport.tangent = 0.5;
            viewport.nearDistance = 1.0;
            viewport.farDistance = 100.0;
            viewport.rect[2] = 160;
            viewport.rect[3] = 120;
            viewport.preCameraHook = PreCamera;
            // A marker in every plane, so that a later change shows they were computed.
            for (auto& plane : viewport.planes)
                plane[0] = plane[1] = plane[2] = plane[3] = 42.0;
            // Set on the viewer's thread, which is also where the hook reads them.
            g_hookResult = c.result;
            g_hookPlanes = c.planes;
            g_hookCalls = 0;
            // Selects viewport 0 for this one direct call, and -1 afterwards ends the selection.
            viewer.currentViewport = 0;
            viewer.Render3D();
            viewer.currentViewport = -1;
            hookSawView = g_hookCalls == 1;
            // Taken before any other frame can replace the view.
            viewTranslation = viewer.device.view.m[12];
            planesChanged = viewport.planes[0][0] != 42.0;
            // Removes the hook and the viewport, so that frames outside this block don't call it.
            viewport.preCameraHook = nullptr;
            scene->viewportCount = 0;
        }));
        EXPECT_TRUE(hookSawView) << c.name;
        // The 5 is stored and read back unchanged, so an exact comparison tells whether the viewer
        // replaced the hook's view.
        EXPECT_EQ(viewTranslation != 5.0, c.cameraApplied) << c.name;
        EXPECT_EQ(planesChanged, c.planesComputed) << c.name;
    }
    StopViewer(run, viewer);
}

// Whether some pixel of the window around (x, y) has the colour.
bool ColourNear(const SHADOW_FRAME& f, double x, double y, int radius, int r, int g, int b)
{
    // A square window, 25 pixels at radius 2, because a thin line may be rasterised a pixel or so
    // away from its projected place.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            // Pixels off the frame are skipped, so a point near the border is searched in a
            // smaller window.
            if (px < 0 || py < 0 || px >= f.width || py >= f.height)
                continue;
            const uint8_t* p = &f.pixels[(size_t(py) * size_t(f.width) + size_t(px)) * 4];
            // Each channel may differ by up to 39: 255 accepts 216 and above, 0 accepts 39 and
            // below.
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40)
                return true;
        }
    return false;
}

TEST_F(ShadowPass, LockedCameraShowsTheClipCubeAndTheFittedRegion)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 240, VIEWER_PASS_3D));
    SHADOW_FRAME frame;
    GX_SHADOW_FOCUS_t focus{};
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer, 1, 0);
        viewer.shadowDebug->lockShadowCamera = 1;
        viewer.shadowDebug->lockedCameraZFar = 100.0;
        frame = Render(viewer);
        // Copied on the viewer's thread and before the lock is released, so that it is the region
        // drawn in this picture.
        focus = SceneOf(&viewer)->shadowFocus;
        viewer.shadowDebug->lockShadowCamera = 0;
    }));
    // The clip cube's edges (magenta): the middle of the top edge from
    // (-1, 1, -1) to (1, 1, -1).
    double x = 0, y = 0;
    ASSERT_TRUE(Project(frame, {0.0, 1.0, -1.0}, &x, &y));
    EXPECT_TRUE(ColourNear(frame, x, y, 2, 255, 0, 255));
    // The first two points red (Q3, Q2), the next two green (Q0, Q1), the
    // lifted ones blue (T3, T2), yellow (T0) and magenta (T1).
    struct {
        const char* name;
        GROUND_POINT_t p;
        double h;
        int r, g, b;
    } points[] = {
        {"Q0", focus.quad[0], focus.ground, 0, 255, 0},
        {"Q1", focus.quad[1], focus.ground, 0, 255, 0},
        {"T0", focus.lifted[0], focus.top, 255, 255, 0},
        {"T1", focus.lifted[1], focus.top, 255, 0, 255},
    };
    int seen = 0;
    for (const auto& p : points) {
        // A corner may lie behind the camera or off the screen, which is no failure. The margin of
        // 6 keeps the whole search window of radius 5 inside the frame.
        if (!Project(frame, {p.p.x, p.h, p.p.z}, &x, &y) || x < 6 || y < 6 || x > frame.width - 6 ||
            y > frame.height - 6)
            continue;
        EXPECT_TRUE(ColourNear(frame, x, y, 5, p.r, p.g, p.b)) << p.name << " at " << x << ", " << y;
        ++seen;
    }
    // Without this, the test would pass if every corner had been skipped.
    EXPECT_GT(seen, 0) << "some corner of the fitted region is on the screen";
    StopViewer(run, viewer);
}

TEST_F(ShadowPass, VolumetricLightOnlyAddsLight)
{
    SHADOW_VIEWER viewer;
    VIEWER_RUN run;
    ASSERT_TRUE(StartViewer(run, viewer, 320, 240, VIEWER_PASS_3D));
    SHADOW_FRAME off, on;
    ASSERT_TRUE(run.RunOnViewer([&] {
        SetUpScene(viewer, 1, 0);
        off = Render(viewer);
        SceneOf(&viewer)->volumetricLighting = 1;
        on = Render(viewer);
        SceneOf(&viewer)->volumetricLighting = 0;
    }));
    // The loop indexes both pictures with one counter, so it stops here if their sizes differ.
    ASSERT_EQ(on.pixels.size(), off.pixels.size());
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < on.pixels.size(); ++i) {
        // Every fourth byte is alpha and says nothing about light.
        if (i % 4 == 3)
            continue;
        // One step of rounding is allowed: 99 against 100 isn't darker, 98 is. The bytes are
        // widened to int before the addition, so 255 + 1 doesn't wrap to 0.
        darker += on.pixels[i] + 1 < off.pixels[i];
        brighter += on.pixels[i] > off.pixels[i] + 8;
    }
    EXPECT_EQ(darker, 0) << "the light is added";
    EXPECT_GT(brighter, int(on.pixels.size() / 4 / 2)) << "most of the frame gains scattered light";
    StopViewer(run, viewer);
}

} // namespace
