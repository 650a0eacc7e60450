// The light matrix of the trapezoidal shadow map. Every matrix is 4x4 double,
// column vectors; A x B applies B first. Q0..Q3 are the focus corners at the
// ground height h, top the casters' top height, L the light's direction.
#include "render/scene/shadow_light_matrix.h"

#include <cmath>

namespace {

MAT4D Identity()
{
    MAT4D m;
    m.Identity();
    return m;
}

// Element (row r, column c).
double& At(MAT4D& m, int r, int c) { return m.m[4 * c + r]; }

MAT4D Times(const MAT4D& a, const MAT4D& b)
{
    MAT4D out;
    MAT4D::Multiply(a, b, out);
    return out;
}

VEC3D Apply(const MAT4D& m, const GROUND_POINT_t& q, double h) { return m.TransformPoint({q.x, h, q.z}); }

// a / b, false when b is 0 or the quotient is not finite.
bool Divide(double a, double b, double* out)
{
    if (b == 0.0)
        return false;
    *out = a / b;
    return std::isfinite(*out);
}

} // namespace

int32_t ShadowLightMatrix(MAT4D* out, const GX_SHADOW_FOCUS_t& focus, const VEC3D& L, int32_t zeroToOne)
{
    const double h = focus.ground;
    const GROUND_POINT_t* Q = focus.quad;
    // pi / 2 in single precision.
    const double yaw = std::atan2(L.z, L.x) + double(1.5707964f);
    const double pitch = std::atan2(-L.y, std::sqrt(L.z * L.z + L.x * L.x));
    MAT4D pitchYaw = Identity();
    pitchYaw.RotateX(std::cos(pitch), std::sin(pitch));
    pitchYaw.RotateY(std::cos(yaw), std::sin(yaw));
    VEC3D A = Apply(pitchYaw, Q[3], h), B = Apply(pitchYaw, Q[2], h);
    const double roll = -std::atan2(A.y - B.y, A.x - B.x);
    MAT4D rollZ = Identity();
    rollZ.RotateByCosSin(std::cos(roll), std::sin(roll));
    const MAT4D M = Times(rollZ, pitchYaw);

    const VEC3D P0 = Apply(M, Q[0], h), P1 = Apply(M, Q[1], h), P2 = Apply(M, Q[2], h), P3 = Apply(M, Q[3], h);
    double sx = 0.0, sy = 0.0, sz = 0.0, height = 0.0;
    if (!Divide(2.0, ((P0.x - P1.x) + (P3.x - P2.x)) * 0.5, &sx) || !Divide(2.0, P0.y - P3.y, &sy) ||
        !Divide(focus.top - h, L.y, &height) || !Divide(2.0, height, &sz))
        return 0;
    MAT4D S = Identity();
    At(S, 0, 0) = sx;
    At(S, 1, 1) = sy;
    At(S, 2, 2) = sz;
    MAT4D D = Times(S, M);

    A = Apply(D, Q[3], h);
    B = Apply(D, Q[2], h);
    MAT4D K1 = Identity();
    if (!Divide(-(A.z - B.z), A.x - B.x, &At(K1, 2, 0)))
        return 0;
    D = Times(K1, D);

    A = Apply(D, Q[2], h);
    B = Apply(D, Q[1], h);
    MAT4D K2 = Identity();
    if (!Divide(-(A.z - B.z), A.y - B.y, &At(K2, 2, 1)))
        return 0;
    D = Times(K2, D);

    A = Apply(D, Q[3], h);
    B = Apply(D, Q[2], h);
    const VEC3D F = Apply(D, Q[0], h), E = Apply(D, Q[1], h);
    double right = 0.0, left = 0.0;
    if (!Divide(-(B.x - E.x), B.y - E.y, &right) || !Divide(A.x - F.x, A.y - F.y, &left))
        return 0;
    MAT4D K3 = Identity();
    At(K3, 0, 1) = (right - left) * 0.5;
    D = Times(K3, D);

    A = Apply(D, Q[3], h);
    B = Apply(D, Q[2], h);
    MAT4D T;
    T.Translation(-(A.x + B.x) * 0.5, -1.0 - A.y, 1.0 - A.z);
    D = Times(T, D);
    if (zeroToOne) {
        MAT4D Z = Identity();
        At(Z, 2, 2) = 0.5;
        At(Z, 2, 3) = 0.5;
        D = Times(Z, D);
    }
    for (double v : D.m)
        if (!std::isfinite(v))
            return 0;
    *out = D;
    return 1;
}
