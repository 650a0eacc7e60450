// Small vectors: 2D floats of the graph views, 3D doubles and floats of the
// cameras and scenes, a four-word record compared as a whole, and SinCos.
//
// Index of this file:
// [SECTION] VEC2F
// [SECTION] VEC3D, VEC3F, VEC4I
// [SECTION] SinCos
#pragma once

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] VEC2F
//-------------------------------------------------------------------------

struct VEC2F {
    float x = 0.0f;
    float y = 0.0f;

    // Divides by the length (through its single-precision reciprocal) and
    // returns the length. A zero vector is left as it is and gives 0: its
    // reciprocal is infinite and would fill both components with NaN.
    float Normalize();

    static float Distance(const VEC2F& a, const VEC2F& b);

    // In place: (x c - y s, x s + y c), a product with the complex number c + i s.
    void MultiplyComplex(float c, float s);
    // In place: a turn by angle radians (counter-clockwise with y up).
    void Rotate(float angle);

    VEC2F Add(const VEC2F& other) const { return {x + other.x, y + other.y}; }
    VEC2F Sub(const VEC2F& other) const { return {x - other.x, y - other.y}; }
    // Each component times 1/s, the reciprocal taken once.
    VEC2F DivScalar(float s) const;
};

//-------------------------------------------------------------------------
// [SECTION] VEC3D, VEC3F, VEC4I
//-------------------------------------------------------------------------

struct VEC3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    VEC3D Scale(double s) const { return {s * x, s * y, s * z}; }
    VEC3D Add(const VEC3D& other) const { return {x + other.x, y + other.y, z + other.z}; }
    static VEC3D Cross(const VEC3D& a, const VEC3D& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

struct VEC3F {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Divides by the length and returns it. A squared length of exactly 0 or
    // 1 leaves the vector alone and is returned as it is (it equals the length).
    float Normalise();
};

// Four 32-bit values compared as one record.
struct VEC4I {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t w = 0;

    bool Equals(const VEC4I& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
};

//-------------------------------------------------------------------------
// [SECTION] SinCos
//-------------------------------------------------------------------------

// out[0] = cos x, out[1] = sin x.
void SinCos(double x, double (&out)[2]);
