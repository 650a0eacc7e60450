// QUATD: rotation of the axes by quarter and half turns, and agreement with
// the axis-angle (Rodrigues) rotation for general cases.
#include "core/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The unit quaternion of a turn by angle about a (not necessarily unit) axis.
QUATD AxisAngle(VEC3D axis, double angle)
{
    double l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    double s = std::sin(angle / 2) / l;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Rodrigues: v cos a + (k x v) sin a + k (k . v)(1 - cos a), k the unit axis.
VEC3D Rodrigues(VEC3D axis, double angle, VEC3D v)
{
    double l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    VEC3D k{axis.x / l, axis.y / l, axis.z / l};
    double c = std::cos(angle), s = std::sin(angle);
    double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    VEC3D kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
            v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

TEST(Quatd, RotatesTheAxes)
{
    const double s45 = std::sin(std::numbers::pi / 4), c45 = std::cos(std::numbers::pi / 4);
    struct Case {
        const char* what;
        QUATD q;
        VEC3D in, out;
    } cases[] = {
        {"quarter turn about z: x to y", {0, 0, s45, c45}, {1, 0, 0}, {0, 1, 0}},
        {"quarter turn about z: y to -x", {0, 0, s45, c45}, {0, 1, 0}, {-1, 0, 0}},
        {"quarter turn about z: z stays", {0, 0, s45, c45}, {0, 0, 1}, {0, 0, 1}},
        {"quarter turn about x: y to z", {s45, 0, 0, c45}, {0, 1, 0}, {0, 0, 1}},
        {"quarter turn about y: z to x", {0, s45, 0, c45}, {0, 0, 1}, {1, 0, 0}},
        {"half turn about (1, 1, 0): x to y", {s45, s45, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"identity", {0, 0, 0, 1}, {2, -3, 5}, {2, -3, 5}},
        {"lengths are kept", {0, 0, s45, c45}, {3, 0, 0}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        VEC3D r = c.q.Rotate(c.in);
        EXPECT_NEAR(r.x, c.out.x, 1e-15) << c.what;
        EXPECT_NEAR(r.y, c.out.y, 1e-15) << c.what;
        EXPECT_NEAR(r.z, c.out.z, 1e-15) << c.what;
    }
}

TEST(Quatd, AgreesWithAxisAngleRotation)
{
    struct Case {
        VEC3D axis;
        double angle;
        VEC3D v;
    } cases[] = {
        {{1, 2, 3}, 0.7, {4, -1, 2}},
        {{-0.3, 0.1, 1}, 2.9, {0.5, 0.5, -7}},
        {{0, 1, 0}, -1.3, {1, 1, 1}},
        {{5, -5, 1}, 3.1, {-2, 0, 9}},
    };
    for (const Case& c : cases) {
        std::string what = "angle " + std::to_string(c.angle);
        VEC3D r = AxisAngle(c.axis, c.angle).Rotate(c.v);
        VEC3D expected = Rodrigues(c.axis, c.angle, c.v);
        EXPECT_NEAR(r.x, expected.x, 1e-12) << what;
        EXPECT_NEAR(r.y, expected.y, 1e-12) << what;
        EXPECT_NEAR(r.z, expected.z, 1e-12) << what;
    }
}

} // namespace
