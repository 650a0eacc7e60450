// QUATD: rotation of a vector, with its constants from MATH_CONSTANTS.
#include "core/quaternion.h"

#include "core/math_constants.h"

VEC3D QUATD::Rotate(const VEC3D& v) const
{
    const MATH_CONSTANTS& k = GetMathConstants();
    // 2 [ (w^2 - 0.5) v + (q . v) q + w (q x v) ]: one factor of 2 for all terms.
    double a = w * w - k.half;
    double dot = x * v.x + y * v.y + z * v.z;
    VEC3D q{x, y, z};
    VEC3D cross = VEC3D::Cross(q, v);
    VEC3D sum = v.Scale(a).Add(q.Scale(dot)).Add(cross.Scale(w));
    return sum.Scale(k.two);
}
