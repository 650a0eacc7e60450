// Caster footprint hulls and their clipping against the focus quad.
#include "render/scene/caster_footprint.h"

#include "shadow_geometry_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each box is dropped along the light onto the ground at height 0. For the light (1, -1, 0) the
// cube's top moves by 1 in x, so the outline spans x 0..2 and z 0..1: still four corners. A z part
// of 0.5 moves the top sideways as well and gives six. An outline without area, or a light that
// never comes down to the ground, gives result 0.
TEST(ShadowGeometryFootprint, HullTable)
{
    struct {
        const char* name;
        SHADOW_CASTER_BOX_t box;
        VEC3D light;
        int32_t result;
        int32_t count;
    } cases[] = {
        {"vertical light on an upright box: its outline", AxisBox(0, 1, 0, 2, 0, 1), kDown, 1, 4},
        {"oblique light on a cube: a hexagon", AxisBox(0, 1, 0, 1, 0, 1), {1.0, -1.0, 0.5}, 1, 6},
        {"light along one axis of the cube: a rectangle", AxisBox(0, 1, 0, 1, 0, 1), {1.0, -1.0, 0.0}, 1, 4},
        {"a flat box seen edge-on", AxisBox(0, 1, 0, 1, 0, 0), kDown, 0, 0},
        {"a light along the ground", AxisBox(0, 1, 0, 1, 0, 1), {1.0, 0.0, 0.0}, 0, 0},
    };
    for (const auto& c : cases) {
        GROUND_POINT_t hull[kFootprintHullCapacity];
        int32_t count = 0;
        EXPECT_EQ(BuildCasterFootprintHull(c.box, c.light, 0.0, hull, &count), c.result) << c.name;
        // Without a hull neither the count nor the points are looked at.
        if (c.result == 0)
            continue;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_TRUE(IsCounterClockwise(hull, count)) << c.name;
        // The hull holds every dropped corner.
        for (const VEC3D& corner : c.box.corners)
            EXPECT_TRUE(InsideWithin(hull, count, DropAlongLight(corner, c.light, 0.0), 1e-9)) << c.name;
    }
}

TEST(ShadowGeometryFootprint, VerticalLightGivesTheBoxCorners)
{
    GROUND_POINT_t hull[kFootprintHullCapacity];
    int32_t count = 0;
    ASSERT_EQ(BuildCasterFootprintHull(AxisBox(2, 3, 1, 5, -1, 4), kDown, 0.0, hull, &count), 1);
    ASSERT_EQ(count, 4);
    // Ground points are written z first, then x, while the box is given as x, y and z ranges: x
    // 2..3 and z -1..4 give {-1, 2} as the lowest corner.
    const GROUND_POINT_t expected[4] = {{-1, 2}, {-1, 3}, {4, 3}, {4, 2}};
    for (const GROUND_POINT_t& e : expected) {
        bool found = false;
        for (int32_t i = 0; i < count; ++i)
            found = found || Near(hull[i], e);
        EXPECT_TRUE(found) << "corner z " << e.z << " x " << e.x;
    }
    // The pivot (smallest x, then smallest z) comes first.
    EXPECT_TRUE(Near(hull[0], {-1, 2}));
}

// The focus quad [0, 10] x [0, 10], counter-clockwise in (z, x).
const GROUND_POINT_t kQuad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(ShadowGeometryFootprint, ClipTable)
{
    struct {
        const char* name;
        SHADOW_CASTER_BOX_t box; // x range, then z range (ground coordinates)
        // Bit i stands for the quad's edge from corner i to the next one: edges 1 and 2 give 2 + 4
        // = 6.
        uint32_t edgeMask;
        // Counts crossings and footprint corners inside the quad, not the quad's own corners. Over
        // Q2 that is one crossing on each of two edges and the corner (8, 8), so 3; a footprint
        // covering the quad marks all four edges yet adds no point.
        int32_t count;
        // A value of -1 leaves the final inside state unchecked.
        int32_t inside;
    } cases[] = {
        {"footprint inside: its corners, no edge", AxisBox(4, 6, 0, 1, 4, 6), 0u, 4, 1},
        {"footprint outside", AxisBox(4, 6, 0, 1, 20, 22), 0u, 0, 0},
        {"footprint covering the quad", AxisBox(-1, 11, 0, 1, -1, 11), 15u, 0, -1},
        {"footprint over corner Q2: edges 1 and 2", AxisBox(8, 12, 0, 1, 8, 12), 6u, 3, -1},
        {"footprint across edge 1 with two corners inside", AxisBox(4, 6, 0, 1, 8, 12), 2u, 4, -1},
        {"edges entering and leaving: edges 1 and 3", AxisBox(4, 6, 0, 1, -2, 12), 10u, 4, 0},
    };
    for (const auto& c : cases) {
        GROUND_POINT_t points[kFocusClipCapacity];
        FOCUS_CLIP_t record{0, kFocusClipCapacity, points, 0u, 0, 0};
        ClipFootprintAgainstFocus(nullptr, kQuad, c.box, kDown, 0.0, &record, 0);
        EXPECT_EQ(record.edgeMask, c.edgeMask) << c.name;
        EXPECT_EQ(record.count, c.count) << c.name;
        if (c.inside >= 0) {
            EXPECT_EQ(record.inside, c.inside) << c.name;
        }
        for (int32_t i = 0; i < record.count; ++i)
            EXPECT_TRUE(InsideWithin(kQuad, 4, points[i], 1e-9)) << c.name << ": point " << i;
    }
}

TEST(ShadowGeometryFootprint, CrossingPointsLieOnTheEdges)
{
    GROUND_POINT_t points[kFocusClipCapacity];
    FOCUS_CLIP_t record{0, kFocusClipCapacity, points, 0u, 0, 0};
    ClipFootprintAgainstFocus(nullptr, kQuad, AxisBox(4, 6, 0, 1, -2, 12), kDown, 0.0, &record, 0);
    ASSERT_EQ(record.count, 4);
    // All four footprint corners lie outside, at z -2 and 12, so the points are just the places
    // where its two long sides, x = 4 and x = 6, meet z = 0 and z = 10.
    std::vector<GROUND_POINT_t> expected = {{0, 4}, {10, 4}, {0, 6}, {10, 6}};
    for (const GROUND_POINT_t& e : expected) {
        bool found = false;
        for (int32_t i = 0; i < record.count; ++i)
            found = found || Near(points[i], e, 1e-6);
        EXPECT_TRUE(found) << "crossing z " << e.z << " x " << e.x;
    }
}

TEST(ShadowGeometryFootprint, HullCornerOnAQuadCornerCountsOnce)
{
    // The footprint's corner lies exactly on Q1 = (10, 0): its edges cross
    // edge 1 (which starts there) and not edge 0 (which ends there).
    GROUND_POINT_t points[kFocusClipCapacity];
    FOCUS_CLIP_t record{0, kFocusClipCapacity, points, 0u, 0, 0};
    const GROUND_POINT_t hull[3] = {{10, 0}, {14, 2}, {12, -4}};
    // Counter-clockwise in (z, x): reorder when needed.
    GROUND_POINT_t ordered[3] = {hull[0], hull[1], hull[2]};
    // As listed, the edges (4, 2) and (-2, -6) give 4 * -6 - 2 * -2 = -20, a clockwise turn, so
    // the last two points change places.
    if (Cross2(GroundSub(hull[1], hull[0]), GroundSub(hull[2], hull[1])) < 0.0)
        std::swap(ordered[1], ordered[2]);
    ClipHullAgainstQuad(kQuad, ordered, 3, &record);
    EXPECT_EQ(record.edgeMask & 1u, 0u);
    EXPECT_EQ(record.edgeMask & 2u, 2u);
}

// The walk of the footprint's edges as the clipping defines it, crossing
// test by crossing test, for comparison with the clipping's shortcuts.
void ReferenceWalk(const GROUND_POINT_t quad[4], const GROUND_POINT_t* hull, int32_t count, FOCUS_CLIP_t* record)
{
    record->inside = PointInConvexPolygon(quad, 4, hull[0]) ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        // One crossing changes sides; a segment that enters and leaves again, or meets nothing,
        // ends on the side where it began.
        if (ClipSegmentAgainstQuad(quad, hull[i], hull[(i + 1) % count], record) == 1)
            record->inside = !record->inside;
        // By now the state describes the segment's end point, so each hull corner is considered
        // once, as the end of the segment that reaches it.
        if (record->inside)
            record->Append(hull[(i + 1) % count]);
    }
}

TEST(ShadowGeometryFootprint, ShortcutsMatchTheEdgeWalk)
{
    // A trapezoid quad and boxes of every size around it, near its edges
    // too (a fixed pseudo-random sequence).
    const GROUND_POINT_t quad[4] = {{0, -2}, {12, -7}, {12, 9}, {0, 3}};
    uint32_t seed = 12345u;
    auto next = [&seed](double lo, double hi) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The upper 24 bits divided by 2^24 give a fraction from 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(seed >> 8) / double(1u << 24);
    };
    // Tallies of what the sequence produced: any edge met counts as crossing, otherwise points
    // mean inside and none means outside. Without them the comparison could pass while missing a
    // case.
    int inside = 0, outside = 0, crossing = 0;
    for (int n = 0; n < 400; ++n) {
        const double x = next(-10, 12), z = next(-4, 16), w = next(0.01, 6), d = next(0.01, 6);
        GROUND_POINT_t hull[kFootprintHullCapacity];
        int32_t count = 0;
        if (!BuildCasterFootprintHull(AxisBox(x, x + w, 0, 1, z, z + d), kDown, 0.0, hull, &count))
            continue;
        GROUND_POINT_t a[kFocusClipCapacity], b[kFocusClipCapacity];
        FOCUS_CLIP_t fast{0, kFocusClipCapacity, a, 0u, 0, 0}, walk{0, kFocusClipCapacity, b, 0u, 0, 0};
        ClipHullAgainstQuad(quad, hull, count, &fast);
        ReferenceWalk(quad, hull, count, &walk);
        // Has to stop the test on a mismatch, because the loop below reads both arrays up to the
        // fast count.
        ASSERT_EQ(fast.count, walk.count) << "box " << n;
        EXPECT_EQ(fast.edgeMask, walk.edgeMask) << "box " << n;
        EXPECT_EQ(fast.inside, walk.inside) << "box " << n;
        // The tolerance of zero asks for the very same points in the same order, not merely close
        // ones.
        for (int32_t i = 0; i < fast.count; ++i)
            EXPECT_TRUE(Near(a[i], b[i], 0.0)) << "box " << n << " point " << i;
        (walk.edgeMask ? crossing : walk.count ? inside : outside)++;
    }
    // The sequence reaches all three cases.
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 10);
    EXPECT_GT(crossing, 10);
}

TEST(ShadowGeometryFootprint, NoHullLeavesTheRecord)
{
    GROUND_POINT_t points[kFocusClipCapacity] = {{1, 2}};
    // The record starts with values that differ from a cleared one, so a reset would show. The box
    // has no depth in z (5 to 5) and therefore no hull.
    FOCUS_CLIP_t record{1, kFocusClipCapacity, points, 4u, 1, 0};
    ClipFootprintAgainstFocus(nullptr, kQuad, AxisBox(4, 6, 0, 1, 5, 5), kDown, 0.0, &record, 0);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.edgeMask, 4u);
    EXPECT_EQ(record.inside, 1);
}

TEST(ShadowGeometryFootprint, FullRecordStopsAppending)
{
    GROUND_POINT_t points[4];
    // The capacity is 2 although this footprint yields four crossings. Further points are dropped,
    // but the edge mask is still completed: 2 + 8 = 10.
    FOCUS_CLIP_t record{0, 2, points, 0u, 0, 0};
    ClipFootprintAgainstFocus(nullptr, kQuad, AxisBox(4, 6, 0, 1, -2, 12), kDown, 0.0, &record, 0);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.edgeMask, 10u);
}

} // namespace
