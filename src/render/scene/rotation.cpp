// Quaternion orientations and their cached rotation matrices.
#include "render/scene/rotation.h"

#include <cmath>

// Turns angles and axes into quaternions and keeps a 3x3 matrix in step with them. Setters write
// q; Update then compares it with cache and, on a difference, copies it over and rebuilds the
// matrix. Apply reads the matrix alone, so a q changed by Normalise or FromAxisAngle needs Update
// first, while AxisZ works from q directly. FromYaw refreshes the matrix itself through UpdateYaw.
// The matrix formulas hold for unit quaternions only.
double NormaliseVector(VEC3D& v)
{
    double n = v.x * v.x + v.y * v.y + v.z * v.z;
    if (n == 0.0 || n == 1.0)
        return n;
    double length = std::sqrt(n);
    v = {v.x / length, v.y / length, v.z / length};
    return length;
}

double VectorDistance(const VEC3D& a, const VEC3D& b)
{
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ROTATION::ResetRecord()
{
    cache[0] = cache[1] = cache[2] = 0.0;
    cache[3] = 1.0;
    for (int i = 0; i < 9; i++)
        matrix[i] = (i % 4 == 0) ? 1.0 : 0.0;
    flags = ROTATION_IDENTITY;
}

void ROTATION::SetIdentity()
{
    q[0] = q[1] = q[2] = 0.0;
    q[3] = 1.0;
    ResetRecord();
}

void ROTATION::SetZero()
{
    // The cache is cleared along with q, so Changed reports false and Update leaves the zero
    // matrix in place until q is altered.
    for (int i = 0; i < 4; i++)
        q[i] = cache[i] = 0.0;
    for (double& e : matrix)
        e = 0.0;
    flags = 0;
}

bool ROTATION::IsIdentity() const
{
    // Exact comparisons, with no tolerance. w = -1 passes too, since q and -q describe the same
    // rotation.
    return IsUnit(q[3]) && IsZero(q[0]) && IsZero(q[1]) && IsZero(q[2]);
}

int32_t ROTATION::Normalise()
{
    double n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (n == 0.0 || n == 1.0)
        return 0;
    double s = 1.0 / std::sqrt(n);
    for (double& c : q)
        c *= s;
    flags = 0;
    if (IsIdentity())
        ResetRecord();
    return 1;
}

VEC3D ROTATION::AxisZ() const
{
    double x = q[0], y = q[1], z = q[2], w = q[3];
    // Third column of the matrix Update builds, valid for a unit q. A quarter turn about Y (y = w
    // = 0.7071) gives about (1, 0, 0).
    return {2.0 * (y * w + z * x), 2.0 * (y * z - w * x), 2.0 * (w * w - 0.5 + z * z)};
}

VEC3D ROTATION::AxisZScaled(double distance) const
{
    return AxisZ().Scale(distance);
}

bool ROTATION::Changed() const
{
    return q[0] != cache[0] || q[1] != cache[1] || q[2] != cache[2] || q[3] != cache[3];
}

void ROTATION::Update()
{
    if (!Changed())
        return;
    for (int i = 0; i < 4; i++)
        cache[i] = q[i];
    flags &= ~ROTATION_IDENTITY;
    double x = q[0], y = q[1], z = q[2], w = q[3];
    const double m[9] = {
        1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
        2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
        2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y),
    };
    for (int i = 0; i < 9; i++)
        matrix[i] = m[i];
}

void ROTATION::UpdateYaw()
{
    for (int i = 0; i < 4; i++)
        cache[i] = q[i];
    flags &= ~ROTATION_IDENTITY;
    double y = q[1], w = q[3];
    // Update's formulas with x = z = 0, so q[0] and q[2] must be zero here, as FromYaw leaves
    // them.
    const double m[9] = {1 - 2 * y * y, 0, 2 * y * w, 0, 1, 0, -2 * y * w, 0, 1 - 2 * y * y};
    for (int i = 0; i < 9; i++)
        matrix[i] = m[i];
}

int32_t ROTATION::FromYaw(double angle)
{
    if (angle == 0.0) {
        SetIdentity();
        return 0;
    }
    q[0] = q[2] = 0.0;
    q[1] = std::sin(angle / 2.0);
    q[3] = std::cos(angle / 2.0);
    UpdateYaw();
    return 1;
}

int32_t ROTATION::FromAxisAngle(double angle, VEC3D axis)
{
    // A zero axis has no direction, and NormaliseVector would leave it at zero, so it is answered
    // with the identity before any division.
    if (angle == 0.0 || (axis.x == 0.0 && axis.y == 0.0 && axis.z == 0.0)) {
        SetIdentity();
        return 0;
    }
    NormaliseVector(axis);
    double s = std::sin(angle / 2.0);
    q[0] = axis.x * s;
    q[1] = axis.y * s;
    q[2] = axis.z * s;
    q[3] = std::cos(angle / 2.0);
    flags &= ~ROTATION_IDENTITY;
    if (IsIdentity())
        ResetRecord();
    return 1;
}

VEC3D ROTATION::Apply(const VEC3D& v) const
{
    return {matrix[0] * v.x + matrix[1] * v.y + matrix[2] * v.z, matrix[3] * v.x + matrix[4] * v.y + matrix[5] * v.z,
            matrix[6] * v.x + matrix[7] * v.y + matrix[8] * v.z};
}
