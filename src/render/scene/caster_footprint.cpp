// Caster footprints: hull by a Graham scan around the lowest-x point, then
// exact crossing tests of its edges with the focus quad's edges.
#include "render/scene/caster_footprint.h"

#include "render/scene/segment_intersection.h"
#include "render/scene/shadow_debug_draw.h"

#include <cmath>
#include <utility>

int32_t BuildCasterFootprintHull(const SHADOW_CASTER_BOX_t& box, const VEC3D& light, double h,
                                 GROUND_POINT_t hull[kFootprintHullCapacity], int32_t* count)
{
    if (!(light.y != 0.0) || !std::isfinite(light.y))
        return 0;
    // Corners that do not land on the ground at a finite place are left out.
    GROUND_POINT_t points[8];
    int32_t n = 0;
    for (const VEC3D& corner : box.corners) {
        const GROUND_POINT_t p = DropAlongLight(corner, light, h);
        if (std::isfinite(p.z) && std::isfinite(p.x))
            points[n++] = p;
    }
    if (n < 3)
        return 0;
    int32_t pivot = 0;
    for (int32_t i = 1; i < n; ++i)
        if (points[i].x < points[pivot].x || (points[i].x == points[pivot].x && points[i].z < points[pivot].z))
            pivot = i;
    std::swap(points[0], points[pivot]);
    const GROUND_POINT_t p0 = points[0];
    // Insertion sort by angle about the pivot, nearer first on one ray.
    auto before = [&p0](const GROUND_POINT_t& a, const GROUND_POINT_t& b) {
        const GROUND_POINT_t da = GroundSub(a, p0), db = GroundSub(b, p0);
        const double c = Cross2(da, db);
        if (c != 0.0)
            return c > 0.0;
        return da.z * da.z + da.x * da.x <= db.z * db.z + db.x * db.x;
    };
    for (int32_t i = 2; i < n; ++i)
        for (int32_t j = i; j > 1 && !before(points[j - 1], points[j]); --j)
            std::swap(points[j - 1], points[j]);
    int32_t kept = 1;
    for (int32_t i = 1; i < n; ++i) {
        const GROUND_POINT_t d = GroundSub(points[i], points[kept - 1]);
        if (std::fabs(d.z) < 0.001 && std::fabs(d.x) < 0.001)
            continue;
        points[kept++] = points[i];
    }
    if (kept < 3)
        return 0;
    int32_t m = 0;
    for (int32_t i = 0; i < 3; ++i)
        hull[m++] = points[i];
    for (int32_t i = 3; i < kept; ++i) {
        const GROUND_POINT_t& P = points[i];
        // Two points at least stay: the pivot is never removed.
        while (m >= 2 && Cross2(GroundSub(hull[m - 1], hull[m - 2]), GroundSub(P, hull[m - 1])) <= 0.0)
            --m;
        if (m == kFootprintHullCapacity)
            return 0;
        hull[m++] = P;
    }
    *count = m;
    return 1;
}

namespace {

// The crossings of A->B (a->b on the grid) with the quad's edges (q on the grid).
int32_t ClipGridSegment(const IPOINT2_t q[4], const GROUND_POINT_t& A, const GROUND_POINT_t& B, IPOINT2_t a,
                        IPOINT2_t b, FOCUS_CLIP_t* record)
{
    int32_t crossings = 0;
    for (int32_t e = 0; e < 4; ++e) {
        int64_t tNum = 0, den = 0;
        if (!IntersectSegmentsGrid(a, b, q[e], q[(e + 1) & 3], SEGX_OPEN_END_2, &tNum, &den) || den == 0)
            continue;
        const double t = double(tNum) / double(den);
        record->Append({A.z + t * (B.z - A.z), A.x + t * (B.x - A.x)});
        record->edgeMask |= 1u << e;
        if (++crossings == 2)
            return 2;
    }
    return crossings;
}

bool QuadToGrid(const GROUND_POINT_t quad[4], IPOINT2_t q[4])
{
    for (int e = 0; e < 4; ++e)
        if (!GroundPointToFixed(quad[e], &q[e]))
            return false;
    return true;
}

} // namespace

int32_t ClipSegmentAgainstQuad(const GROUND_POINT_t quad[4], const GROUND_POINT_t& A, const GROUND_POINT_t& B,
                               FOCUS_CLIP_t* record)
{
    IPOINT2_t a, b, q[4];
    if (!GroundPointToFixed(A, &a) || !GroundPointToFixed(B, &b) || !QuadToGrid(quad, q)) {
        LogGroundPointOutOfRange();
        return 0;
    }
    return ClipGridSegment(q, A, B, a, b, record);
}

namespace {

// Farther than this from every edge line, the grid's rounding (at most
// 0.71 / 1024 for a point) cannot change which side of it a point lies on.
constexpr double kGridMargin = 2.0 / 1024.0;

// 1: every hull point lies inside the quad beyond the margin; -1: every hull
// point lies outside one edge beyond the margin; 0: neither (or a quad edge
// of no length). In the first two cases no hull edge can cross a quad edge.
int HullSideOfQuad(const GROUND_POINT_t quad[4], const GROUND_POINT_t* hull, int32_t count)
{
    bool inside = true;
    for (int e = 0; e < 4; ++e) {
        const GROUND_POINT_t edge = GroundSub(quad[(e + 1) & 3], quad[e]);
        const double length = std::sqrt(edge.z * edge.z + edge.x * edge.x);
        if (!(length > 0.0))
            return 0;
        double lo = 1e300, hi = -1e300;
        for (int32_t i = 0; i < count; ++i) {
            const double d = Cross2(edge, GroundSub(hull[i], quad[e])) / length;
            lo = d < lo ? d : lo;
            hi = d > hi ? d : hi;
        }
        if (hi < -kGridMargin)
            return -1;
        inside = inside && lo > kGridMargin;
    }
    return inside ? 1 : 0;
}

} // namespace

void ClipHullAgainstQuad(const GROUND_POINT_t quad[4], const GROUND_POINT_t* hull, int32_t count,
                         FOCUS_CLIP_t* record)
{
    // The common cases without a crossing test: the same result as the
    // walk below, which would find no crossing.
    const int side = HullSideOfQuad(quad, hull, count);
    if (side != 0) {
        record->inside = side > 0 ? 1 : 0;
        if (side > 0)
            for (int32_t i = 0; i < count; ++i)
                record->Append(hull[(i + 1) % count]);
        return;
    }
    // Every point goes to the grid once, not once per pair of segments.
    IPOINT2_t q[4], h[kFootprintHullCapacity];
    bool onGrid = count <= kFootprintHullCapacity && QuadToGrid(quad, q);
    for (int32_t i = 0; i < count && onGrid; ++i)
        onGrid = GroundPointToFixed(hull[i], &h[i]);
    record->inside = PointInConvexPolygon(quad, 4, hull[0]) ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = (i + 1) % count;
        const int32_t n = onGrid ? ClipGridSegment(q, hull[i], hull[j], h[i], h[j], record)
                                 : ClipSegmentAgainstQuad(quad, hull[i], hull[j], record);
        if (n == 1)
            record->inside = !record->inside;
        if (record->inside)
            record->Append(hull[j]);
    }
}

void ClipFootprintAgainstFocus(GX_DEVICE* device, const GROUND_POINT_t quad[4], const SHADOW_CASTER_BOX_t& box,
                               const VEC3D& light, double h, FOCUS_CLIP_t* record, int32_t draw)
{
    GROUND_POINT_t hull[kFootprintHullCapacity];
    int32_t count = 0;
    if (!BuildCasterFootprintHull(box, light, h, hull, &count))
        return;
    if (draw && device) {
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        DrawGroundLineLoop(device, hull, count, h, blue, 4.0f);
    }
    record->count = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (PointInConvexPolygon(hull, count, quad[i]))
            record->edgeMask |= (1u << ((i + 3) & 3)) | (1u << i);
    if (record->edgeMask != 15u)
        ClipHullAgainstQuad(quad, hull, count, record);
}
