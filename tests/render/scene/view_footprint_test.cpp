// The view's footprint on the ground: side traces, inner points and the
// heading rectangle.
#include "render/scene/view_footprint.h"

#include "shadow_geometry_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks how a camera's view volume is projected onto the ground plane, working in points stored
// as z first, then x. The side trace is tested alone on hand-computed edges; the full footprint is
// then compared with values rebuilt here from the frustum corners, the crossing of each
// near-to-far edge and the drop along the light. The last test covers views that have no
// horizontal direction, where the call must report failure.
TEST(ShadowGeometryViewFootprint, TraceClasses)
{
    // Where only one far corner lies below the ground, the other point is taken where the far edge
    // itself meets the ground. In the second case that edge runs from (0, -10, 10) to (1, 5, 20)
    // and reaches y = 0 at 2/3 of its length: z = 16.67, x = 0.67. In the last case the same line
    // is extended backwards to t = -2, giving z = -10, x = -2. The result is 1 only in the cases
    // where a far corner is below the ground.
    struct {
        const char* name;
        VEC3D An, Bn, Af, Bf, light;
        int32_t result;
        GROUND_POINT_t outA, outB;
    } cases[] = {
        {"looking down: both edges cross the ground",
         {0, 10, 0}, {1, 10, 0}, {0, -10, 10}, {1, -10, 20}, kDown, 1, {5, 0}, {10, 1}},
        {"towards the horizon: B reaches the ground beyond its end",
         {0, 10, 0}, {1, 10, 0}, {0, -10, 10}, {1, 5, 20}, kDown, 1, {5, 0}, {20.0 - 10.0 / 3.0, 1.0 - 1.0 / 3.0}},
        {"towards the horizon: A reaches the ground beyond its end",
         {0, 10, 0}, {1, 10, 0}, {0, 5, 20}, {1, -10, 10}, kDown, 1, {20.0 - 10.0 / 3.0, 1.0 / 3.0}, {5, 1}},
        {"both far: the far corners dropped along the light",
         {0, 10, 0}, {1, 10, 0}, {0, 5, 10}, {1, 5, 20}, {1, -1, 0}, 0, {10, 5}, {20, 6}},
        {"both behind: one point on the far edge's line",
         {0, 10, 0}, {1, 10, 0}, {0, 20, 10}, {1, 30, 20}, kDown, 0, {-10, -2}, {-10, -2}},
    };
    for (const auto& c : cases) {
        GROUND_POINT_t a{}, b{};
        EXPECT_EQ(TraceFrustumSideOnGround(c.An, c.Bn, c.Af, c.Bf, c.light, 0.0, &a, &b), c.result) << c.name;
        EXPECT_TRUE(Near(a, c.outA, 1e-9)) << c.name << ": A at z " << a.z << " x " << a.x;
        EXPECT_TRUE(Near(b, c.outB, 1e-9)) << c.name << ": B at z " << b.z << " x " << b.x;
    }
}

// The point where N->F crosses height h.
GROUND_POINT_t Crossing(const VEC3D& N, const VEC3D& F, double h)
{
    // Needs N and F at different heights; a level edge would divide by zero.
    const double t = (h - N.y) / (F.y - N.y);
    return {N.z + t * (F.z - N.z), N.x + t * (F.x - N.x)};
}

TEST(ShadowGeometryViewFootprint, LookingDownAlongPlusZ)
{
    const VEC3D eye{0, 10, 0}, target{0, 0, 10};
    GX_SHADOW_FOCUS_t focus{};
    focus.ground = 0.0;
    // The casters' top is no argument of the call, which takes it from this record, so it has to
    // be set beforehand.
    focus.top = 2.0;
    ASSERT_TRUE(ComputeViewGroundFootprint(nullptr, 0, eye, target, 0.0, 0.5, 0.4, 1.0, 100.0, kDown, &focus));
    EXPECT_EQ(focus.leftFaceFlag, 1);
    VEC3D dir, N[4], F[4];
    ASSERT_TRUE(ComputeViewFrustumCorners(eye, target, 0.0, 0.5, 0.4, 1.0, 100.0, &dir, N, F));
    // Every side edge reaches the ground: the view points are its crossings.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(focus.view[i], Crossing(N[i], F[i], 0.0), 1e-9)) << "G" << i;
    // Heading +z: the rectangle's forward coordinate is z, its side one x.
    double zmin = 1e300, zmax = -1e300, xmin = 1e300, xmax = -1e300;
    // The heading rectangle must enclose both sets of points, so its bounds are taken over the
    // four inner and the four view points.
    for (int i = 0; i < 8; ++i) {
        const GROUND_POINT_t& p = i < 4 ? focus.inner[i] : focus.view[i - 4];
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    // Corners are compared by index, so the starting corner and the direction round the rectangle
    // are fixed too, not just its extent.
    const GROUND_POINT_t expected[4] = {{zmin, xmax}, {zmin, xmin}, {zmax, xmin}, {zmax, xmax}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(focus.quad[i], expected[i], 1e-9)) << "Q" << i;
    EXPECT_TRUE(IsCounterClockwise(focus.quad, 4));
}

TEST(ShadowGeometryViewFootprint, InnerPointsBelowAndAboveTheTop)
{
    const VEC3D target{0, 0, 10};
    const VEC3D light{0.3, -1.0, 0.2};
    struct {
        const char* name;
        double eyeY, top;
    } cases[] = {{"eye below the casters' top", 3.0, 5.0}, {"eye above the casters' top", 10.0, 2.0}};
    for (const auto& c : cases) {
        const VEC3D eye{0, c.eyeY, 0};
        GX_SHADOW_FOCUS_t focus{};
        focus.ground = 0.0;
        focus.top = c.top;
        ASSERT_TRUE(ComputeViewGroundFootprint(nullptr, 0, eye, target, 0.0, 0.5, 0.4, 1.0, 100.0, light, &focus))
            << c.name;
        VEC3D dir, N[4], F[4];
        ComputeViewFrustumCorners(eye, target, 0.0, 0.5, 0.4, 1.0, 100.0, &dir, N, F);
        for (int i = 0; i < 4; ++i) {
            const GROUND_POINT_t shadow = DropAlongLight(N[i], light, 0.0);
            // With the near corners already below the casters' top there is no crossing at that
            // height to look for, so the inner point is simply the near corner's own shadow.
            if (c.eyeY < c.top) {
                EXPECT_TRUE(Near(focus.inner[i], shadow, 1e-9)) << c.name << " I" << i;
                continue;
            }
            // The point at height top on N_i -> G_i, dropped along the light.
            const GROUND_POINT_t G = focus.view[i];
            // Fraction of the way from the near corner down to the ground at which the edge passes
            // the top. With the eye at 10 and the top at 2 it is about 0.8.
            const double u = (c.top - N[i].y) / (0.0 - N[i].y);
            EXPECT_GT(u, 0.0) << c.name;
            EXPECT_LT(u, 1.0) << c.name;
            const VEC3D M{N[i].x + u * (G.x - N[i].x), c.top, N[i].z + u * (G.z - N[i].z)};
            EXPECT_TRUE(Near(focus.inner[i], DropAlongLight(M, light, 0.0), 1e-9)) << c.name << " I" << i;
            // With the light straight down the point lies on the segment
            // from the near corner's shadow to G_i.
            GX_SHADOW_FOCUS_t straight{};
            straight.ground = 0.0;
            straight.top = c.top;
            ComputeViewGroundFootprint(nullptr, 0, eye, target, 0.0, 0.5, 0.4, 1.0, 100.0, kDown, &straight);
            const GROUND_POINT_t a = DropAlongLight(N[i], kDown, 0.0), b = straight.view[i];
            const GROUND_POINT_t p = straight.inner[i];
            // A zero cross product puts p on the line through a and b; the projection below then
            // shows that it lies strictly between them.
            EXPECT_NEAR(Cross2(GroundSub(b, a), GroundSub(p, a)), 0.0, 1e-9) << c.name;
            const double along = ((p.z - a.z) * (b.z - a.z) + (p.x - a.x) * (b.x - a.x)) /
                                 ((b.z - a.z) * (b.z - a.z) + (b.x - a.x) * (b.x - a.x));
            EXPECT_GT(along, 0.0) << c.name;
            EXPECT_LT(along, 1.0) << c.name;
        }
    }
}

TEST(ShadowGeometryViewFootprint, VerticalViewHasNoHeading)
{
    GX_SHADOW_FOCUS_t focus{};
    focus.top = 1.0;
    const GX_SHADOW_FOCUS_t before = focus;
    // The first view is straight down and the second has eye and target at the same place; neither
    // has a horizontal part to take a heading from. The flag and the first corner must keep their
    // earlier values after the failure.
    EXPECT_FALSE(ComputeViewGroundFootprint(nullptr, 0, {0, 10, 0}, {0, 0, 0}, 0.0, 0.5, 0.5, 1, 100, kDown, &focus));
    EXPECT_FALSE(ComputeViewGroundFootprint(nullptr, 0, {0, 10, 0}, {0, 10, 0}, 0.0, 0.5, 0.5, 1, 100, kDown, &focus));
    EXPECT_EQ(focus.leftFaceFlag, before.leftFaceFlag);
    EXPECT_EQ(focus.quad[0].z, before.quad[0].z);
}

} // namespace
