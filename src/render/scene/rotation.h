// Camera orientations: a quaternion with its rotation record (the quaternion
// its matrix was last built from, the 3x3 row-major matrix and an identity
// bit), and the operations that keep the two together.
#pragma once

#include "core/vector.h"

#include <cstdint>

constexpr uint32_t ROTATION_IDENTITY = 0x1;

struct ROTATION {
    double q[4] = {0.0, 0.0, 0.0, 1.0};    // x, y, z, w
    double cache[4] = {0.0, 0.0, 0.0, 1.0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t flags = ROTATION_IDENTITY;

    // Quaternion (0, 0, 0, 1) and the record set to identity.
    void SetIdentity();
    // Everything 0, flags 0.
    void SetZero();
    bool IsIdentity() const;
    // 0 when the norm is 0 or already 1 (nothing changes), else 1.
    int32_t Normalise();
    // The rotated Z axis; AxisZScaled times a distance.
    VEC3D AxisZ() const;
    VEC3D AxisZScaled(double distance) const;
    // Whether the quaternion moved away from the cache.
    bool Changed() const;
    // Rebuilds the matrix from the quaternion when it changed.
    void Update();
    // The same for a rotation about Y only.
    void UpdateYaw();
    // 0 for a zero angle (identity), else a turn about Y and 1.
    int32_t FromYaw(double angle);
    // 0 for a zero angle or axis (identity), else a turn about the axis and 1.
    int32_t FromAxisAngle(double angle, VEC3D axis);
    // The rotated vector, through the matrix (Update first).
    VEC3D Apply(const VEC3D& v) const;

private:
    void ResetRecord();
};

// Normalises unless the squared length is 0 or 1; returns the length.
double NormaliseVector(VEC3D& v);
double VectorDistance(const VEC3D& a, const VEC3D& b);
inline bool IsZero(double x) { return x == 0.0; }
inline bool IsUnit(double x) { return x == 1.0 || x == -1.0; }
