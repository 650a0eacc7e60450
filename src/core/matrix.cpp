// Matrices: products, elementary transforms, projection, camera and inverse.
//
// Index of this file:
// [SECTION] Inverse by cofactors (shared by both precisions)
// [SECTION] MAT4D
// [SECTION] FMAT4, MAT3F, MAT3D_XFORM
#include "core/matrix.h"

#include <cmath>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Inverse by cofactors (shared by both precisions)
//-------------------------------------------------------------------------

namespace {

// inv = adjugate(m) / det(m) for a column-major 4x4 matrix; 0 when det is
// exactly 0, and inv is then not written. inv may be m.
template <typename T>
int InvertCofactors(const T (&m)[16], T (&out)[16])
{
    // The cofactors are gathered in a local array because out may be m: the later expressions
    // still read elements that writing to out would have replaced.
    T inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expansion along the first column of m.
    T det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular. A determinant of 1e-30 passes, and so does a NaN,
    // which compares unequal to 0, so a result of 1 does not promise finite elements.
    if (det == T(0))
        return 0;
    // For diag(2, 4, 5, 1) the determinant is 40 and inv[0] is 4 * 5 * 1 = 20, so element 0
    // becomes 20 / 40 = 0.5.
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] / det;
    return 1;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] MAT4D
//-------------------------------------------------------------------------

void MAT4D::Identity()
{
    // On the diagonal r equals c, so the index 4c + r is 5c: elements 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MAT4D::Translation(double x, double y, double z)
{
    // Whatever M held is discarded here, while Translate composes with it.
    Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void MAT4D::Scale(double x, double y, double z)
{
    // Column 3 is left alone, so a translation already in M is not scaled: with translation (5, 0,
    // 0) and a scale of 2, the point (1, 0, 0) goes to x = 7, not 12.
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void MAT4D::Translate(double x, double y, double z)
{
    // The offset is measured along M's own axes: after Identity and Scale(2, 2, 2), Translate(1,
    // 0, 0) adds 2 to m[12]. Row 3 takes part too, which matters once M holds a projection.
    for (int r = 0; r < 4; ++r)
        m[12 + r] += x * m[r] + y * m[4 + r] + z * m[8 + r];
}

// c and s must belong to one angle (c * c + s * s = 1), or the columns are scaled as well as
// turned. With c = 0 and s = 1 on the identity, the y axis goes to z and the z axis to -y.
void MAT4D::RotateX(double c, double s)
{
    for (int r = 0; r < 4; ++r) {
        // Both old values are kept because each of the two new columns is made from both.
        double col1 = m[4 + r];
        double col2 = m[8 + r];
        m[4 + r] = c * col1 + s * col2;
        m[8 + r] = c * col2 - s * col1;
    }
}

// The signs of s are the reverse of those in RotateX, as the cyclic order of the axes is z, x: a
// quarter turn takes z to x and x to -z.
void MAT4D::RotateY(double c, double s)
{
    for (int r = 0; r < 4; ++r) {
        double col0 = m[r];
        double col2 = m[8 + r];
        m[r] = c * col0 - s * col2;
        m[8 + r] = c * col2 + s * col0;
    }
}

// This is the turn about z: with c = 0 and s = 1 on the identity, x goes to y and y to -x.
void MAT4D::RotateByCosSin(double c, double s)
{
    for (int r = 0; r < 4; ++r) {
        double col0 = m[r];
        double col1 = m[4 + r];
        m[r] = c * col0 + s * col1;
        m[4 + r] = c * col1 - s * col0;
    }
}

void MAT4D::Multiply(const MAT4D& a, const MAT4D& b, MAT4D& out)
{
    // a is held whole and each column of b is read before its column of out
    // is written, so out may be either operand. Rows go in pairs so that the
    // compiler keeps two doubles per vector operation.
    double left[16];
    std::memcpy(left, a.m, sizeof left);
    for (int c = 0; c < 4; ++c) {
        double b0 = b.m[4 * c], b1 = b.m[4 * c + 1], b2 = b.m[4 * c + 2], b3 = b.m[4 * c + 3];
        double column[4];
        for (int r = 0; r < 4; ++r)
            column[r] = left[r] * b0 + left[4 + r] * b1 + left[8 + r] * b2 + left[12 + r] * b3;
        std::memcpy(out.m + 4 * c, column, sizeof column);
    }
}

void MAT4D::MultiplyInPlace(const MAT4D& other)
{
    // Here out is the left operand, which Multiply allows because it works from its own copy of a.
    Multiply(*this, other, *this);
}

void MAT4D::PostMultiplyInto(const MAT4D& a, MAT4D& b)
{
    Multiply(b, a, b);
}

VEC3D MAT4D::TransformPoint(const VEC3D& p) const
{
    // The fourth row is not computed and nothing is divided by w, so for a matrix from
    // SetPerspective the result is the point before the perspective division.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void MAT4D::SetMirrorX()
{
    // The determinant becomes -1, so triangles drawn through this matrix change their winding.
    Identity();
    m[0] = -1.0;
}

void MAT4D::SetPerspective(double a, double b, double nearPlane, double farPlane)
{
    // Clearing everything, element 15 included, makes w equal to -z; a 1 left there by Identity
    // would spoil the division.
    for (double& e : m)
        e = 0.0;
    m[0] = 1.0 / a;
    m[5] = 1.0 / b;
    // For planes 1 and 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1 and z = -3 gives 3
    // / 3 = 1. The planes must differ, and a and b must not be 0, as all of them end up in
    // divisors.
    m[10] = (nearPlane + farPlane) / (nearPlane - farPlane);
    m[11] = -1.0;
    m[14] = 2.0 * nearPlane * farPlane / (nearPlane - farPlane);
}

namespace {

// A zero vector comes back unchanged instead of as NaNs from 0 / 0. LookAt meets one when eye
// equals target or when up is parallel to the view direction.
VEC3D NormalisedUnlessZero(const VEC3D& v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length != 0.0 ? VEC3D{v.x / length, v.y / length, v.z / length} : v;
}

} // namespace

void MAT4D::LookAt(const VEC3D& eye, const VEC3D& target, const VEC3D& up, MAT4D& m)
{
    VEC3D f = NormalisedUnlessZero({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    VEC3D s = NormalisedUnlessZero(VEC3D::Cross(f, up));
    // s and f are perpendicular and of length 1, so u needs no normalising. If s is zero, u is
    // zero too and the camera's rotation is singular.
    VEC3D u = VEC3D::Cross(s, f);

    MAT4D l;
    l.Identity();
    // Elements 0, 4 and 8 form a row, so the three directions lie in rows. Looking along (0, 0,
    // -1) with up (0, 1, 0) gives s = (1, 0, 0) and u = (0, 1, 0), and L stays the identity.
    l.m[0] = s.x;
    l.m[4] = s.y;
    l.m[8] = s.z;
    l.m[1] = u.x;
    l.m[5] = u.y;
    l.m[9] = u.z;
    l.m[2] = -f.x;
    l.m[6] = -f.y;
    l.m[10] = -f.z;
    // The rotation is multiplied in before the translation, so a point is first moved to make the
    // eye the origin and then turned. m is not reset: a projection already in it is kept and
    // applied last.
    m.MultiplyInPlace(l);
    m.Translate(-eye.x, -eye.y, -eye.z);
}

int MAT4D::Invert(MAT4D& out) const
{
    return InvertCofactors(m, out.m);
}

//-------------------------------------------------------------------------
// [SECTION] FMAT4, MAT3F, MAT3D_XFORM
//-------------------------------------------------------------------------

void FMAT4::FromDMat4(const MAT4D& source)
{
    // Each element is rounded to 24 significant bits: a translation of 16777217 becomes 16777216.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(source.m[i]);
}

int FMAT4::Invert(FMAT4& out) const
{
    // Small scales can underflow here: 1e-16 on three axes makes a determinant of 1e-48, which is
    // 0 in float, so this returns 0 where MAT4D::Invert succeeds.
    return InvertCofactors(m, out.m);
}

void MAT3F::FromEuler(float roll, float pitch, float yaw)
{
    // The angles are in radians. Holding the values as doubles lets the products below be formed
    // in double and rounded once, on storing.
    double cr = std::cos(roll), sr = std::sin(roll);
    double cp = std::cos(pitch), sp = std::sin(pitch);
    double cy = std::cos(yaw), sy = std::sin(yaw);
    // With only a yaw of a quarter turn, cy is 0 and sy is 1, so column 0 is (0, 1, 0): the x axis
    // goes to y.
    double r[9] = {
        cy * cp,                 sy * cp,                 -sp,     // column 0
        cy * sp * sr - sy * cr,  sy * sp * sr + cy * cr,  cp * sr, // column 1
        cy * sp * cr + sy * sr,  sy * sp * cr - cy * sr,  cp * cr, // column 2
    };
    for (int i = 0; i < 9; ++i)
        m[i] = static_cast<float>(r[i]);
}

VEC3D MAT3D_XFORM::Rotate(const VEC3D& v) const
{
    if (flags & kIdentity)
        return v;
    // The rows lie together here, unlike in MAT3F; copying the nine elements from one to the other
    // unchanged would transpose the rotation, which is its inverse.
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}
