// Exact segment crossing on the integer grid. Every coordinate difference is
// a 32-bit value and every product a 64-bit one: with the grid's coordinates
// inside +-2^30 (the fixed-point wrapper guarantees it) no product or cross
// product can overflow.
#include "render/scene/segment_intersection.h"

#include "core/log.h"

#include <atomic>
#include <cmath>

namespace {

IPOINT2_t SubPoints(IPOINT2_t a, IPOINT2_t b)
{
    // Modular on overflow (C++20); the callers keep their points in range.
    return {int32_t(uint32_t(a.x) - uint32_t(b.x)), int32_t(uint32_t(a.y) - uint32_t(b.y))};
}

int64_t Cross(IPOINT2_t a, IPOINT2_t b) { return int64_t(a.x) * b.y - int64_t(a.y) * b.x; }
int64_t DotPoints(IPOINT2_t a, IPOINT2_t b) { return int64_t(a.x) * b.x + int64_t(a.y) * b.y; }

bool OppositeSigns(int64_t a, int64_t b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

// The sign and range tests of one parameter num / den against [0, 1] with
// its two open-end options.
bool ParameterAccepted(int64_t num, int64_t den, bool openStart, bool openEnd)
{
    if (openStart ? (num == 0 || OppositeSigns(num, den)) : OppositeSigns(num, den))
        return false;
    // |den| and |num| are below 2^63: the products behind them are.
    const int64_t n = num < 0 ? -num : num;
    const int64_t d = den < 0 ? -den : den;
    return openEnd ? n < d : n <= d;
}

std::atomic<int> g_rangeLogged{0};

} // namespace

int32_t IntersectSegmentsExact(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                               int64_t* den, int64_t* sNum, IPOINT2_t V, IPOINT2_t U)
{
    (void)F;
    const IPOINT2_t p = SubPoints(P, E);
    const IPOINT2_t q = SubPoints(Q, E);
    const int64_t side = Cross(q, U);
    const int32_t result = side > 0 ? -1 : 1;
    if ((options & SEGX_DIRECTED) && side > 0)
        return 0;
    *den = Cross(V, U);
    if (*den == 0) {
        if (side != 0 || !(options & SEGX_COLLINEAR_OVERLAP))
            return 0;
        const int64_t a = DotPoints(U, p), b = DotPoints(U, q), len2 = DotPoints(U, U);
        const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
        return hi >= 0 && lo <= len2 ? 1 : 0;
    }
    *sNum = Cross(V, p);
    if (!ParameterAccepted(*sNum, *den, options & SEGX_OPEN_START_2, options & SEGX_OPEN_END_2))
        return 0;
    const int64_t t = Cross(U, p);
    if (!ParameterAccepted(t, *den, options & SEGX_OPEN_START_1, options & SEGX_OPEN_END_1))
        return 0;
    *tNum = t;
    return result;
}

int32_t IntersectSegmentsInt(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                             int64_t* den)
{
    int64_t sNum = 0;
    return IntersectSegmentsExact(P, Q, E, F, options, tNum, den, &sNum, SubPoints(Q, P), SubPoints(F, E));
}

bool GroundPointToFixed(const GROUND_POINT_t& point, IPOINT2_t* out)
{
    const double coordinates[2] = {point.z, point.x};
    int32_t grid[2];
    for (int i = 0; i < 2; ++i) {
        const double c = coordinates[i];
        // The bound itself is out: two points at +-2^20 would differ by 2^31.
        if (!(c > -kSegmentFixedRange && c < kSegmentFixedRange))
            return false;
        // Ties to even under the default rounding mode; rint rather than
        // nearbyint, which saves and restores the floating-point state at
        // every call (the inexact flag it spares is read by nobody here).
        grid[i] = int32_t(std::rint(c * 1024.0));
    }
    *out = {grid[0], grid[1]};
    return true;
}

int32_t IntersectSegmentsGrid(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                              int64_t* den)
{
    const int32_t result = IntersectSegmentsInt(P, Q, E, F, options, tNum, den);
    if (result != 0 && *den < 0) {
        *tNum = -*tNum;
        *den = -*den;
    }
    return result;
}

void LogGroundPointOutOfRange()
{
    if (g_rangeLogged.exchange(1) == 0)
        LogPrintf("Shadow focus: a ground point lies beyond +-%.0f units or is not finite; its segments are "
                  "taken as not crossing\n",
                  kSegmentFixedRange);
}

int32_t IntersectSegmentsFixed(const GROUND_POINT_t& P, const GROUND_POINT_t& Q, const GROUND_POINT_t& E,
                               const GROUND_POINT_t& F, uint32_t options, int64_t* tNum, int64_t* den)
{
    IPOINT2_t p, q, e, f;
    if (!GroundPointToFixed(P, &p) || !GroundPointToFixed(Q, &q) || !GroundPointToFixed(E, &e) ||
        !GroundPointToFixed(F, &f)) {
        LogGroundPointOutOfRange();
        return 0;
    }
    return IntersectSegmentsGrid(p, q, e, f, options, tNum, den);
}
