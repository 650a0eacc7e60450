// Matrices of the cameras, scene passes and shader uploads: 4x4 in double
// (MAT4D) and float (FMAT4), a 3x3 float rotation built from Euler angles and
// a 3x3 double transform with an identity flag.
//
// The 4x4 matrices are column-major: element (row r, column c) is at index
// 4c + r, the translation is in elements 12, 13 and 14, and points are column
// vectors (p' = M p). Every "M x N" below is the matrix product in that sense;
// the operations that end in "M = M x N" apply N before the old M.
//
// Index of this file:
// [SECTION] MAT4D
// [SECTION] FMAT4
// [SECTION] MAT3F, MAT3D_XFORM
#pragma once

#include "core/vector.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] MAT4D
//-------------------------------------------------------------------------

struct MAT4D {
    double m[16];

    // M = I.
    void Identity();
    // M = I with (x, y, z) as the translation.
    void Translation(double x, double y, double z);
    // M = M x S: columns 0, 1 and 2 times x, y and z.
    void Scale(double x, double y, double z);
    // M = M x T: column 3 += x col0 + y col1 + z col2.
    void Translate(double x, double y, double z);
    // M = M x Rx, M x Ry, M x Rz for the angle whose cosine and sine are given.
    void RotateX(double c, double s);
    void RotateY(double c, double s);
    void RotateByCosSin(double c, double s);

    // out = a x b, one column of b at a time. out may be a or b.
    static void Multiply(const MAT4D& a, const MAT4D& b, MAT4D& out);
    // M = M x other.
    void MultiplyInPlace(const MAT4D& other);
    // b = b x a.
    static void PostMultiplyInto(const MAT4D& a, MAT4D& b);

    // The first three rows of M x (p, 1).
    VEC3D TransformPoint(const VEC3D& p) const;

    // M = diag(-1, 1, 1, 1).
    void SetMirrorX();
    // The right-handed projection with depth mapped to [-1, 1], for
    // a = aspect x tan(fov / 2) and b = tan(fov / 2): 1/a, 1/b,
    // (near + far) / (near - far), -1 in element 11, 2 near far / (near - far)
    // in element 14, every other element 0.
    void SetPerspective(double a, double b, double nearPlane, double farPlane);
    // m = m x L x T(-eye), L the camera's rotation: rows s, u, -f for the
    // forward direction f = target - eye, the side s = f x up and the true up
    // u = s x f (f and s normalised unless of length 0).
    static void LookAt(const VEC3D& eye, const VEC3D& target, const VEC3D& up, MAT4D& m);

    // out = inverse by cofactors; 0 (out untouched) when the determinant is
    // exactly 0, else 1. out may be this matrix.
    int Invert(MAT4D& out) const;
};

// The double matrix under its other name.
using DMAT4 = MAT4D;

//-------------------------------------------------------------------------
// [SECTION] FMAT4
//-------------------------------------------------------------------------

// The float form uploaded to shaders, in the same layout.
struct FMAT4 {
    float m[16];

    // Element-wise float copy of a double matrix.
    void FromDMat4(const MAT4D& source);
    // As MAT4D::Invert, computed in single precision.
    int Invert(FMAT4& out) const;
};

//-------------------------------------------------------------------------
// [SECTION] MAT3F, MAT3D_XFORM
//-------------------------------------------------------------------------

// 3x3 float rotation stored column by column (element (r, c) at 3c + r).
struct MAT3F {
    float m[9];

    // Rz(yaw) Ry(pitch) Rx(roll): the roll is applied first, the yaw last.
    void FromEuler(float roll, float pitch, float yaw);
};

// A 3x3 double transform stored row by row (element (r, c) at 3r + c).
struct MAT3D_XFORM {
    static constexpr uint32_t kIdentity = 0x1;

    double m[9];
    uint32_t flags; // kIdentity: m is the identity and is not read

    // M v, or v itself when the identity flag is set.
    VEC3D Rotate(const VEC3D& v) const;
};
