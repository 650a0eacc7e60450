// The focus trapezoid. Edge states of the view quad: 0 a common tangent
// replaces it, 1 it is a side itself, 2 the rectangle's edge lies on it (the
// reference edge), 3 the edge opposite the reference edge.
#include "render/scene/focus_trapezoid.h"

namespace {

// 0.001 in single precision: the collinearity tolerance on a product of two
// ground distances.
constexpr double kOnEdgeTolerance = double(0.001f);

struct LINE {
    GROUND_POINT_t base;
    GROUND_POINT_t direction;
};

// Points on the line count as left, which the tangent search needs because its lines pass through
// points of the tested sets. A zero v passes too; IntersectLines2D later rejects such a line with
// den 0.
bool AllLeft(const GROUND_POINT_t& B, const GROUND_POINT_t& v, const GROUND_POINT_t* const points[4])
{
    for (int i = 0; i < 4; ++i)
        if (Cross2(v, GroundSub(*points[i], B)) < 0.0)
            return false;
    return true;
}

GROUND_POINT_t Mid(const GROUND_POINT_t& a, const GROUND_POINT_t& b) { return {(a.z + b.z) * 0.5, (a.x + b.x) * 0.5}; }
double Length2(const GROUND_POINT_t& v) { return v.z * v.z + v.x * v.x; }

} // namespace

bool IntersectLines2D(const GROUND_POINT_t& P, const GROUND_POINT_t& D, const GROUND_POINT_t& R,
                      const GROUND_POINT_t& E, GROUND_POINT_t* X)
{
    const double den = Cross2(D, E);
    if (!(den != 0.0))
        return false;
    // With P = (0, 0), D = (1, 0), R = (3, 2) and E = (0, 1), t is 3 / 1 and the crossing is (3,
    // 0).
    const double t = Cross2(GroundSub(R, P), E) / den;
    *X = {P.z + t * D.z, P.x + t * D.x};
    return true;
}

void FitFocusTrapezoid(GROUND_POINT_t quad[4], const GROUND_POINT_t* const P[4], const GROUND_POINT_t* const J[4],
                       int32_t leftFaceFlag)
{
    if (leftFaceFlag == 0)
        return;
    int state[4] = {0, 0, 0, 0};
    int counted = 0, reference = -1;
    bool ambiguous = false;
    for (int k = 0; k < 4; ++k) {
        const GROUND_POINT_t& Pk = *P[k];
        const GROUND_POINT_t& Pn = *P[(k + 1) & 3];
        // When rectangle edge k runs along view edge k, all four points lie on one line and this
        // product is close to 0.
        const double m = Cross2(GroundSub(quad[k], Pn), GroundSub(quad[(k + 1) & 3], Pk));
        if (m > -kOnEdgeTolerance && m < kOnEdgeTolerance) {
            state[k] = 2;
            ++counted;
            if (reference < 0)
                reference = k;
            else
                ambiguous = true;
        } else if (AllLeft(Pk, GroundSub(Pn, Pk), J)) {
            state[k] = 1;
            ++counted;
        }
    }
    // Each side either lies on the rectangle or has all inner points on its left, so the view quad
    // itself is the result.
    if (counted == 4) {
        for (int k = 0; k < 4; ++k)
            quad[k] = *P[k];
        return;
    }
    // Kept rectangle: two reference edges, or none (no side of the
    // rectangle runs along the view quad).
    if (ambiguous || reference < 0)
        return;
    // This overwrites whatever the loop found for the opposite edge, so it keeps the rectangle's
    // line. With reference 3 the index is (3 + 2) & 3 = 1.
    state[(reference + 2) & 3] = 3;

    int tangentView = -1;
    LINE T1{}, T2{};
    bool haveT1 = false, haveT2 = false;
    // T1 runs from a view point to an inner point, T2 the other way round. Both must have all
    // eight points on their left, and the first pair that passes is taken.
    for (int k = 0; k < 4 && !haveT1; ++k)
        for (int j = 0; j < 4 && !haveT1; ++j) {
            const GROUND_POINT_t v = GroundSub(*J[j], *P[k]);
            if (AllLeft(*P[k], v, J) && AllLeft(*P[k], v, P)) {
                T1 = {*P[k], v};
                tangentView = k;
                haveT1 = true;
            }
        }
    for (int j = 0; j < 4 && !haveT2; ++j)
        for (int k = 0; k < 4 && !haveT2; ++k) {
            const GROUND_POINT_t v = GroundSub(*P[k], *J[j]);
            if (AllLeft(*J[j], v, J) && AllLeft(*J[j], v, P)) {
                T2 = {*J[j], v};
                haveT2 = true;
            }
        }

    LINE lines[4];
    for (int k = 0; k < 4; ++k) {
        switch (state[k]) {
        case 0:
            // T1 for the view point it starts from, T2 for the others.
            if (haveT1 && k == tangentView)
                lines[k] = T1;
            else if (haveT2)
                lines[k] = T2;
            else
                return;
            break;
        case 1:
            lines[k] = {*P[k], GroundSub(*P[(k + 1) & 3], *P[k])};
            break;
        default:
            lines[k] = {quad[k], GroundSub(quad[(k + 1) & 3], quad[k])};
            break;
        }
    }
    GROUND_POINT_t X[4];
    for (int k = 0; k < 4; ++k) {
        const LINE& a = lines[k];
        const LINE& b = lines[(k + 1) & 3];
        // Lines k and k + 1 meet at corner k + 1, so X keeps the corner order of quad and side r
        // runs from X[r] to X[r + 1].
        if (!IntersectLines2D(a.base, a.direction, b.base, b.direction, &X[(k + 1) & 3]))
            return;
    }

    const int r = reference;
    const GROUND_POINT_t A = X[r], B = X[(r + 1) & 3];
    GROUND_POINT_t& K = X[(r + 2) & 3];
    GROUND_POINT_t& W = X[(r + 3) & 3];
    const GROUND_POINT_t perpendicular{B.x - A.x, A.z - B.z};
    GROUND_POINT_t Y;
    // Y is where the reference side's bisector meets the parallel through W, the axis point for
    // mirroring K and W.
    if (!IntersectLines2D(Mid(A, B), perpendicular, W, lines[r].direction, &Y))
        return;
    // The corner farther from Y stays and the nearer one becomes its mirror image, so the side
    // only widens: with K at 5 and W at -3 along it from Y, W moves to -5.
    if (Length2(GroundSub(W, Y)) < Length2(GroundSub(K, Y)))
        W = {2.0 * Y.z - K.z, 2.0 * Y.x - K.x};
    else
        K = {2.0 * Y.z - W.z, 2.0 * Y.x - W.x};
    // quad is written only once every crossing exists, so the returns above leave the rectangle
    // whole.
    for (int k = 0; k < 4; ++k)
        quad[k] = X[k];
}
