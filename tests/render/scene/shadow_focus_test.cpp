// The shadow focus as a whole: caster height range, the edge tightening to
// the caster footprints, the degenerate-edge widening and the failures.
#include "render/scene/shadow_focus.h"

#include "render/scene/caster_footprint.h"
#include "shadow_geometry_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

namespace {

// Runs the shadow focus on small sets of caster boxes and checks the ground quad, the lifted quad
// and the two heights it yields. Focus feeds a VIEW and a CASTERS list to ComputeShadowFocus, and
// FiniteRecord screens the outcome before geometry is compared. The height range and the quad
// widening, two steps with rules of their own, are also tested directly. Ground points are written
// z first, then x; corners 0 and 1 form the near edge, 2 and 3 the far one.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A camera 10 units up, looking down along +z.
struct VIEW {
    VEC3D eye{0, 10, -10};
    VEC3D target{0, 0, 10};
    double tanX = 0.6, tanY = 0.4, nearDistance = 1.0, farDistance = 200.0;
};

// Owns the boxes and frees them in the destructor. Copying is deleted so that two lists never free
// the same storage, and the list has to outlive the Focus call that reads it.
struct CASTERS {
    DYN_ARRAY<SHADOW_CASTER_BOX_t> boxes;
    CASTERS() = default;
    CASTERS(const CASTERS&) = delete;
    ~CASTERS() { boxes.Free(); }
    void Add(const SHADOW_CASTER_BOX_t& box) { *boxes.Push() = box; }
};

// Returns 1 when a focus was found and 0 otherwise. The default minNearWidth of 0 asks for no
// minimum, so an ordinary near edge keeps its length.
int32_t Focus(const VIEW& v, const CASTERS& casters, const VEC3D& light, GX_SHADOW_FOCUS_t* focus,
              double minNearWidth = 0.0)
{
    return ComputeShadowFocus(nullptr, focus, v.eye, v.target, 0.0, v.tanX, v.tanY, v.nearDistance, v.farDistance,
                              light, casters.boxes, 0, minNearWidth);
}

// Needed before comparisons by order or minimum, where a NaN could slip through unnoticed.
bool FiniteRecord(const GX_SHADOW_FOCUS_t& f)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(f.quad[i].z) || !std::isfinite(f.quad[i].x) || !std::isfinite(f.lifted[i].z) ||
            !std::isfinite(f.lifted[i].x))
            return false;
    return std::isfinite(f.ground) && std::isfinite(f.top);
}

TEST(ShadowGeometryFocus, HeightRange)
{
    // The margin added to the top is a float constant widened to double. The literal 0.0001 would
    // differ in the last digits and fail the exact comparisons.
    const double top0 = double(0.0001f);
    SHADOW_CASTER_BOX_t a = AxisBox(0, 1, 2, 5, 0, 1);
    SHADOW_CASTER_BOX_t b = AxisBox(0, 1, 1, 3, 0, 1);
    // Three spoiled heights still leave box b a corner at 1, so the range is min(2, 1) = 1 to
    // max(5, 3) = 5 plus the margin.
    b.corners[0].y = kNaN;
    b.corners[5].y = kInf;
    b.corners[6].y = -kInf;
    const SHADOW_CASTER_BOX_t boxes[2] = {a, b};
    double low = 7, high = 7;
    // With no boxes the outputs stay untouched, which the 7s reveal.
    EXPECT_EQ(ComputeCasterHeightRange(boxes, 0, &low, &high), 0);
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, 7);
    ASSERT_EQ(ComputeCasterHeightRange(boxes, 2, &low, &high), 1);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 5.0 + top0);
    SHADOW_CASTER_BOX_t none = AxisBox(0, 1, kNaN, kNaN, 0, 1);
    // A return of 1 means only that there were boxes. With no finite height, low keeps its
    // starting DBL_MAX, so a caller has to check the range as well.
    ASSERT_EQ(ComputeCasterHeightRange(&none, 1, &low, &high), 1);
    EXPECT_EQ(low, DBL_MAX);
}

TEST(ShadowGeometryFocus, NoCasterLeavesTheRecord)
{
    CASTERS casters;
    GX_SHADOW_FOCUS_t focus;
    // A non-zero fill makes any write show, even one of zeros. The snapshot is taken with memcpy
    // so that padding bytes match in the memcmp too.
    std::memset(&focus, 0x5A, sizeof(focus));
    GX_SHADOW_FOCUS_t before;
    std::memcpy(&before, &focus, sizeof(focus));
    EXPECT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &focus), 0);
    EXPECT_EQ(std::memcmp(&focus, &before, sizeof(focus)), 0);
}

TEST(ShadowGeometryFocus, FailuresTable)
{
    // Each case removes one thing the focus needs: a caster ahead of the eye at z = -10, a light
    // with a downward part to reach the ground, a view direction with a horizontal part, and a
    // finite height.
    struct {
        const char* name;
        VIEW view;
        SHADOW_CASTER_BOX_t box;
        VEC3D light;
    } cases[] = {
        {"caster behind the eye", VIEW{}, AxisBox(-1, 1, 0, 2, -40, -38), {0, -1, 0}},
        {"light along the ground", VIEW{}, AxisBox(-1, 1, 0, 2, 10, 12), {1, 0, 0}},
        {"vertical view", VIEW{{0, 10, 5}, {0, 0, 5}}, AxisBox(-1, 1, 0, 2, 4, 6), {0, -1, 0}},
        {"no finite caster height", VIEW{}, AxisBox(-1, 1, kNaN, kInf, 10, 12), {0, -1, 0}},
    };
    for (const auto& c : cases) {
        CASTERS casters;
        casters.Add(c.box);
        GX_SHADOW_FOCUS_t focus{};
        EXPECT_EQ(Focus(c.view, casters, c.light, &focus), 0) << c.name;
    }
}

TEST(ShadowGeometryFocus, FreeEdgesMoveInToTheFootprints)
{
    // For each unit of descent this light moves 0.2 in x and 0.1 in z, so a corner at height 2
    // lands 0.4 and 0.2 further on. The slant makes footprints differ from the box bases.
    const VEC3D light{0.2, -1.0, 0.1};
    CASTERS casters;
    casters.Add(AxisBox(-1, 1, 0, 2, 20, 22));
    casters.Add(AxisBox(2, 3, 0, 1, 30, 31));
    GX_SHADOW_FOCUS_t focus{};
    ASSERT_EQ(Focus(VIEW{}, casters, light, &focus), 1);
    ASSERT_TRUE(FiniteRecord(focus));
    // The signed distances below count as positive inside only for this winding.
    EXPECT_TRUE(IsCounterClockwise(focus.quad, 4));
    // Both footprints lie inside the quad and every edge touches one of them.
    double nearest[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    for (int32_t b = 0; b < casters.boxes.count; ++b) {
        GROUND_POINT_t hull[kFootprintHullCapacity];
        int32_t count = 0;
        ASSERT_EQ(BuildCasterFootprintHull(casters.boxes.data[b], light, focus.ground, hull, &count), 1);
        for (int32_t p = 0; p < count; ++p) {
            EXPECT_TRUE(InsideWithin(focus.quad, 4, hull[p], 1e-6)) << "box " << b << " corner " << p;
            for (int i = 0; i < 4; ++i) {
                const GROUND_POINT_t e = GroundSub(focus.quad[(i + 1) & 3], focus.quad[i]);
                // Signed distance of the hull corner from edge i. The smallest one over both boxes
                // must be 0: larger would mean a gap, and a negative one a corner cut off.
                const double d = Cross2(e, GroundSub(hull[p], focus.quad[i])) / std::sqrt(e.z * e.z + e.x * e.x);
                nearest[i] = std::min(nearest[i], d);
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(nearest[i], 0.0, 1e-6) << "edge " << i;
    // The lifted quad is the quad moved against the light up to the top:
    // light leaving a lifted corner lands on its quad corner.
    for (int i = 0; i < 4; ++i) {
        const VEC3D T{focus.lifted[i].x, focus.top, focus.lifted[i].z};
        EXPECT_TRUE(Near(DropAlongLight(T, light, focus.ground), focus.quad[i], 1e-9)) << "T" << i;
    }
}

TEST(ShadowGeometryFocus, CornersThatAreNotFiniteAreSkipped)
{
    SHADOW_CASTER_BOX_t box = AxisBox(-1, 1, 0, 2, 20, 22);
    // One corner loses its height and another its x. The remaining corners still span 0 to 2, so
    // ground and top come out as for the intact box.
    box.corners[4].y = kNaN;
    box.corners[6].x = kInf;
    CASTERS casters;
    casters.Add(box);
    GX_SHADOW_FOCUS_t focus{};
    ASSERT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &focus), 1);
    EXPECT_TRUE(FiniteRecord(focus));
    EXPECT_EQ(focus.ground, 0.0);
    EXPECT_EQ(focus.top, 2.0 + double(0.0001f));
}

TEST(ShadowGeometryFocus, CoveringFootprintKeepsTheQuad)
{
    CASTERS casters;
    // This footprint covers the whole quad, leaving no edge free to move in. It has to be added
    // first for the small box to go unused.
    casters.Add(AxisBox(-1000, 1000, 0, 1, -1000, 1000));
    casters.Add(AxisBox(-1, 1, 0, 1, 20, 22)); // never reached: the loop ended
    GX_SHADOW_FOCUS_t focus{};
    ASSERT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &focus), 1);
    EXPECT_TRUE(FiniteRecord(focus));
    // Wider than the small box's footprint on both sides.
    EXPECT_LT(std::min(focus.quad[1].x, focus.quad[2].x), -1.0);
    EXPECT_GT(std::max(focus.quad[0].x, focus.quad[3].x), 1.0);
}

TEST(ShadowGeometryFocus, MinimumNearWidth)
{
    CASTERS casters;
    casters.Add(AxisBox(-0.5, 0.5, 0, 0.5, 20, 21));
    GX_SHADOW_FOCUS_t focus{};
    ASSERT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &focus, 0.0), 1);
    const double natural = std::hypot(focus.quad[1].z - focus.quad[0].z, focus.quad[1].x - focus.quad[0].x);
    // With a natural width of 0 the factors 3 and 0.5 below would both ask for 0 and prove
    // nothing.
    ASSERT_GT(natural, 0.0);
    GX_SHADOW_FOCUS_t wide{};
    ASSERT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &wide, natural * 3.0), 1);
    EXPECT_NEAR(std::hypot(wide.quad[1].z - wide.quad[0].z, wide.quad[1].x - wide.quad[0].x), natural * 3.0, 1e-9);
    GX_SHADOW_FOCUS_t narrow{};
    // A minimum below the natural width must change nothing; it is a lower limit, not a target.
    ASSERT_EQ(Focus(VIEW{}, casters, {0, -1, 0}, &narrow, natural * 0.5), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(narrow.quad[i], focus.quad[i])) << "Q" << i;
}

TEST(ShadowGeometryFocus, WidenTable)
{
    // Coincident corners are parted by 0.2 each way along the opposite edge, even with a minimum
    // of 0, and in the direction that keeps the winding. Growth to a minimum is centred: from
    // width 2 to 4, each near corner moves out by (4 - 2) / 2 = 1.
    struct {
        const char* name;
        GROUND_POINT_t quad[4];
        double minNearWidth;
        GROUND_POINT_t expected[4];
    } cases[] = {
        {"coincident near corners move apart along the far edge",
         {{0, 0}, {0, 0}, {10, -5}, {10, 5}}, 0.0, {{0, 0.2}, {0, -0.2}, {10, -5}, {10, 5}}},
        {"coincident far corners move apart along the near edge",
         {{0, 5}, {0, -5}, {10, 1}, {10, 1}}, 0.0, {{0, 5}, {0, -5}, {10, 0.8}, {10, 1.2}}},
        {"near edge grown to the minimum width",
         {{0, 1}, {0, -1}, {10, -5}, {10, 5}}, 4.0, {{0, 2}, {0, -2}, {10, -5}, {10, 5}}},
        {"minimum width 0 never widens",
         {{0, 1}, {0, -1}, {10, -5}, {10, 5}}, 0.0, {{0, 1}, {0, -1}, {10, -5}, {10, 5}}},
        {"a longer near edge is unchanged",
         {{0, 1}, {0, -1}, {10, -5}, {10, 5}}, 1.5, {{0, 1}, {0, -1}, {10, -5}, {10, 5}}},
    };
    for (const auto& c : cases) {
        GROUND_POINT_t q[4];
        // The widening works in place, so it gets a copy and the table stays as written.
        std::memcpy(q, c.quad, sizeof(q));
        WidenFocusQuad(q, c.minNearWidth);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(q[i], c.expected[i], 1e-12)) << c.name << ": Q" << i << " z " << q[i].z << " x " << q[i].x;
    }
}

} // namespace
