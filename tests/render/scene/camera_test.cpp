// Cameras: defaults, standard views, the matrices of every camera form, frustum
// planes and corners in both depth conventions, and unprojection round trips.
#include "render/scene/camera.h"
#include "render/scene/camera_matrices.h"
#include "shell/gl/gx_device.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A point in homogeneous clip space, with w kept so that the caller can do the perspective divide
// itself.
struct CLIP {
    double x, y, z, w;
};

// Matrices are stored by columns: row r of column c is m[4 * c + r], so the translation sits in
// elements 12 to 14. The point enters with w = 1, which lets that translation take part.
CLIP Transform(const MAT4D& m, const VEC3D& p)
{
    double v[4] = {p.x, p.y, p.z, 1.0};
    double o[4];
    for (int r = 0; r < 4; r++)
        o[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r] * v[3];
    return {o[0], o[1], o[2], o[3]};
}

// Normalised device coordinates of a world point through projection x view.
VEC3D Ndc(const CAMERA_APPLY_RESULT& r, const VEC3D& p)
{
    MAT4D m;
    // The view is the right-hand factor because it acts on the point first. The product is formed
    // here rather than taken from the result, so both matrices are tested together.
    MAT4D::Multiply(r.projection, r.view, m);
    CLIP c = Transform(m, p);
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

double Distance(const VEC3D& a, const VEC3D& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The point at distance s from the eye along the view direction.
VEC3D AlongView(const CAMERA& c, double s)
{
    // The division by this distance needs an eye and a target that differ.
    double d = Distance(c.eye, c.target);
    return {c.eye.x + (c.target.x - c.eye.x) / d * s, c.eye.y + (c.target.y - c.eye.y) / d * s,
            c.eye.z + (c.target.z - c.eye.z) / d * s};
}

TEST(Camera, SetDefaults)
{
    CAMERA c;
    c.SetDefaults();
    EXPECT_EQ(c.eye.x, 28.0);
    EXPECT_EQ(c.eye.y, 21.0);
    EXPECT_EQ(c.eye.z, 28.0);
    EXPECT_EQ(c.target.x, 0.0);
    // The tangent is that of half the opening angle, hence the doubling: about 0.514 gives 27.2
    // degrees to each side and 54.43 in all.
    EXPECT_NEAR(std::atan(c.tangent) * 2.0 * 180.0 / M_PI, 54.43, 0.01);
    EXPECT_EQ(c.nearDistance, 1.0);
    EXPECT_EQ(c.farDistance, 1000.0);
    EXPECT_EQ(c.viewId, 5);
    EXPECT_EQ(c.orthographic, 0);
    EXPECT_EQ(c.yUp, 1);
    EXPECT_EQ(c.flags, 32);
    EXPECT_EQ(c.lastValue, 2);

    VIEWPORT v;
    // Two fields are moved off their defaults first, so that the checks below show the reset
    // writing them and not merely finding them right.
    v.borderColor[3] = 0.0f;
    v.normalisedRect[2] = 0.5f;
    EXPECT_EQ(v.Reset(), 0);
    EXPECT_EQ(v.normalisedRect[2], 0.0f);
    EXPECT_EQ(v.borderColor[3], 1.0f);
    EXPECT_EQ(v.requestedFar, 1000.0);
}

TEST(Camera, FrustumFacesReferToTheirOwnPlanesAfterACopy)
{
    // Each face points at a plane stored inside the same object. A plain memberwise copy would
    // leave the copy's faces pointing into the source, so copy construction and assignment are
    // both tried.
    CAMERA_FRUSTUM a(true);
    CAMERA_FRUSTUM b(a);
    CAMERA_FRUSTUM c(false);
    c = a;
    const int32_t cycles[6][4] = {{1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}, {4, 7, 6, 5}, {0, 1, 2, 3}};
    for (int f = 0; f < 6; f++) {
        EXPECT_EQ(b.faces[f].plane, b.planes[f]) << "face " << f;
        EXPECT_EQ(c.faces[f].plane, c.planes[f]) << "face " << f;
        for (int e = 0; e < 4; e++) {
            EXPECT_EQ(b.faces[f].edges[e].first, cycles[f][e]) << "face " << f << " edge " << e;
            // The four edges form a closed loop: each ends at the corner where the next begins,
            // and the last returns to the first.
            EXPECT_EQ(b.faces[f].edges[e].second, b.faces[f].edges[(e + 1) % 4].first) << "face " << f;
        }
    }
}

TEST(Camera, StandardViewsKeepTheDistance)
{
    struct {
        int32_t id;
        VEC3D direction; // from the target to the eye
        int32_t yUp;
    } cases[] = {
        {0, {0, 1, 0}, 1}, {1, {0, -1, 0}, 0}, {2, {0, 0, 1}, 1},
        {3, {0, 0, -1}, 1}, {4, {1, 0, 0}, 1}, {5, {-1, 0, 0}, 1},
    };
    for (const auto& k : cases) {
        CAMERA c;
        c.SetDefaults();
        // Only the target moves, so the distance to keep is no longer the default one: from (28,
        // 21, 28) to (1, 2, 3) it is the root of 729 + 361 + 625, about 41.41.
        c.target = {1.0, 2.0, 3.0};
        double d = Distance(c.eye, c.target);
        c.SetStandardView(k.id);
        EXPECT_NEAR(Distance(c.eye, c.target), d, 1e-9) << "view " << k.id;
        VEC3D dir{(c.eye.x - c.target.x) / d, (c.eye.y - c.target.y) / d, (c.eye.z - c.target.z) / d};
        // This tolerance is looser than the one for the distance because a vertical view may lean
        // slightly off its axis.
        EXPECT_NEAR(Distance(dir, k.direction), 0.0, 1e-5) << "view " << k.id;
        EXPECT_EQ(c.yUp, k.yUp) << "view " << k.id;
        EXPECT_EQ(c.orthographic, 1) << "view " << k.id;
        EXPECT_EQ(c.viewId, k.id) << "view " << k.id;
        EXPECT_EQ(c.standardView, 1) << "view " << k.id;
    }
    CAMERA c;
    c.SetDefaults();
    // The ids of the table above end at 5, so 6 is the first one past them.
    c.SetStandardView(6);
    EXPECT_EQ(c.eye.x, 28.0) << "an unknown id changes nothing";
    EXPECT_EQ(c.orthographic, 0);
    // Looking straight down stays defined thanks to the tiny x offset.
    c.SetTopView();
    CAMERA_APPLY_RESULT r;
    CAMERA_FRUSTUM f(true);
    // Assigns the camera part alone; the frustum's own planes, corners and faces stay its own.
    static_cast<CAMERA&>(f) = c;
    ApplyCameraRecord(f, 800, 600, 0, 0, 0, 0, r);
    // With the view direction parallel to the up vector, their cross product would be zero and
    // normalising it would put NaN into the matrix.
    for (double e : r.view.m)
        EXPECT_TRUE(std::isfinite(e));
    VEC3D centre = Ndc(r, c.target);
    EXPECT_NEAR(centre.x, 0.0, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
}

TEST(Camera, ApplyCameraForms)
{
    const int32_t W = 800, H = 600;
    // The tangent governs the width, and the height follows from this ratio. At 0.75 the
    // horizontal scale is 1 / 0.514, about 1.94, and the vertical one 1.94 / 0.75, about 2.59.
    const double r = 600.0 / 800.0;
    struct CASE {
        const char* name;
        int32_t orthographic, flags, reversed;
        double m00, m11; // expected projection scale factors (0: not checked)
    };
    CAMERA def;
    def.SetDefaults();
    double t = def.tangent;
    // The orthographic cases use this distance so that their box is as wide as the perspective
    // view is at the target: 44.82 * 0.514 gives a half width of about 23.05.
    double d = Distance(def.eye, def.target);
    const CASE cases[] = {
        {"perspective", 0, 0, 0, 1 / t, 1 / (t * r)},
        {"perspective reversed", 0, 0, 1, 1 / t, 1 / (t * r)},
        {"mirror X", 0, CAMERA_MIRROR_X, 0, -1 / t, 1 / (t * r)},
        {"square aspect", 0, CAMERA_SQUARE_ASPECT, 0, 1 / t, 1 / t},
        {"orthographic", 1, 0, 0, 1 / (d * t), 1 / (d * t * r)},
        {"orthographic reversed", 1, 0, 1, 1 / (d * t), 1 / (d * t * r)},
        {"explicit up", 0, CAMERA_EXPLICIT_UP, 0, 1 / t, 1 / (t * r)},
    };
    for (const CASE& k : cases) {
        CAMERA_FRUSTUM f(true);
        f.orthographic = k.orthographic;
        // The fixed-clip flag overrides the auto-clip argument passed below, so near and far stay
        // at the 1 and 1000 that the depth checks rely on.
        f.flags = k.flags | CAMERA_FIXED_CLIP;
        f.up = {0.0, 1.0, 0.0};
        CAMERA_APPLY_RESULT res;
        ApplyCameraRecord(f, W, H, 1, 1, 1, k.reversed, res);
        EXPECT_NEAR(res.projection.m[0], k.m00, 1e-12) << k.name;
        EXPECT_NEAR(res.projection.m[5], k.m11, 1e-12) << k.name;
        // The target is at the centre; near and far go to the convention's ends.
        VEC3D c = Ndc(res, f.target);
        EXPECT_NEAR(c.x, 0.0, 1e-9) << k.name;
        EXPECT_NEAR(c.y, 0.0, 1e-9) << k.name;
        double nearZ = Ndc(res, AlongView(f, f.nearDistance)).z;
        double farZ = Ndc(res, AlongView(f, f.farDistance)).z;
        // The usual depth runs from -1 at the near plane to 1 at the far plane; the reversed one
        // runs from 1 down to 0.
        EXPECT_NEAR(nearZ, k.reversed ? 1.0 : -1.0, 1e-9) << k.name;
        EXPECT_NEAR(farZ, k.reversed ? 0.0 : 1.0, 1e-9) << k.name;
        // Up stays up on screen (the Y-up flag and the explicit up agree here).
        VEC3D above = Ndc(res, {f.target.x, f.target.y + 1.0, f.target.z});
        EXPECT_GT(above.y, 0.0) << k.name;
        // Every corner lies on the planes that meet there.
        for (int face = 0; face < 6; face++)
            for (const FRUSTUM_EDGE& e : f.faces[face].edges) {
                const VEC3D& p = f.corners[e.first];
                const double* pl = f.planes[face];
                // A plane is a normal and an offset, so this sum is zero for a point on it. Taking
                // the first corner of each edge visits the face's four corners once each.
                double s = pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3];
                EXPECT_NEAR(s, 0.0, 1e-6) << k.name << " face " << face << " corner " << e.first;
            }
        EXPECT_EQ(res.nearPlane, 1.0f) << k.name;
        EXPECT_EQ(res.farPlane, 1000.0f) << k.name;
    }
}

TEST(Camera, QuaternionAndExplicitUpViews)
{
    // The identity orientation looks down -Z from the eye.
    CAMERA_FRUSTUM f(true);
    // With the quaternion flag the target holds the x, y and z of the orientation instead of a
    // point, and quaternionW holds the fourth part.
    f.flags = CAMERA_QUATERNION | CAMERA_FIXED_CLIP;
    f.target = {0.0, 0.0, 0.0};
    f.quaternionW = 2.0; // not normalised: the builder normalises it
    f.eye = {1.0, 2.0, 5.0};
    CAMERA_APPLY_RESULT r;
    ApplyCameraRecord(f, 100, 100, 0, 0, 0, 0, r);
    MAT4D expected;
    // With no rotation the view is just the move that brings the eye to the origin, hence the
    // negated eye position.
    expected.Translation(-1.0, -2.0, -5.0);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(r.view.m[i], expected.m[i], 1e-12) << "element " << i;

    // A quarter turn about Y: the view's -Z axis becomes world -X.
    double s = std::sqrt(0.5);
    // A quaternion stores half the angle: for 90 degrees, the sine and cosine of 45 degrees are
    // both the root of 0.5.
    f.target = {0.0, s, 0.0};
    f.quaternionW = s;
    f.eye = {0.0, 0.0, 0.0};
    ApplyCameraRecord(f, 100, 100, 0, 0, 0, 0, r);
    VEC3D ahead = Ndc(r, {-10.0, 0.0, 0.0});
    EXPECT_NEAR(ahead.x, 0.0, 1e-9);
    EXPECT_NEAR(ahead.y, 0.0, 1e-9);
    // A point behind the eye on the same line would also land at x = y = 0, but its depth would
    // exceed 1. Ten units ahead, with near 1 and far 1000, it is about 0.80.
    EXPECT_LT(ahead.z, 1.0);

    // An explicit up of +X puts a point at +X above the centre.
    CAMERA_FRUSTUM u(true);
    u.flags = CAMERA_EXPLICIT_UP | CAMERA_FIXED_CLIP;
    // The eye looks straight down, where an up vector along Y would be parallel to the view; the
    // explicit up settles which way the picture is turned.
    u.eye = {0.0, 10.0, 0.0};
    u.target = {0.0, 0.0, 0.0};
    u.up = {1.0, 0.0, 0.0};
    ApplyCameraRecord(u, 100, 100, 0, 0, 0, 0, r);
    VEC3D p = Ndc(r, {1.0, 0.0, 0.0});
    EXPECT_GT(p.y, 0.0);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
}

TEST(Camera, AutoClip)
{
    // Clipping distances move only when the argument asks for it and the fixed-clip flag is clear.
    // An eye 1 away from the target brings near to 0.5, one 3000 away takes far to 3000, and one
    // 10 away needs no change.
    struct {
        const char* name;
        VEC3D eye;
        int32_t flags, autoClip;
        double nearExpected, farExpected;
    } cases[] = {
        {"close eye pulls near in", {0.0, 0.0, 1.0}, 0, 1, 0.5, 1000.0},
        {"far eye pushes far out", {0.0, 0.0, 3000.0}, 0, 1, 1.0, 3000.0},
        {"fixed clip keeps both", {0.0, 0.0, 3000.0}, CAMERA_FIXED_CLIP, 1, 1.0, 1000.0},
        {"no auto-clip flag", {0.0, 0.0, 1.0}, 0, 0, 1.0, 1000.0},
        {"inside the range", {0.0, 0.0, 10.0}, 0, 1, 1.0, 1000.0},
    };
    for (const auto& k : cases) {
        CAMERA_FRUSTUM f(true);
        f.eye = k.eye;
        f.flags = k.flags;
        CAMERA_APPLY_RESULT r;
        ApplyCameraRecord(f, 640, 480, 0, 0, k.autoClip, 0, r);
        EXPECT_EQ(f.nearDistance, k.nearExpected) << k.name;
        EXPECT_EQ(f.farDistance, k.farExpected) << k.name;
        // The adjustment goes into the working distances; the requested ones must survive it
        // unchanged.
        EXPECT_EQ(f.requestedNear, 1.0) << k.name;
        EXPECT_EQ(f.requestedFar, 1000.0) << k.name;
        EXPECT_EQ(r.nearPlane, static_cast<float>(k.nearExpected)) << k.name;
    }
}

TEST(Camera, FrustumPlanesAgreeInBothConventions)
{
    // Both cameras are the same and only the depth convention differs, so the planes and corners,
    // which are in world space, have to coincide.
    CAMERA_FRUSTUM a(true), b(true);
    a.flags = b.flags = CAMERA_FIXED_CLIP;
    CAMERA_APPLY_RESULT ra, rb;
    ApplyCameraRecord(a, 1280, 720, 1, 1, 0, 0, ra);
    ApplyCameraRecord(b, 1280, 720, 1, 1, 0, 1, rb);
    for (int p = 0; p < 6; p++) {
        double len = std::sqrt(a.planes[p][0] * a.planes[p][0] + a.planes[p][1] * a.planes[p][1] +
                               a.planes[p][2] * a.planes[p][2]);
        EXPECT_NEAR(len, 1.0, 1e-12) << "plane " << p;
        // The tolerance grows with the component, since the fourth one is a distance from the
        // origin: for the far plane it is around 955, which allows about 1e-6.
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(a.planes[p][c], b.planes[p][c], 1e-9 * std::max(1.0, std::fabs(a.planes[p][c])))
                << "plane " << p << " component " << c;
    }
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(Distance(a.corners[i], b.corners[i]), 0.0, 1e-6) << "corner " << i;
    // Near corners lie at the near distance along the view direction.
    VEC3D centreNear = AlongView(a, 1.0);
    // Corners 0 and 2 are opposite ends of the near rectangle's diagonal, so their midpoint is its
    // centre.
    VEC3D mid{(a.corners[0].x + a.corners[2].x) / 2, (a.corners[0].y + a.corners[2].y) / 2,
              (a.corners[0].z + a.corners[2].z) / 2};
    EXPECT_NEAR(Distance(mid, centreNear), 0.0, 1e-9);
    // The target is inside: positive on every plane; the near plane's inside faces the target.
    for (int p = 0; p < 6; p++) {
        const double* pl = a.planes[p];
        EXPECT_GT(pl[0] * a.target.x + pl[1] * a.target.y + pl[2] * a.target.z + pl[3], 0.0) << "plane " << p;
    }
    // Edge vectors are second - first.
    const FRUSTUM_EDGE& e = a.faces[FRUSTUM_NEAR].edges[0];
    EXPECT_NEAR(e.vector.x, a.corners[1].x - a.corners[0].x, 1e-12);
}

TEST(Camera, UnprojectRoundTrips)
{
    // The origin is not zero, so an unprojection that forgot to subtract it would fail.
    const int32_t viewport[4] = {10, 20, 640, 480};
    for (int reversed = 0; reversed < 2; reversed++) {
        CAMERA_FRUSTUM f(true);
        f.flags = CAMERA_FIXED_CLIP;
        CAMERA_APPLY_RESULT r;
        ApplyCameraRecord(f, viewport[2], viewport[3], 0, 0, 0, reversed, r);
        MAT4D model;
        model.Translation(0.5, -1.0, 2.0);
        const VEC3D points[] = {{0, 0, 0}, {3, 1, -2}, {-5, 4, 7}, {10, -3, 1}};
        for (const VEC3D& p : points) {
            MAT4D m;
            MAT4D::Multiply(r.projection, r.view, m);
            // The model matrix goes on the right because the points are in model space: model
            // first, then view, then projection.
            m.MultiplyInPlace(model);
            CLIP c = Transform(m, p);
            // Maps -1..1 to 0..1 and then to pixels: the centre, 0, lands at 10 + 320 = 330 across
            // and 20 + 240 = 260 up.
            double wx = viewport[0] + (c.x / c.w + 1.0) / 2.0 * viewport[2];
            double wy = viewport[1] + (c.y / c.w + 1.0) / 2.0 * viewport[3];
            // Reversed depth already lies in 0..1 and is used as it is; the usual range must first
            // be halved and shifted.
            double depth = reversed ? c.z / c.w : (c.z / c.w + 1.0) / 2.0;
            double x = 0, y = 0, z = 0;
            ASSERT_EQ(UnprojectPoint(model, r.view, wx, wy, depth, r.projection, viewport, &x, &y, &z, reversed), 1);
            EXPECT_NEAR(x, p.x, 1e-9) << "reversed " << reversed;
            EXPECT_NEAR(y, p.y, 1e-9) << "reversed " << reversed;
            EXPECT_NEAR(z, p.z, 1e-9) << "reversed " << reversed;
        }
    }
    // A projection of zeros makes the whole product impossible to invert. The outputs start at 7
    // so that any write to them would show.
    MAT4D zero, identity;
    for (double& e : zero.m)
        e = 0.0;
    identity.Identity();
    double x = 7, y = 7, z = 7;
    EXPECT_EQ(UnprojectPoint(identity, identity, 1, 1, 0.5, zero, viewport, &x, &y, &z, 0), 0);
    EXPECT_EQ(x, 7.0) << "a singular product leaves the output alone";
}

TEST(Camera, GaussJordanMatchesCofactors)
{
    MAT4D m;
    const double values[16] = {2, 0, 1, 3, 0, 0, 4, 1, 5, 2, 0, 0, 1, 1, 1, 9}; // needs pivoting (m[0][1] = 0)
    for (int i = 0; i < 16; i++)
        m.m[i] = values[i];
    MAT4D a, b;
    ASSERT_EQ(InvertGaussJordan(m, a), 1);
    ASSERT_EQ(m.Invert(b), 1);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-12) << "element " << i;
    MAT4D singular = m;
    // Makes the second column twice the first, so the determinant is zero and the elimination runs
    // out of pivots.
    for (int r = 0; r < 4; r++)
        singular.m[4 + r] = 2.0 * singular.m[r];
    EXPECT_EQ(InvertGaussJordan(singular, a), 0);
}

TEST(Camera, DeviceFormUsesTheDeviceViewport)
{
    GX_DEVICE device;
    const int32_t rect[4] = {0, 0, 800, 400};
    for (int i = 0; i < 4; i++)
        device.viewport[i] = rect[i];
    CAMERA_FRUSTUM f(true);
    f.eye = {0.0, 0.0, 2000.0}; // auto-clip pushes far out to the distance
    ApplyCameraToDevice(device, f, 1, 0, 1, 0);
    CAMERA_FRUSTUM g(true);
    // The reference camera gets the same eye but an explicit 800 x 400, so exact equality shows
    // that the device form took its size from the device's viewport.
    g.eye = f.eye;
    CAMERA_APPLY_RESULT expected;
    ApplyCameraRecord(g, 800, 400, 1, 0, 1, 0, expected);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(device.projection.m[i], expected.projection.m[i]) << "projection element " << i;
        EXPECT_EQ(device.view.m[i], expected.view.m[i]) << "view element " << i;
    }
    // The ratio is 400 / 800 = 0.5, so 1 / (tangent * 0.5) becomes 2 / tangent.
    EXPECT_NEAR(device.projection.m[5], 2.0 / f.tangent, 1e-12) << "height / width of the device viewport";
    EXPECT_EQ(device.clipNear, 1.0f);
    EXPECT_EQ(device.clipFar, 2000.0f);
}

} // namespace
