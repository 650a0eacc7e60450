// The shadow focus: the view's footprint on the ground, fitted by the focus
// trapezoid, then tightened to the caster footprints that reach it.
//
// The working points of the caster loop are 256 bytes of the thread's frame
// scratch, taken and given back inside one call: no heap on the normal path.
// Degenerate input (a light along the ground, a vertical view, no finite
// caster height, a quad whose corners stop being finite) returns 0, never a
// record with NaN in it that the light matrix would be built from.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Caster boxes
// [SECTION] ComputeShadowFocus
#include "render/scene/shadow_focus.h"

#include "render/scene/caster_footprint.h"
#include "render/scene/focus_trapezoid.h"
#include "render/scene/shadow_debug_draw.h"
#include "render/scene/view_footprint.h"
#include "shell/gl/gx_immediate.h"
#include "shell/gl/render_target.h"

#include <cfloat>
#include <cmath>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

bool PointInConvexPolygon(const GROUND_POINT_t* polygon, int32_t count, const GROUND_POINT_t& point)
{
    // The point is rejected as soon as it lies on the negative side of an edge; a cross product of
    // 0 passes, so points on the border count as inside. The polygon must be wound so that its
    // interior is on the positive side, and the modulo closes the last edge back to point 0. A
    // count of 0 returns true.
    for (int32_t i = 0; i < count; ++i) {
        const GROUND_POINT_t& a = polygon[i];
        const GROUND_POINT_t& b = polygon[(i + 1) % count];
        if (Cross2(GroundSub(b, a), GroundSub(point, a)) < 0.0)
            return false;
    }
    return true;
}

// Solves point.y + s * light.y = h for s and moves the point that far along the light. With point
// (0, 10, 0), light (1, -2, 0) and h = 0, s is 5 and the result is z = 0, x = 5. light.y must not
// be 0.
GROUND_POINT_t DropAlongLight(const VEC3D& point, const VEC3D& light, double h)
{
    const double s = (h - point.y) / light.y;
    return {point.z + s * light.z, point.x + s * light.x};
}

namespace {

bool Finite(const GROUND_POINT_t* points, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].z) || !std::isfinite(points[i].x))
            return false;
    return true;
}

// The debug shapes leave the device's current and diffuse colours as they
// were (nothing to keep without a device).
class KEEP_DEBUG_COLOURS {
public:
    // A null device turns both the saving and the restoring off.
    explicit KEEP_DEBUG_COLOURS(GX_DEVICE* device) : device_(device)
    {
        if (device_) {
            std::memcpy(current_, device_->renderState.currentColor, sizeof(current_));
            std::memcpy(diffuse_, device_->renderState.frontDiffuse, sizeof(diffuse_));
        }
    }
    ~KEEP_DEBUG_COLOURS()
    {
        if (device_) {
            std::memcpy(device_->renderState.currentColor, current_, sizeof(current_));
            std::memcpy(device_->renderState.frontDiffuse, diffuse_, sizeof(diffuse_));
        }
    }
private:
    GX_DEVICE* device_;
    float current_[4] = {}, diffuse_[4] = {};
};

// Moves the quad back along the light from the ground to the top height. With ground 0, top 10 and
// light (1, -2, 0), drop is (5, -10, 0), so a corner at x = 5 is lifted to x = 0. It has to run
// again whenever the quad changes.
void Lift(GX_SHADOW_FOCUS_t* focus, const VEC3D& drop)
{
    for (int i = 0; i < 4; ++i)
        focus->lifted[i] = {focus->quad[i].z - drop.z, focus->quad[i].x - drop.x};
}

// References to the four points in counter-clockwise order, by the turn at
// points 1, 2, 3; 0 when that turn is exactly straight.
int OrderCounterClockwise(const GROUND_POINT_t points[4], const GROUND_POINT_t* out[4])
{
    // Only the turn between edges 1-2 and 2-3 is measured, which settles the winding of a convex
    // quad. A negative turn reads the points as 3, 2, 1, 0. The results point into the input
    // array, which must outlive them.
    const double turn = Cross2(GroundSub(points[2], points[1]), GroundSub(points[3], points[2]));
    for (int i = 0; i < 4; ++i)
        out[i] = turn < 0.0 ? &points[3 - i] : &points[i];
    return turn < 0.0 ? -1 : turn > 0.0 ? 1 : 0;
}

} // namespace

// Repairs a collapsed near edge (Q[0], Q[1]), then a collapsed far edge (Q[3], Q[2]), and last
// brings the near edge up to the minimum width. The order matters: the far repair and the width
// test both read the near edge as already repaired.
void WidenFocusQuad(GROUND_POINT_t quad[4], double minNearWidth)
{
    GROUND_POINT_t* Q = quad;
    // w must run from a towards b: a steps back by w and b forward by w, so the edge grows by
    // twice w about its middle.
    const auto widen = [](GROUND_POINT_t& a, GROUND_POINT_t& b, const GROUND_POINT_t& w) {
        a = {a.z - w.z, a.x - w.x};
        b = {b.z + w.z, b.x + w.x};
    };
    const GROUND_POINT_t nearEdge = GroundSub(Q[0], Q[1]);
    // The limit is on the squared length, so it catches edges shorter than about 0.0032. Such an
    // edge borrows the direction of the opposite one: with a far edge 100 long, each near corner
    // moves 2 outwards.
    if (nearEdge.z * nearEdge.z + nearEdge.x * nearEdge.x < 1e-05) {
        const GROUND_POINT_t far = GroundSub(Q[2], Q[3]);
        widen(Q[0], Q[1], {0.02 * far.z, 0.02 * far.x});
    }
    const GROUND_POINT_t farEdge = GroundSub(Q[3], Q[2]);
    if (farEdge.z * farEdge.z + farEdge.x * farEdge.x < 1e-05) {
        const GROUND_POINT_t near = GroundSub(Q[1], Q[0]);
        widen(Q[3], Q[2], {0.02 * near.z, 0.02 * near.x});
    }
    // A near edge of no length has no direction to grow along.
    const GROUND_POINT_t u = GroundSub(Q[1], Q[0]);
    const double len = std::sqrt(u.z * u.z + u.x * u.x);
    if (len * len < minNearWidth * minNearWidth && len > 0.0) {
        // Half the shortfall goes to each end: a length of 4 with a minimum of 10 moves both
        // corners by 3.
        const double grow = (minNearWidth - len) / 2.0;
        widen(Q[0], Q[1], {u.z / len * grow, u.x / len * grow});
    }
}

//-------------------------------------------------------------------------
// [SECTION] Caster boxes
//-------------------------------------------------------------------------

int32_t ComputeCasterHeightRange(const SHADOW_CASTER_BOX_t* boxes, int32_t count, double* low, double* high)
{
    if (count <= 0)
        return 0;
    // Corners with a non-finite height are skipped. If none is finite, low stays DBL_MAX although
    // the return value is 1, and ComputeShadowFocus tests for that. The small amount added to high
    // gives flat casters some thickness: a height of 5 yields about 5 to 5.0001.
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int32_t b = 0; b < count; ++b)
        for (const VEC3D& corner : boxes[b].corners) {
            if (!std::isfinite(corner.y))
                continue;
            if (corner.y < lo)
                lo = corner.y;
            if (corner.y > hi)
                hi = corner.y;
        }
    *low = lo;
    *high = hi + double(0.0001f);
    return 1;
}

void DrawCasterBox(GX_DEVICE* device, const SHADOW_CASTER_BOX_t& box)
{
    const float colour[4] = {0.8902f, 0.149f, 0.2118f, 1.0f};
    SetDebugColour(device, colour);
    auto vertex = [device](const VEC3D& p) { device->immediateBatch.Vertex3f(float(p.x), float(p.y), float(p.z)); };
    device->renderState.SetPointSize(3.0f);
    {
        // The inner braces end the point primitive before the line primitive below is opened.
        GX_SCOPED_PRIMITIVE points(device, GL_POINTS, GX_IM_POSITIONS | GX_IM_COLORS);
        for (const VEC3D& corner : box.corners)
            vertex(corner);
    }
    GX_SCOPED_PRIMITIVE lines(device, GL_LINES, GX_IM_POSITIONS | GX_IM_COLORS);
    // Corners 0-3 and 4-7 form two closed rings; the mask wraps the last corner to the first, so 7
    // joins 4.
    for (int ring = 0; ring < 8; ring += 4)
        for (int i = 0; i < 4; ++i) {
            vertex(box.corners[ring + i]);
            vertex(box.corners[ring + ((i + 1) & 3)]);
        }
    // Joins each corner of the first ring to its partner in the second, which completes the twelve
    // edges.
    for (int i = 0; i < 4; ++i) {
        vertex(box.corners[i]);
        vertex(box.corners[i + 4]);
    }
}

void DrawCasterBoxes(GX_DEVICE* device, const SHADOW_CASTER_BOX_t* boxes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        DrawCasterBox(device, boxes[i]);
}

//-------------------------------------------------------------------------
// [SECTION] ComputeShadowFocus
//-------------------------------------------------------------------------

int32_t ComputeShadowFocus(GX_DEVICE* device, GX_SHADOW_FOCUS_t* focus, const VEC3D& eye, const VEC3D& target,
                           double roll, double tanX, double tanY, double nearDistance, double farDistance,
                           const VEC3D& light, const DYN_ARRAY<SHADOW_CASTER_BOX_t>& casters, int32_t draw,
                           double minNearWidth)
{
    if (casters.count <= 0)
        return 0;
    const bool drawing = draw && device;
    // Declared before the first drawing so that its destructor puts the colours back on each
    // return path below.
    KEEP_DEBUG_COLOURS keepColours(drawing ? device : nullptr);
    if (drawing)
        DrawCasterBoxes(device, casters.data, casters.count);
    // No projection onto the ground exists for a light along it.
    if (!(light.y != 0.0) || !std::isfinite(light.x) || !std::isfinite(light.y) || !std::isfinite(light.z))
        return 0;
    double low = 0.0, high = 0.0;
    ComputeCasterHeightRange(casters.data, casters.count, &low, &high);
    if (low == DBL_MAX)
        return 0;
    // The record is filled in step by step from here, so a later return of 0 can leave it partly
    // written; use it only when the result is 1.
    focus->ground = low;
    focus->top = high;
    const double h = low;
    // The shift along the light that takes a point from the top height down to the ground; Lift
    // subtracts it.
    const VEC3D drop = light.Scale((h - high) / light.y);

    if (!ComputeViewGroundFootprint(device, draw, eye, target, roll, tanX, tanY, nearDistance, farDistance, light,
                                    focus))
        return 0;
    const GROUND_POINT_t* J[4];
    // The turn result is not needed here: a straight turn simply keeps the stored order.
    OrderCounterClockwise(focus->inner, J);
    const GROUND_POINT_t* G = focus->view;
    // When view points 1 and 2 coincide exactly, no trapezoid is fitted; only the near corners are
    // replaced, by the first two ordered inner points.
    if (G[1].z != G[2].z || G[1].x != G[2].x) {
        const GROUND_POINT_t* P[4];
        // Collinear view points have no order: the heading rectangle stays.
        if (OrderCounterClockwise(focus->view, P) != 0)
            FitFocusTrapezoid(focus->quad, P, J, focus->leftFaceFlag);
    } else {
        focus->quad[0] = *J[0];
        focus->quad[1] = *J[1];
    }
    GROUND_POINT_t* Q = focus->quad;
    if (drawing) {
        GX_SCOPED_DISABLE noDepth(device, GL_DEPTH_TEST);
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const float greenVeil[4] = {0.0f, 1.0f, 0.0f, 0.1f};
        // Taken as pairs by GL_LINES, these draw Q[0]-Q[1] and Q[2]-Q[3] only; the other two sides
        // show through the filled quad.
        const GROUND_POINT_t edges[4] = {Q[0], Q[1], Q[2], Q[3]};
        DrawGroundLines(device, edges, 4, h, green, 1.0f);
        GX_SCOPED_ENABLE blend(device, GL_BLEND);
        DrawGroundQuad(device, Q, h, greenVeil);
    }
    Lift(focus, drop);
    if (!Finite(Q, 4) || !Finite(focus->lifted, 4))
        return 0;

    GX_SCRATCH_ARENA arena;
    auto* points = static_cast<GROUND_POINT_t*>(arena.Alloc(kFocusClipCapacity * sizeof(GROUND_POINT_t)));
    if (!points)
        return 0;
    FOCUS_CLIP_t clip{0, kFocusClipCapacity, points, 0u, 0, 0};
    GROUND_POINT_t D[4], N[4];
    double m[4];
    bool edgesValid = true;
    for (int i = 0; i < 4; ++i) {
        const GROUND_POINT_t e = GroundSub(Q[(i + 1) & 3], Q[i]);
        const double length = std::sqrt(e.z * e.z + e.x * e.x);
        edgesValid = edgesValid && length > 0.0;
        D[i] = length > 0.0 ? GROUND_POINT_t{e.z / length, e.x / length} : GROUND_POINT_t{0.0, 0.0};
        // The unit direction turned a quarter turn in the (z, x) plane, which points inwards for a
        // counter-clockwise quad. An edge along z with D = (1, 0) gets N = (0, 1), so a point 3
        // further along x is at distance 3.
        N[i] = {-D[i].x, D[i].z};
        m[i] = DBL_MAX;
    }
    // The same clip record goes through all the calls, and its edge mask is not cleared between
    // casters here.
    for (int32_t b = 0; b < casters.count; ++b) {
        ClipFootprintAgainstFocus(device, Q, casters.data[b], light, h, &clip, draw);
        // With all four edge bits set no edge may move any more, so the remaining casters cannot
        // change the result.
        if (clip.edgeMask == 15u) {
            clip.touched = 1;
            break;
        }
        if (clip.count > 0)
            clip.touched = 1;
        if (drawing && clip.count > 0) {
            const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
            DrawGroundPoints(device, clip.points, clip.count, h, yellow, 10.0f);
        }
        // For each edge still free to move, keeps the smallest signed distance from its line to a
        // clipped footprint point.
        for (int i = 0; i < 4; ++i) {
            if (clip.edgeMask & (1u << i))
                continue;
            for (int32_t p = 0; p < clip.count; ++p) {
                const GROUND_POINT_t d = GroundSub(clip.points[p], Q[i]);
                const double distance = d.z * N[i].z + d.x * N[i].x;
                if (distance < m[i])
                    m[i] = distance;
            }
        }
    }
    arena.Free(points, false);
    // No caster footprint reached the quad, so there is nothing to focus on.
    if (!clip.touched)
        return 0;
    if (drawing) {
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        // Eight points suffice: four edges with two ends each.
        GROUND_POINT_t fixed[8];
        int32_t n = 0;
        for (int i = 0; i < 4; ++i)
            if (clip.edgeMask & (1u << i)) {
                fixed[n++] = Q[i];
                fixed[n++] = Q[(i + 1) & 3];
            }
        DrawGroundLines(device, fixed, n, h, red, 2.0f);
    }

    // Each free edge moves inward up to the nearest footprint point; an edge
    // no point reached (m still the largest double) stays where it is.
    if (edgesValid) {
        // Works on copies so that Q stays whole if two neighbouring lines have no intersection. A
        // zero-length edge has no direction, and edgesValid then skips the refit altogether.
        GROUND_POINT_t base[4], corners[4];
        for (int i = 0; i < 4; ++i) {
            const bool moves = !(clip.edgeMask & (1u << i)) && m[i] != DBL_MAX;
            base[i] = moves ? GROUND_POINT_t{Q[i].z + m[i] * N[i].z, Q[i].x + m[i] * N[i].x} : Q[i];
        }
        bool formed = true;
        for (int i = 0; i < 4 && formed; ++i)
            formed = IntersectLines2D(base[i], D[i], base[(i + 1) & 3], D[(i + 1) & 3], &corners[(i + 1) & 3]);
        if (formed)
            std::memcpy(Q, corners, sizeof(corners));
    }

    // Comes after the tightening, which can shrink the near edge below its minimum width or to
    // nothing.
    WidenFocusQuad(Q, minNearWidth);
    // The earlier lifted corners belong to the quad before tightening and widening, so they are
    // computed again and checked once more for finite values.
    Lift(focus, drop);
    return Finite(Q, 4) && Finite(focus->lifted, 4) ? 1 : 0;
}
