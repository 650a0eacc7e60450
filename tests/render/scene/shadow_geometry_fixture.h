// Small builders shared by the shadow focus tests: caster boxes and checks on
// ground polygons.
#pragma once

#include "render/scene/shadow_focus.h"

#include <cmath>

// The axis-aligned box [x0, x1] x [y0, y1] x [z0, z1]: corners 0-3 the bottom
// ring, 4-7 the top ring above them.
inline SHADOW_CASTER_BOX_t AxisBox(double x0, double x1, double y0, double y1, double z0, double z1)
{
    SHADOW_CASTER_BOX_t box{};
    const double xs[4] = {x0, x1, x1, x0};
    const double zs[4] = {z0, z0, z1, z1};
    for (int i = 0; i < 4; ++i) {
        box.corners[i] = {xs[i], y0, zs[i]};
        box.corners[i + 4] = {xs[i], y1, zs[i]};
    }
    return box;
}

// Every turn of the polygon is strictly counter-clockwise.
inline bool IsCounterClockwise(const GROUND_POINT_t* p, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const GROUND_POINT_t a = GroundSub(p[(i + 1) % count], p[i]);
        const GROUND_POINT_t b = GroundSub(p[(i + 2) % count], p[(i + 1) % count]);
        if (!(Cross2(a, b) > 0.0))
            return false;
    }
    return true;
}

inline bool Near(const GROUND_POINT_t& a, const GROUND_POINT_t& b, double eps = 1e-9)
{
    return std::fabs(a.z - b.z) <= eps && std::fabs(a.x - b.x) <= eps;
}

// Whether the point is inside the counter-clockwise polygon, with a
// tolerance on each edge's signed distance.
inline bool InsideWithin(const GROUND_POINT_t* polygon, int32_t count, const GROUND_POINT_t& point, double eps)
{
    for (int32_t i = 0; i < count; ++i) {
        const GROUND_POINT_t e = GroundSub(polygon[(i + 1) % count], polygon[i]);
        const double length = std::sqrt(e.z * e.z + e.x * e.x);
        if (length == 0.0)
            continue;
        if (Cross2(e, GroundSub(point, polygon[i])) / length < -eps)
            return false;
    }
    return true;
}

// Straight down: the light of the footprint tables.
inline const VEC3D kDown{0.0, -1.0, 0.0};
