// The view's footprint on the ground plane.
#include "render/scene/view_footprint.h"

#include "render/scene/shadow_debug_draw.h"
#include "shell/gl/gx_device.h"

#include <cmath>

namespace {

VEC3D Subtract(const VEC3D& a, const VEC3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const VEC3D& a, const VEC3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Scales v to unit length in place. A vector of zero, infinite or not-a-number length gives false
// and stays as it was.
bool Normalise(VEC3D* v)
{
    const double length = std::sqrt(Dot(*v, *v));
    // The negated comparison also rejects a length that is not a number, which "length <= 0.0"
    // would let through.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    *v = v->Scale(1.0 / length);
    return true;
}

// The height parameter of X->Y at h (not a number or infinite for a segment
// parallel to the ground).
double HeightParameter(const VEC3D& X, const VEC3D& Y, double h) { return (h - X.y) / (Y.y - X.y); }

// The crossing of the line X->Y with y = h, stored z first and x second. With X.y = 10, Y.y = -10
// and h = 0, t is -10 / -20 = 0.5, the midpoint. t is not clamped, so the point may lie beyond
// either end.
GROUND_POINT_t GroundPointOfLine(const VEC3D& X, const VEC3D& Y, double h)
{
    const double t = HeightParameter(X, Y, h);
    return {X.z + t * (Y.z - X.z), X.x + t * (Y.x - X.x)};
}

// 0: t < 0; 1: 0 <= t < 1; 2: t >= 1 or not a number.
int EdgeClass(double t)
{
    // A level edge above the plane lands here: with both heights 5 and h = 0, t is -5 / 0, minus
    // infinity.
    if (t < 0.0)
        return 0;
    if (t >= 0.0 && t < 1.0)
        return 1;
    return 2;
}

} // namespace

bool ComputeViewFrustumCorners(const VEC3D& eye, const VEC3D& target, double roll, double tanX, double tanY,
                               double nearDistance, double farDistance, VEC3D* dir, VEC3D nearCorners[4],
                               VEC3D farCorners[4])
{
    VEC3D d = Subtract(target, eye);
    if (!Normalise(&d))
        return false;
    // (0, 1, 0) turned about -d by roll (Rodrigues' formula).
    const VEC3D k = d.Scale(-1.0);
    const VEC3D up0{0.0, 1.0, 0.0};
    const double c = std::cos(roll), s = std::sin(roll);
    // The up vector before the pitch is taken out: it is tilted by the roll alone, so it need not
    // be perpendicular to d. A roll of 0 leaves (0, 1, 0).
    const VEC3D up = up0.Scale(c).Add(VEC3D::Cross(k, up0).Scale(s)).Add(k.Scale(Dot(k, up0) * (1.0 - c)));
    VEC3D right = VEC3D::Cross(d, up);
    if (!Normalise(&right))
        return false;
    // Perpendicular to both unit vectors and so of unit length itself. For d = (0, 0, -1) without
    // roll, right is (1, 0, 0) and trueUp (0, 1, 0).
    const VEC3D trueUp = VEC3D::Cross(right, d);
    const double distances[2] = {nearDistance, farDistance};
    VEC3D* rings[2] = {nearCorners, farCorners};
    for (int r = 0; r < 2; ++r) {
        const double t = distances[r];
        const VEC3D K = eye.Add(d.Scale(t));
        // tanX and tanY are half extents per unit of distance: tanX = 0.5 at t = 10 puts the
        // corners 5 to either side of the axis.
        const VEC3D A = right.Scale(tanX * t);
        const VEC3D B = trueUp.Scale(tanY * t);
        rings[r][0] = K.Add(A.Scale(-1.0)).Add(B);
        rings[r][1] = K.Add(A).Add(B);
        rings[r][2] = K.Add(A).Add(B.Scale(-1.0));
        rings[r][3] = K.Add(A.Scale(-1.0)).Add(B.Scale(-1.0));
    }
    *dir = d;
    return true;
}

int32_t TraceFrustumSideOnGround(const VEC3D& An, const VEC3D& Bn, const VEC3D& Af, const VEC3D& Bf,
                                 const VEC3D& light, double h, GROUND_POINT_t* outA, GROUND_POINT_t* outB)
{
    const int classA = EdgeClass(HeightParameter(An, Af, h));
    const int classB = EdgeClass(HeightParameter(Bn, Bf, h));
    bool setA = false, setB = false;
    // With one edge crossing, the other output comes from the far edge's line. For h = 0, heights
    // An 10, Af -10, Bn 10 and Bf 10 give class 1 (t = 0.5) and class 0, so outB is halfway
    // between Bf and Af.
    if (classA == 1) {
        *outA = GroundPointOfLine(An, Af, h);
        setA = true;
        if (classB != 1) {
            *outB = GroundPointOfLine(Bf, Af, h);
            setB = true;
        }
    }
    if (classB == 1) {
        *outB = GroundPointOfLine(Bn, Bf, h);
        setB = true;
        if (classA != 1) {
            *outA = GroundPointOfLine(Af, Bf, h);
            setA = true;
        }
    }
    if (classA == 0 && classB == 0) {
        *outA = GroundPointOfLine(Af, Bf, h);
        *outB = *outA;
        return 0;
    }
    // Still unset only when neither edge crosses and at least one is class 2; then both outputs
    // are far corners dropped along the light.
    if (!setA)
        *outA = DropAlongLight(Af, light, h);
    if (!setB)
        *outB = DropAlongLight(Bf, light, h);
    return classA == 1 || classB == 1 ? 1 : 0;
}

bool ComputeViewGroundFootprint(GX_DEVICE* device, int32_t draw, const VEC3D& eye, const VEC3D& target, double roll,
                                double tanX, double tanY, double nearDistance, double farDistance, const VEC3D& light,
                                GX_SHADOW_FOCUS_t* focus)
{
    VEC3D dir, N[4], F[4];
    if (!ComputeViewFrustumCorners(eye, target, roll, tanX, tanY, nearDistance, farDistance, &dir, N, F))
        return false;
    const double headingLength = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (!(headingLength > 0.0))
        return false;
    const GROUND_POINT_t H{dir.z / headingLength, dir.x / headingLength};
    const GROUND_POINT_t E{eye.z, eye.x};
    const double h = focus->ground, top = focus->top;
    GROUND_POINT_t* G = focus->view;
    // The left face is bounded by corners 3 and 0, the right face by 2 and 1, so view[i] belongs
    // to frustum corner i, as the loop below expects.
    focus->leftFaceFlag = TraceFrustumSideOnGround(N[3], N[0], F[3], F[0], light, h, &G[3], &G[0]);
    TraceFrustumSideOnGround(N[2], N[1], F[2], F[1], light, h, &G[2], &G[1]);

    for (int i = 0; i < 4; ++i) {
        if (eye.y < top) {
            focus->inner[i] = DropAlongLight(N[i], light, h);
        } else {
            const VEC3D v{G[i].x - N[i].x, h - N[i].y, G[i].z - N[i].z};
            // The point of the line N[i]->G[i] at height top. With N[i].y = 20, h = 0 and top = 5
            // the factor is (5 - 20) / -20 = 0.75, and 20 - 0.75 * 20 = 5.
            const VEC3D M = N[i].Add(v.Scale((top - N[i].y) / v.y));
            focus->inner[i] = DropAlongLight({M.x, top, M.z}, light, h);
        }
    }

    if (draw && device) {
        GX_SCOPED_DISABLE noDepth(device, GL_DEPTH_TEST);
        const float pink[4] = {0.8706f, 0.1922f, 0.3882f, 1.0f};
        const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        DrawGroundLineLoop(device, focus->inner, 4, h, pink, 1.0f);
        DrawGroundLineLoop(device, G, 4, h, pink, 1.0f);
        GROUND_POINT_t pairs[8];
        for (int i = 0; i < 4; ++i) {
            pairs[2 * i] = focus->inner[i];
            pairs[2 * i + 1] = G[i];
        }
        DrawGroundLines(device, pairs, 8, h, yellow, 1.0f);
    }

    double fmin = 0.0, fmax = 0.0, smin = 0.0, smax = 0.0;
    for (int i = 0; i < 8; ++i) {
        const GROUND_POINT_t& P = i < 4 ? focus->inner[i] : G[i - 4];
        const GROUND_POINT_t d = GroundSub(P, E);
        // f is the distance from the eye along the heading, s the distance across it. For H.z = 1
        // and H.x = 0 they are simply d.z and d.x.
        const double f = d.z * H.z + d.x * H.x;
        const double s = d.x * H.z - d.z * H.x;
        // The first point seeds the bounds; starting from the zeros would always pull the eye into
        // the rectangle.
        if (i == 0 || f < fmin) fmin = f;
        if (i == 0 || f > fmax) fmax = f;
        if (i == 0 || s < smin) smin = s;
        if (i == 0 || s > smax) smax = s;
    }
    // The inverse of the f and s projection: it turns a heading-aligned pair back into a ground
    // point.
    auto corner = [&](double F_, double S) {
        return GROUND_POINT_t{E.z + F_ * H.z - S * H.x, E.x + F_ * H.x + S * H.z};
    };
    focus->quad[0] = corner(fmin, smax);
    focus->quad[1] = corner(fmin, smin);
    focus->quad[2] = corner(fmax, smin);
    focus->quad[3] = corner(fmax, smax);
    return true;
}
