// Small vectors: lengths, turns and SinCos.
#include "core/vector.h"

#include <cmath>

float VEC2F::Normalize()
{
    float length = std::sqrt(x * x + y * y);
    // Components so small that their squares underflow to 0 also end here, unchanged.
    if (length == 0.0f)
        return 0.0f;
    float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    return length;
}

float VEC2F::Distance(const VEC2F& a, const VEC2F& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

void VEC2F::MultiplyComplex(float c, float s)
{
    // Both products need the old x and y, so neither is stored until both are done: (1, 0) by c =
    // 0, s = 1 gives (0, 1).
    float nx = x * c - y * s;
    float ny = x * s + y * c;
    x = nx;
    y = ny;
}

void VEC2F::Rotate(float angle)
{
    MultiplyComplex(std::cos(angle), std::sin(angle));
}

VEC2F VEC2F::DivScalar(float s) const
{
    // s must not be 0: a zero component would become NaN.
    float inverse = 1.0f / s;
    return {x * inverse, y * inverse};
}

float VEC3F::Normalise()
{
    float squared = x * x + y * y + z * z;
    // (3, 4, 0) has 25 here and goes on to return 5.
    if (squared == 0.0f || squared == 1.0f)
        return squared;
    float length = std::sqrt(squared);
    x /= length;
    y /= length;
    z /= length;
    return length;
}

void SinCos(double x, double (&out)[2])
{
    // Cosine first, the argument order of MultiplyComplex.
    out[0] = std::cos(x);
    out[1] = std::sin(x);
}
