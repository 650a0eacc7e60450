// The frame's GL-free pieces: depth format bits, the statistics rings and the
// frame-rate floor, the mouse ray in both depth conventions and the viewport
// rectangles.
#include "render/scene/camera_matrices.h"
#include "render/scene/depth_format.h"
#include "render/scene/frame_stats.h"
#include "render/scene/mouse_ray.h"
#include "shell/gl/gx_device.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameMath, DepthFormatBits)
{
    struct {
        uint32_t format;
        int32_t depth, stencil;
    } cases[] = {
        {GL_DEPTH_COMPONENT16, 16, 0}, {GL_DEPTH_COMPONENT24, 24, 0}, {GL_DEPTH_COMPONENT32, 32, 0},
        {GL_DEPTH_COMPONENT32F, 32, 0}, {GL_DEPTH24_STENCIL8, 24, 8},  {GL_DEPTH32F_STENCIL8, 32, 8},
        {GL_STENCIL_INDEX1, 0, 1},      {GL_STENCIL_INDEX4, 0, 4},      {GL_STENCIL_INDEX8, 0, 8},
        {GL_STENCIL_INDEX16, 0, 16},    {GL_RGBA8, 0, 0},               {0, 0, 0},
    };
    for (const auto& k : cases) {
        DEPTH_FORMAT_BITS b = DepthFormatBits(k.format);
        EXPECT_EQ(b.depthBits, k.depth) << "format 0x" << std::hex << k.format;
        EXPECT_EQ(b.stencilBits, k.stencil) << "format 0x" << std::hex << k.format;
    }
}

TEST(FrameMath, RingsAndFrameRate)
{
    const int64_t frequency = 1000000000;
    FRAME_STATS stats;
    // The first reading measures nothing: the rate keeps its floor, no division by zero.
    stats.PushFrameReading(5000, frequency);
    EXPECT_EQ(stats.framesPerSecond, 0.05f);
    EXPECT_EQ(stats.intervals.count, 1);
    // Ten milliseconds later: (0 + 10 ms) / 2 = 5 ms -> 200 fps + 0.05.
    stats.PushFrameReading(5000 + 10000000, frequency);
    EXPECT_NEAR(stats.framesPerSecond, 200.05f, 1e-3f);
    // The ring holds 30: after 40 steady 20 ms frames the mean is 20 ms.
    int64_t now = 5000 + 10000000;
    for (int i = 0; i < 40; i++) {
        now += 20000000;
        stats.PushFrameReading(now, frequency);
    }
    EXPECT_EQ(stats.intervals.count, 30);
    EXPECT_NEAR(stats.framesPerSecond, 50.05f, 1e-3f);
    // A counter that did not move keeps the previous rate while the mean is 0.
    FRAME_STATS still;
    still.framesPerSecond = 12.0f;
    for (int i = 0; i < 3; i++)
        still.PushFrameReading(777, frequency);
    EXPECT_EQ(still.framesPerSecond, 12.0f);
    // Very slow frames: the rate approaches but stays above the 0.05 floor.
    FRAME_STATS slow;
    slow.PushFrameReading(0, frequency);
    slow.PushFrameReading(1000 * frequency, frequency);
    EXPECT_GT(slow.framesPerSecond, 0.05f);
    EXPECT_LT(slow.framesPerSecond, 0.06f);

    // Render-time ring of 5: integer mean of the last five samples.
    FRAME_STATS r;
    const int64_t samples[] = {1000, 2000, 3000, 4000, 5000, 11000, 12000};
    for (int64_t s : samples)
        r.PushRenderTime(s, 1000000);
    EXPECT_EQ(r.renderTimes.count, 5);
    EXPECT_EQ(r.renderTimes.sum, 3000 + 4000 + 5000 + 11000 + 12000);
    EXPECT_FLOAT_EQ(r.renderTime, 7000.0f / 1000000.0f);
}

TEST(FrameMath, MouseRay)
{
    const int32_t viewport[4] = {0, 0, 400, 300};
    MAT4D model;
    model.Identity();
    for (int reversed = 0; reversed < 2; reversed++) {
        for (int orthographic = 0; orthographic < 2; orthographic++) {
            CAMERA_FRUSTUM c(true);
            c.flags = CAMERA_FIXED_CLIP;
            c.orthographic = orthographic;
            c.eye = {0.0, 0.0, 50.0};
            c.target = {0.0, 0.0, 0.0};
            CAMERA_APPLY_RESULT r;
            ApplyCameraRecord(c, viewport[2], viewport[3], 0, 0, 0, reversed, r);
            MOUSE_RAY ray{};
            // The window centre looks straight at the target.
            ASSERT_EQ(BuildMouseRay(200.0, 150.0, 300, model, r.view, r.projection, viewport, reversed, c, ray), 1);
            const char* name = orthographic ? (reversed ? "ortho reversed" : "ortho") : (reversed ? "reversed" : "normal");
            EXPECT_NEAR(ray.direction.x, 0.0, 1e-9) << name;
            EXPECT_NEAR(ray.direction.y, 0.0, 1e-9) << name;
            EXPECT_NEAR(ray.direction.z, -1.0, 1e-9) << name;
            EXPECT_EQ(ray.sign[2], 1) << name;
            EXPECT_NEAR(ray.origin.z, orthographic ? 49.0 : 50.0, 1e-6) << name << ": eye or near point";
            // A point right of and above the centre (y grows downward on screen).
            ASSERT_EQ(BuildMouseRay(300.0, 50.0, 300, model, r.view, r.projection, viewport, reversed, c, ray), 1);
            // Perspective rays turn toward the point; orthographic rays stay
            // parallel and start from the point's place on the near plane.
            EXPECT_GT(orthographic ? ray.origin.x : ray.direction.x, 0.0) << name;
            EXPECT_GT(orthographic ? ray.origin.y : ray.direction.y, 0.0) << name;
            EXPECT_NEAR(ray.direction.x * ray.direction.x + ray.direction.y * ray.direction.y +
                            ray.direction.z * ray.direction.z, 1.0, 1e-12) << name;
            EXPECT_EQ(ray.sign[0], 0) << name;
        }
    }
    // The far point is at the far plane: reversed depth 0 and normal depth 1 agree.
    CAMERA_FRUSTUM c(true);
    c.flags = CAMERA_FIXED_CLIP;
    CAMERA_APPLY_RESULT a, b;
    ApplyCameraRecord(c, 400, 300, 0, 0, 0, 0, a);
    ApplyCameraRecord(c, 400, 300, 0, 0, 0, 1, b);
    VEC3D pa{}, pb{};
    ASSERT_EQ(UnprojectMouse(123, 45, 1.0, 300, model, a.view, a.projection, viewport, 0, pa), 1);
    ASSERT_EQ(UnprojectMouse(123, 45, 0.0, 300, model, b.view, b.projection, viewport, 1, pb), 1);
    EXPECT_NEAR(pa.x, pb.x, 1e-6);
    EXPECT_NEAR(pa.y, pb.y, 1e-6);
    EXPECT_NEAR(pa.z, pb.z, 1e-6);
}

TEST(FrameMath, ViewportRectsTruncate)
{
    VIEWPORT v[3];
    for (VIEWPORT& p : v)
        p.Reset();
    v[0].normalisedRect[0] = 0.5f, v[0].normalisedRect[1] = 0.25f;
    v[0].normalisedRect[2] = 0.333f, v[0].normalisedRect[3] = 0.5f;
    v[1].normalisedRect[2] = 0.0f, v[1].normalisedRect[3] = 1.0f; // zero area keeps its rectangle
    v[1].rect[0] = 7, v[1].rect[2] = 9;
    v[2].normalisedRect[0] = 0.999f, v[2].normalisedRect[2] = 0.999f, v[2].normalisedRect[3] = 0.999f;
    UpdateViewportRects(v, 3, 1001, 301);
    EXPECT_EQ(v[0].rect[0], 500);
    EXPECT_EQ(v[0].rect[1], 75);
    EXPECT_EQ(v[0].rect[2], 333);
    EXPECT_EQ(v[0].rect[3], 150);
    EXPECT_EQ(v[0].bounds[2], 833);
    EXPECT_EQ(v[0].bounds[3], 225);
    EXPECT_EQ(v[1].rect[0], 7);
    EXPECT_EQ(v[1].rect[2], 9);
    EXPECT_EQ(v[2].rect[0], 999);
    EXPECT_EQ(v[2].rect[2], 999);
    EXPECT_EQ(v[2].rect[3], 300);
}

} // namespace
