// The light matrix fitted to the shadow focus.
#include "render/scene/shadow_light_matrix.h"

#include "shadow_geometry_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The focus of a camera 10 units up looking down +z at one caster box.
GX_SHADOW_FOCUS_t FocusUnder(const VEC3D& light)
{
    // Push hands back the new slot to fill in. The array is released by the explicit Free below,
    // once the focus has been computed.
    DYN_ARRAY<SHADOW_CASTER_BOX_t> casters;
    *casters.Push() = AxisBox(-1, 1, 0, 2, 20, 22);
    *casters.Push() = AxisBox(3, 4, 0, 1, 35, 36);
    GX_SHADOW_FOCUS_t focus{};
    const int32_t made =
        ComputeShadowFocus(nullptr, &focus, {0, 10, -10}, {0, 0, 10}, 0.0, 0.6, 0.4, 1.0, 200.0, light, casters, 0, 1.0);
    casters.Free();
    // EXPECT_EQ and not ASSERT_EQ: gtest's ASSERT macros return without a value, which a function
    // with a result can't do.
    EXPECT_EQ(made, 1);
    return focus;
}

// The viewer hands the light normalised.
VEC3D Unit(double x, double y, double z)
{
    // Divides by the length, so the vector must not be zero. Unit(0.0, -1.0, 0.0) has n = 1 and
    // comes back unchanged.
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}

// A ground point holds only z and x, so the height is passed separately and put between them.
VEC3D At(const MAT4D& m, const GROUND_POINT_t& p, double y) { return m.TransformPoint({p.x, y, p.z}); }

TEST(ShadowGeometryLightMatrix, FarEdgeGoesToTheBottomOfTheClipCube)
{
    // The last light is the shallowest: its length before scaling is about 2.29, which leaves y at
    // about -0.44.
    const VEC3D lights[] = {Unit(0.3, -1.0, 0.2), Unit(-0.5, -1.0, 0.7), Unit(0.0, -1.0, 0.0), Unit(2.0, -1.0, -0.5)};
    for (const VEC3D& light : lights) {
        const GX_SHADOW_FOCUS_t focus = FocusUnder(light);
        MAT4D D;
        ASSERT_EQ(ShadowLightMatrix(&D, focus, light, 0), 1) << "light " << light.x << " " << light.z;
        // quad[3] and quad[2] end the far edge, quad[0] and quad[1] the near one.
        const VEC3D a = At(D, focus.quad[3], focus.ground), b = At(D, focus.quad[2], focus.ground);
        EXPECT_NEAR(a.y, -1.0, 1e-9);
        EXPECT_NEAR(b.y, -1.0, 1e-9);
        EXPECT_NEAR(a.z, 1.0, 1e-9);
        EXPECT_NEAR(b.z, 1.0, 1e-9);
        EXPECT_NEAR(a.x + b.x, 0.0, 1e-9);
        // The sum above would also be zero for an edge collapsed onto x = 0, so the two ends have
        // to differ.
        EXPECT_GT(std::fabs(a.x - b.x), 0.0);
        // The near edge lies at y = 1, and the ground under the focus on z = 1.
        for (int i = 0; i < 2; ++i) {
            const VEC3D p = At(D, focus.quad[i], focus.ground);
            EXPECT_NEAR(p.y, 1.0, 1e-9) << "Q" << i;
            EXPECT_NEAR(p.z, 1.0, 1e-9) << "Q" << i;
        }
    }
}

TEST(ShadowGeometryLightMatrix, GroundOrthoLightIsFinite)
{
    const VEC3D down{0.0, -1.0, 0.0};
    const GX_SHADOW_FOCUS_t focus = FocusUnder(down);
    MAT4D D;
    ASSERT_EQ(ShadowLightMatrix(&D, focus, down, 1), 1);
    // A light straight down has no horizontal part. Normalising that part would divide zero by
    // zero, and the NaN would show up in these entries.
    for (double v : D.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(ShadowGeometryLightMatrix, ZeroToOneDepth)
{
    const VEC3D light = Unit(0.3, -1.0, 0.2);
    const GX_SHADOW_FOCUS_t focus = FocusUnder(light);
    MAT4D D, D01;
    ASSERT_EQ(ShadowLightMatrix(&D, focus, light, 0), 1);
    ASSERT_EQ(ShadowLightMatrix(&D01, focus, light, 1), 1);
    for (int i = 0; i < 4; ++i) {
        const struct {
            GROUND_POINT_t p;
            double y;
        } points[2] = {{focus.quad[i], focus.ground}, {focus.lifted[i], focus.top}};
        // The heights are copied from the focus unchanged, so the exact comparison with
        // focus.ground below tells the two rows apart.
        for (const auto& point : points) {
            const VEC3D a = At(D, point.p, point.y), b = At(D01, point.p, point.y);
            // The ground goes to the far end of the depth range, the casters'
            // top to the near end.
            EXPECT_NEAR(a.z, point.y == focus.ground ? 1.0 : -1.0, 1e-9);
            // Takes -1 to 0 and 1 to 1. Only z may depend on the depth range, so x and y are
            // compared as well.
            EXPECT_NEAR(b.z, 0.5 * a.z + 0.5, 1e-12);
            EXPECT_GE(b.z, -1e-9);
            EXPECT_LE(b.z, 1.0 + 1e-9);
            EXPECT_NEAR(b.x, a.x, 1e-12);
            EXPECT_NEAR(b.y, a.y, 1e-12);
        }
    }
}

TEST(ShadowGeometryLightMatrix, DegenerateFocusKeepsThePreviousMatrix)
{
    const VEC3D light{0.3, -1.0, 0.2};
    const GX_SHADOW_FOCUS_t good = FocusUnder(light);
    struct {
        const char* name;
        GX_SHADOW_FOCUS_t focus;
        VEC3D light;
    } cases[] = {
        {"all corners on one point", good, light},
        {"no height range", good, light},
        {"light along the ground", good, {1.0, 0.0, 0.0}},
        {"near and far edges on one line", good, light},
        {"corners not finite", good, light},
    };
    for (int i = 0; i < 4; ++i)
        cases[0].focus.quad[i] = {3.0, 4.0};
    cases[1].focus.top = cases[1].focus.ground;
    // The near edge is laid on the far one: the quad keeps its width but has no area.
    cases[3].focus.quad[0] = cases[3].focus.quad[3];
    cases[3].focus.quad[1] = cases[3].focus.quad[2];
    // One NaN is enough. Ordered comparisons with NaN are false, so a range check has to be
    // written so that false means refusal.
    cases[4].focus.quad[2].x = std::nan("");
    for (const auto& c : cases) {
        MAT4D D;
        // Sixteen different values, 42 to 57, so that a partly written or reordered matrix fails
        // the byte comparison.
        for (int k = 0; k < 16; ++k)
            D.m[k] = 42.0 + k;
        const MAT4D before = D;
        EXPECT_EQ(ShadowLightMatrix(&D, c.focus, c.light, 0), 0) << c.name;
        EXPECT_EQ(std::memcmp(D.m, before.m, sizeof(D.m)), 0) << c.name;
    }
}

} // namespace
