// The shadow focus: the part of the ground plane that the shadow map must
// cover, found from the view camera and the shadow-caster boxes.
//
// Ground points are {z, x} (world z first); a ground point at height h is the
// 3-D point (x, h, z). cross2(u, v) = u.z v.x - u.x v.z; a point lies left of
// A->B when cross2(B - A, P - A) >= 0. Every quad and hull here is
// counter-clockwise, its inside left of each edge. The light direction is the
// way the light travels (from above: y < 0); every projection along the light
// divides by its y.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Operations
#pragma once

#include "core/dyn_array.h"
#include "core/vector.h"
#include "shell/viewer/shadow_casters.h"

#include <cstdint>

struct GX_DEVICE;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

struct GROUND_POINT_t {
    double z;
    double x;
};

inline double Cross2(const GROUND_POINT_t& u, const GROUND_POINT_t& v) { return u.z * v.x - u.x * v.z; }
inline GROUND_POINT_t GroundSub(const GROUND_POINT_t& a, const GROUND_POINT_t& b) { return {a.z - b.z, a.x - b.x}; }

struct GX_SHADOW_FOCUS_t {
    double ground;               // h: the lowest finite caster corner height
    double top;                  // the highest one plus 0.0001 (single precision)
    int32_t leftFaceFlag;        // the frustum's left face meets the ground within its edges
    GROUND_POINT_t inner[4];     // I0..I3
    GROUND_POINT_t view[4];      // G0..G3
    GROUND_POINT_t quad[4];      // Q0..Q3: Q0-Q1 the near edge, Q2-Q3 the far edge
    GROUND_POINT_t lifted[4];    // the quad moved against the light up to top
};

constexpr int32_t kFocusClipCapacity = 16;

// The working record of one ComputeShadowFocus call; its points are 256
// bytes of the thread's frame scratch.
struct FOCUS_CLIP_t {
    int32_t count;
    int32_t capacity;
    GROUND_POINT_t* points;
    uint32_t edgeMask;   // bit i: edge Q_i -> Q_(i+1) is fixed
    int32_t inside;
    int32_t touched;     // some footprint reached the focus quad

    // Appends while there is room; a full record keeps its points (they
    // still bound the edges).
    void Append(const GROUND_POINT_t& point)
    {
        if (count < capacity)
            points[count++] = point;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Operations
//-------------------------------------------------------------------------

// The focus of the view (eye, target, roll about the viewing axis, half
// extents per unit distance, near and far) for the casters and the light,
// into focus. 1 when computed; 0 when there is no caster, when no footprint
// reaches the view's ground region, or when the input is degenerate (a light
// with y = 0, a vertical or zero viewing direction, no finite caster
// height, a result that is not finite). With 0 the caller does not use the
// record; without casters it is not written. draw shows every intermediate
// shape through the device (null device: nothing is drawn).
int32_t ComputeShadowFocus(GX_DEVICE* device, GX_SHADOW_FOCUS_t* focus, const VEC3D& eye, const VEC3D& target,
                           double roll, double tanX, double tanY, double nearDistance, double farDistance,
                           const VEC3D& light, const DYN_ARRAY<SHADOW_CASTER_BOX_t>& casters, int32_t draw,
                           double minNearWidth);
// The lowest and highest finite corner heights of the boxes (the highest
// plus 0.0001 in single precision). 0 when count is 0 (outputs untouched);
// with corners but no finite height, low stays the largest double.
int32_t ComputeCasterHeightRange(const SHADOW_CASTER_BOX_t* boxes, int32_t count, double* low, double* high);
// Debug drawing of the caster boxes: corners as points, edges as lines.
void DrawCasterBoxes(GX_DEVICE* device, const SHADOW_CASTER_BOX_t* boxes, int32_t count);
void DrawCasterBox(GX_DEVICE* device, const SHADOW_CASTER_BOX_t& box);

// The last steps of the focus: a near (then far) edge shorter than
// sqrt(1e-05) is widened by 2 % of the opposite edge at each end; a near edge
// shorter than minNearWidth grows to it, symmetrically.
void WidenFocusQuad(GROUND_POINT_t quad[4], double minNearWidth);
// Point-in-convex-polygon (boundary included) for a counter-clockwise polygon.
bool PointInConvexPolygon(const GROUND_POINT_t* polygon, int32_t count, const GROUND_POINT_t& point);
// A 3-D point dropped along the light onto height h.
GROUND_POINT_t DropAlongLight(const VEC3D& point, const VEC3D& light, double h);
