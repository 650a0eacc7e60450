// The exact segment crossing test and its fixed-point wrapper.
#include "render/scene/segment_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the crossing test of two segments P->Q and E->F on integer points, then the wrapper that
// first rounds ground points to a grid of 1/1024 unit. Exact derives the direction vectors and
// gathers the outputs, so the option table holds just end points, options and the expected
// outcome. The integer results then serve as the reference for the fixed-point wrapper, which must
// find the same crossing parameter but keeps its denominator positive. The tests share no state
// and can run in any order.
struct SEGMENTS {
    IPOINT2_t P, Q, E, F;
};

// The crossing lies at t = tNum / den along P->Q and at s = sNum / den along E->F. Both fractions
// share den, which is 0 for a counted collinear overlap, so test den before dividing.
struct EXACT_RESULT {
    int32_t result;
    int64_t tNum, den, sNum;
};

// V and U must be Q - P and F - E of the very points passed, since the callee takes ends and
// directions side by side.
EXACT_RESULT Exact(const SEGMENTS& s, uint32_t options)
{
    EXACT_RESULT r{0, 0, 0, 0};
    const IPOINT2_t V{s.Q.x - s.P.x, s.Q.y - s.P.y};
    const IPOINT2_t U{s.F.x - s.E.x, s.F.y - s.E.y};
    r.result = IntersectSegmentsExact(s.P, s.Q, s.E, s.F, options, &r.tNum, &r.den, &r.sNum, V, U);
    return r;
}

TEST(ShadowGeometrySegments, OptionsTable)
{
    // E->F runs from (0, 10) to (10, 0) unless the case says otherwise.
    const IPOINT2_t E{0, 10}, F{10, 0};
    // The cases at (10, 0) show why each end opens separately: with SEGX_OPEN_END_2 the point is
    // refused as F of one edge and accepted as E of the next, so a line through a shared corner
    // counts once.
    struct {
        const char* name;
        SEGMENTS segments;
        uint32_t options;
        // The sign is opposite to that of V.x * U.y - V.y * U.x. The first case has 10 * -10 - 10
        // * 10 = -200 and gives 1; swapping P and Q negates the product and gives -1.
        int32_t result;
        double t, s; // checked for a proper crossing
    } cases[] = {
        {"interior crossing", {{0, 0}, {10, 10}, E, F}, 0, 1, 0.5, 0.5},
        {"interior crossing, reversed first segment ends left", {{10, 10}, {0, 0}, E, F}, 0, -1, 0.5, 0.5},
        {"directed refuses a first segment ending left", {{10, 10}, {0, 0}, E, F}, SEGX_DIRECTED, 0, 0, 0},
        {"directed keeps a first segment ending right", {{0, 0}, {10, 10}, E, F}, SEGX_DIRECTED, 1, 0.5, 0.5},
        {"Q on the second segment: t = 1 accepted", {{0, 0}, {5, 5}, E, F}, 0, 1, 1.0, 0.5},
        {"Q on the second segment: t = 1 refused when open", {{0, 0}, {5, 5}, E, F}, SEGX_OPEN_END_1, 0, 0, 0},
        {"P on the second segment: t = 0 accepted", {{5, 5}, {10, 10}, E, F}, 0, 1, 0.0, 0.5},
        {"P on the second segment: t = 0 refused when open", {{5, 5}, {10, 10}, E, F}, SEGX_OPEN_START_1, 0, 0, 0},
        {"crossing at F refused with an open end", {{5, -5}, {15, 5}, E, F}, SEGX_OPEN_END_2, 0, 0, 0},
        {"crossing at F accepted with a closed end", {{5, -5}, {15, 5}, E, F}, 0, 1, 0.5, 1.0},
        {"the same point as E of the next edge accepted", {{5, -5}, {15, 5}, {10, 0}, {10, 10}}, SEGX_OPEN_END_2, -1,
         0.5, 0.0},
        {"crossing at E refused with an open start", {{5, -5}, {15, 5}, {10, 0}, {10, 10}}, SEGX_OPEN_START_2, 0, 0,
         0},
        {"crossing at E accepted with the other den sign", {{15, 5}, {5, -5}, {10, 0}, {10, 10}}, SEGX_OPEN_END_2, 1,
         0.5, 0.0},
        {"beyond the first segment", {{0, 0}, {4, 4}, E, F}, 0, 0, 0, 0},
        {"beyond the second segment", {{11, -11}, {21, -1}, E, F}, 0, 0, 0, 0},
        {"parallel distinct", {{0, 0}, {10, -10}, E, F}, 0, 0, 0, 0},
        {"parallel distinct with overlap counting", {{0, 0}, {10, -10}, E, F}, SEGX_COLLINEAR_OVERLAP, 0, 0, 0},
        {"collinear overlap not counted", {{0, 0}, {5, 0}, {3, 0}, {10, 0}}, 0, 0, 0, 0},
        {"collinear overlap counted", {{0, 0}, {5, 0}, {3, 0}, {10, 0}}, SEGX_COLLINEAR_OVERLAP, 1, 0, 0},
        {"collinear ends touching counted", {{0, 0}, {3, 0}, {3, 0}, {10, 0}}, SEGX_COLLINEAR_OVERLAP, 1, 0, 0},
        {"collinear touching at E, first reversed", {{3, 0}, {0, 0}, {3, 0}, {10, 0}}, SEGX_COLLINEAR_OVERLAP, 1, 0,
         0},
        {"collinear apart", {{0, 0}, {2, 0}, {3, 0}, {10, 0}}, SEGX_COLLINEAR_OVERLAP, 0, 0, 0},
        {"collinear overlap ignores the open ends", {{0, 0}, {3, 0}, {3, 0}, {10, 0}},
         SEGX_COLLINEAR_OVERLAP | SEGX_OPEN_END_1 | SEGX_OPEN_START_2, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const EXACT_RESULT r = Exact(c.segments, c.options);
        EXPECT_EQ(r.result, c.result) << c.name;
        // The t and s of refused cases are fillers, not expectations.
        if (r.result == 0)
            continue;
        // An overlap has no single crossing point, hence no quotient to compare.
        if (c.options & SEGX_COLLINEAR_OVERLAP && r.den == 0)
            continue;
        // An assertion, because the next lines divide by den. Comparing quotients lets numerator
        // and den carry either sign.
        ASSERT_NE(r.den, 0) << c.name;
        EXPECT_DOUBLE_EQ(double(r.tNum) / double(r.den), c.t) << c.name;
        EXPECT_DOUBLE_EQ(double(r.sNum) / double(r.den), c.s) << c.name;
    }
}

// Here V = (5, 0) and U = (7, 0), whose cross product is 0: the result alone tells the overlap.
TEST(ShadowGeometrySegments, CollinearOverlapReportsNoDenominator)
{
    const EXACT_RESULT r = Exact({{0, 0}, {5, 0}, {3, 0}, {10, 0}}, SEGX_COLLINEAR_OVERLAP);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.den, 0);
}

TEST(ShadowGeometrySegments, IntWrapperMatchesExact)
{
    // V = (19, -7) and U = (-1, 20) have the cross product 380 - 7 = 373, and the segments cross
    // at t = 168/373, s = 165/373, well away from the ends.
    const SEGMENTS s{{-7, 3}, {12, -4}, {2, -9}, {1, 11}};
    int64_t tNum = 0, den = 0;
    const int32_t result = IntersectSegmentsInt(s.P, s.Q, s.E, s.F, 0, &tNum, &den);
    const EXACT_RESULT r = Exact(s, 0);
    ASSERT_NE(result, 0);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(tNum, r.tNum);
    EXPECT_EQ(den, r.den);
}

TEST(ShadowGeometrySegments, FixedPointGridRoundsTiesToEven)
{
    // One grid step. Halves of it are exact in a double, so the cases are true ties: 0.5 goes to
    // 0, while 1.5 and 2.5 both go to 2.
    const double u = 1.0 / 1024.0;
    struct {
        double value;
        int32_t grid;
    } cases[] = {{0.5 * u, 0}, {1.5 * u, 2}, {2.5 * u, 2}, {-0.5 * u, 0}, {-1.5 * u, -2}, {3.49 * u, 3},
                 {1.0, 1024}, {-1048575.0, -1048575 * 1024}};
    for (const auto& c : cases) {
        IPOINT2_t p{};
        // Ground z becomes the grid's x and ground x its y. Opposite values expose a swap of the
        // two and test each tie with both signs.
        ASSERT_TRUE(GroundPointToFixed({c.value, -c.value}, &p)) << c.value;
        EXPECT_EQ(p.x, c.grid) << "z " << c.value;
        EXPECT_EQ(p.y, -c.grid) << "x " << -c.value;
    }
}

TEST(ShadowGeometrySegments, FixedPointDenominatorIsNeverNegative)
{
    // All coordinates are multiples of 1/1024, so rounding changes nothing. Swapping the ends of
    // one segment negates the cross product; swapping a and b also turns t into 1 - t.
    const GROUND_POINT_t a{0.25, -3.0}, b{7.5, 4.125}, c{5.0, -2.0}, d{-1.0, 6.0};
    // Every order of the four ends: the crossing parameter stays that of the
    // integer test, with den >= 0.
    const GROUND_POINT_t* orders[4][4] = {{&a, &b, &c, &d}, {&b, &a, &c, &d}, {&a, &b, &d, &c}, {&b, &a, &d, &c}};
    for (int i = 0; i < 4; ++i) {
        const auto& o = orders[i];
        int64_t tNum = 0, den = 0;
        const int32_t result = IntersectSegmentsFixed(*o[0], *o[1], *o[2], *o[3], 0, &tNum, &den);
        ASSERT_NE(result, 0) << "order " << i;
        EXPECT_GT(den, 0) << "order " << i;
        IPOINT2_t p, q, e, f;
        GroundPointToFixed(*o[0], &p);
        GroundPointToFixed(*o[1], &q);
        GroundPointToFixed(*o[2], &e);
        GroundPointToFixed(*o[3], &f);
        int64_t tInt = 0, denInt = 0;
        IntersectSegmentsInt(p, q, e, f, 0, &tInt, &denInt);
        // The integer den may be negative here, so only the quotients can agree.
        EXPECT_DOUBLE_EQ(double(tNum) / double(den), double(tInt) / double(denInt)) << "order " << i;
    }
}

TEST(ShadowGeometrySegments, FixedPointRangeAndSameGridPoint)
{
    // The bound 1048576 is 2^20 units, or 2^30 grid steps, and is itself refused.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char* name;
        GROUND_POINT_t P;
        int32_t result;
    } cases[] = {
        {"inside the range", {-1048575.0, 0.0}, 1},
        {"at the range's bound", {-1048576.0, 0.0}, 0},
        {"beyond the range", {-3.0e6, 0.0}, 0},
        {"infinite", {-inf, 0.0}, 0},
        {"not a number", {nan, 0.0}, 0},
    };
    for (const auto& c : cases) {
        int64_t tNum = 0, den = 0;
        // Only zero against non-zero is compared, so a 1 in the table stands for a crossing of
        // either sign.
        EXPECT_EQ(IntersectSegmentsFixed(c.P, {10.0, 0.0}, {0.0, -5.0}, {0.0, 5.0}, 0, &tNum, &den) != 0,
                  c.result != 0)
            << c.name;
    }
    // Two ends on one grid point: a segment of no length, no crossing.
    int64_t tNum = 0, den = 0;
    // 0.0001 * 1024 is about 0.1, which rounds to 0. The point lies on the second segment, so the
    // missing length is what refuses it.
    EXPECT_EQ(IntersectSegmentsFixed({0.0, 0.0}, {0.0001, 0.0001}, {0.0, -5.0}, {0.0, 5.0}, 0, &tNum, &den), 0);
}

} // namespace
