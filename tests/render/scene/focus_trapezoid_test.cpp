// The focus trapezoid and the ground line intersection.
#include "render/scene/focus_trapezoid.h"

#include "shadow_geometry_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FIT_CASE {
    GROUND_POINT_t rectangle[4];
    GROUND_POINT_t view[4];
    GROUND_POINT_t inner[4];
};

void Fit(const FIT_CASE& c, int32_t leftFaceFlag, GROUND_POINT_t out[4])
{
    std::memcpy(out, c.rectangle, sizeof(c.rectangle));
    const GROUND_POINT_t* P[4] = {&c.view[0], &c.view[1], &c.view[2], &c.view[3]};
    const GROUND_POINT_t* J[4] = {&c.inner[0], &c.inner[1], &c.inner[2], &c.inner[3]};
    FitFocusTrapezoid(out, P, J, leftFaceFlag);
}

// A view trapezoid widening away from the eye (heading +z), its far edge on
// the rectangle's far edge (the reference edge 2), inner points behind its
// near edge and off-centre towards +x.
const FIT_CASE kOneReference = {
    {{-2, 5}, {-2, -5}, {10, -5}, {10, 5}},
    {{0, 1}, {0, -1}, {10, -5}, {10, 5}},
    {{-2, 2.5}, {-2, 1.5}, {-1, 1.5}, {-1, 2.5}},
};

// Fits that give back one of their inputs: the rectangle, or the view quad
// when it already holds the inner points.
TEST(ShadowGeometryTrapezoid, FitsThatKeepAnInput)
{
    enum KEPT { RECTANGLE, VIEW };
    const struct {
        const char* name;
        FIT_CASE fit;
        int32_t leftFaceFlag;
        KEPT kept;
    } cases[] = {
        {"left face flag zero", kOneReference, 0, RECTANGLE},
        {"view quad holding the inner points",
         {
             {{0, 5}, {0, -5}, {10, -5}, {10, 5}},
             {{0, 1}, {0, -1}, {10, -5}, {10, 5}},
             {{1, 0.5}, {1, -0.5}, {2, -0.5}, {2, 0.5}},
         },
         1,
         VIEW},
        // The view quad runs along three rectangle edges; an inner point lies
        // right of its fourth edge.
        {"several reference edges",
         {
             {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
             {{0, 0}, {10, 0}, {10, 10}, {2, 10}},
             {{5, 4}, {6, 5}, {5, 6}, {0.5, 8}},
         },
         1,
         RECTANGLE},
        {"no reference edge",
         {
             {{-3, 6}, {-3, -6}, {11, -6}, {11, 6}},
             {{0, 1}, {0, -1}, {10, -5}, {10, 5}},
             {{-2, 2.5}, {-2, 1.5}, {-1, 1.5}, {-1, 2.5}},
         },
         1,
         RECTANGLE},
    };
    for (const auto& c : cases) {
        GROUND_POINT_t quad[4];
        Fit(c.fit, c.leftFaceFlag, quad);
        const GROUND_POINT_t* expected = c.kept == VIEW ? c.fit.view : c.fit.rectangle;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(quad[i], expected[i])) << c.name << ": Q" << i;
    }
}

TEST(ShadowGeometryTrapezoid, OneReferenceEdgeGivesASymmetricTrapezoid)
{
    GROUND_POINT_t quad[4];
    Fit(kOneReference, 1, quad);
    EXPECT_TRUE(IsCounterClockwise(quad, 4));
    // The parallel sides stay on the rectangle's near and far edges.
    EXPECT_NEAR(quad[0].z, -2.0, 1e-9);
    EXPECT_NEAR(quad[1].z, -2.0, 1e-9);
    EXPECT_NEAR(quad[2].z, 10.0, 1e-9);
    EXPECT_NEAR(quad[3].z, 10.0, 1e-9);
    // Symmetric about the bisector of the reference side Q2-Q3 (x = 0 here).
    const double axis = (quad[2].x + quad[3].x) * 0.5;
    EXPECT_NEAR(quad[0].x - axis, -(quad[1].x - axis), 1e-9);
    // The trapezoid still holds every view and inner point.
    for (const GROUND_POINT_t& p : kOneReference.view)
        EXPECT_TRUE(InsideWithin(quad, 4, p, 1e-9)) << "view point z " << p.z << " x " << p.x;
    for (const GROUND_POINT_t& p : kOneReference.inner)
        EXPECT_TRUE(InsideWithin(quad, 4, p, 1e-9)) << "inner point z " << p.z << " x " << p.x;
    // Before the symmetry the opposite side ran from the tangents' corners:
    // (-2, 2.5) on the +x side and the crossing of the other tangent with
    // z = -2. The symmetric side keeps both inside it (never shortened).
    const double tangentSlope = (1.5 - -5.0) / (-2.0 - 10.0);
    const double otherCorner = -5.0 + tangentSlope * (-2.0 - 10.0);
    const double lo = std::min(quad[0].x, quad[1].x), hi = std::max(quad[0].x, quad[1].x);
    EXPECT_LE(lo, std::min(2.5, otherCorner) + 1e-9);
    EXPECT_GE(hi, std::max(2.5, otherCorner) - 1e-9);
    EXPECT_NEAR(hi - lo, 2.0 * std::max(std::fabs(2.5 - axis), std::fabs(otherCorner - axis)), 1e-9);
}

TEST(ShadowGeometryTrapezoid, IntersectLines)
{
    GROUND_POINT_t X{7, 7};
    ASSERT_TRUE(IntersectLines2D({0, 0}, {1, 1}, {0, 4}, {1, -1}, &X));
    EXPECT_TRUE(Near(X, {2, 2}));
    X = {7, 7};
    EXPECT_FALSE(IntersectLines2D({0, 0}, {1, 1}, {0, 4}, {2, 2}, &X));
    EXPECT_TRUE(Near(X, {7, 7}));
}

} // namespace
