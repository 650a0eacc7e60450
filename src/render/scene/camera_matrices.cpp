// Camera matrices, frustum planes and corners, unprojection.
//
// Index of this file:
// [SECTION] Builders
// [SECTION] Applying a camera
// [SECTION] Frustum and unprojection
// [SECTION] Device form
#include "render/scene/camera_matrices.h"
#include "render/scene/rotation.h"
#include "shell/gl/gx_device.h"

#include <cmath>
#include <utility>

// Turns a camera into projection and view matrices, derives the frustum's planes and corners from
// their product, and maps window points back through the inverse. ApplyCameraRecord ties these
// together: it settles the clip distances, picks one of four camera builders, and then feeds that
// builder's matrices to the plane and corner steps. The device form runs it for the device's
// viewport and copies the results over. Projections are first built with depth from -1 to 1, and
// reversed depth is a final remap of row 2, so whatever later reads a matrix must be given the
// same depth flag it was built with.
static void Zero(MAT4D& m)
{
    for (double& e : m.m)
        e = 0.0;
}

//-------------------------------------------------------------------------
// [SECTION] Builders
//-------------------------------------------------------------------------

void PremultiplyReversedDepth(MAT4D& m)
{
    // Row 2 becomes -0.5 row 2 + 0.5 row 3.
    for (int c = 0; c < 4; c++)
        m.m[4 * c + 2] = -0.5 * m.m[4 * c + 2] + 0.5 * m.m[4 * c + 3];
}

// Near 1 and far 3 give m[10] = -2 and m[14] = -3. A point at z = -1 gets depth -1 with w 1, and
// one at z = -3 gets 3 with w 3, so the ends land on -1 and 1, or on 1 and 0 after the reversed
// remap. Near and far must differ and the half extents must not be zero.
void SetFrustumHalfExtents(MAT4D& m, double halfWidth, double halfHeight, double nearPlane, double farPlane,
                           int32_t zeroToOne)
{
    Zero(m);
    m.m[0] = nearPlane / halfWidth;
    m.m[5] = nearPlane / halfHeight;
    m.m[10] = (nearPlane + farPlane) / (nearPlane - farPlane);
    m.m[14] = 2.0 * nearPlane * farPlane / (nearPlane - farPlane);
    // Makes w equal to -z, the distance in front of the eye, so the later division by w shrinks
    // distant things.
    m.m[11] = -1.0;
    if (zeroToOne)
        PremultiplyReversedDepth(m);
}

// The near distance cancels out of the x and y scales: a tangent of 0.5 gives a scale of 2
// whatever the near plane is. The frustum goes on the right, so what m already holds acts after
// it, which is how the mirror takes effect.
void MultiplyPerspective(MAT4D& m, double tangentX, double tangentY, double nearPlane, double farPlane,
                         int32_t zeroToOne)
{
    MAT4D frustum;
    SetFrustumHalfExtents(frustum, nearPlane * tangentX, nearPlane * tangentY, nearPlane, farPlane, zeroToOne);
    m.MultiplyInPlace(frustum);
}

// w stays 1, so depth is linear: near 1 and far 3 give -z - 2, which is -1 at z = -1 and 1 at z =
// -3.
void SetOrthoHalfExtents(MAT4D& m, double halfWidth, double halfHeight, double nearPlane, double farPlane,
                         int32_t zeroToOne)
{
    Zero(m);
    m.m[0] = 1.0 / halfWidth;
    m.m[5] = 1.0 / halfHeight;
    m.m[10] = 2.0 / (nearPlane - farPlane);
    m.m[14] = (nearPlane + farPlane) / (nearPlane - farPlane);
    m.m[15] = 1.0;
    if (zeroToOne)
        PremultiplyReversedDepth(m);
}

// Unlike the half-extent form, the box may lie off centre. Left 0 and right 4 give scale 0.5 and
// offset -1, taking x = 0 to -1 and x = 4 to 1.
void SetOrtho(MAT4D& m, double left, double right, double bottom, double top, double nearPlane, double farPlane,
              int32_t zeroToOne)
{
    Zero(m);
    m.m[0] = 2.0 / (right - left);
    m.m[5] = 2.0 / (top - bottom);
    m.m[10] = 2.0 / (nearPlane - farPlane);
    m.m[12] = -(right + left) / (right - left);
    m.m[13] = -(top + bottom) / (top - bottom);
    m.m[14] = (nearPlane + farPlane) / (nearPlane - farPlane);
    m.m[15] = 1.0;
    if (zeroToOne)
        PremultiplyReversedDepth(m);
}

void SetLookAt(MAT4D& m, const VEC3D& eye, const VEC3D& target, const VEC3D& up)
{
    m.Identity();
    MAT4D::LookAt(eye, target, up, m);
}

// Row operations that reduce the left half to the identity turn the right half into the inverse.
// The source is copied first and out is written last, so both may be the same matrix.
int32_t InvertGaussJordan(const MAT4D& source, MAT4D& out)
{
    // Rows of [A | I], A read from the column-major source.
    double a[4][8];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            a[r][c] = source.m[4 * c + r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; c++) {
        // Rows above c already hold finished pivots, so the search starts at c. Taking the largest
        // magnitude limits rounding error and copes with a zero on the diagonal.
        int pivot = c;
        for (int r = c + 1; r < 4; r++)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Only an exact zero counts as singular; a nearly singular matrix still passes and yields
        // very large elements.
        if (a[pivot][c] == 0.0)
            return 0;
        if (pivot != c)
            for (int k = 0; k < 8; k++)
                std::swap(a[pivot][k], a[c][k]);
        double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; k++)
            a[c][k] *= inv;
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (int r = 0; r < 4; r++) {
            if (r == c || a[r][c] == 0.0)
                continue;
            // Saved before the loop, which overwrites a[r][c] itself when k reaches c.
            double f = a[r][c];
            for (int k = 0; k < 8; k++)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out.m[4 * c + r] = a[r][c + 4];
    return 1;
}

void ViewFromQuaternion(MAT4D& view, const VEC3D& eye, const double quaternion[4])
{
    ROTATION rotation;
    for (int i = 0; i < 4; i++)
        rotation.q[i] = quaternion[i];
    // The transpose below equals the inverse only for a pure rotation, so the quaternion is
    // brought to unit length before the matrix is taken from it.
    rotation.Normalise();
    rotation.Update();
    view.Identity();
    // The transpose: element (row i, column j) of the view is the rotation's (j, i).
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            view.m[4 * j + i] = rotation.matrix[3 * j + i];
    // Applied to a world point before the rotation, so the eye lands on the origin.
    view.Translate(-eye.x, -eye.y, -eye.z);
}

// Shared by the three perspective cameras. The mirror is put into the matrix before the frustum is
// multiplied in, so it negates clip x and also reverses the winding of triangles on screen.
static void PerspectiveProjection(MAT4D& projection, double tangentX, double tangentY, double nearPlane,
                                  double farPlane, int32_t mirror, int32_t square, int32_t zeroToOne)
{
    projection.Identity();
    if (mirror)
        projection.m[0] = -1.0;
    double b = square ? tangentX : tangentY;
    // Passes 0 for the depth flag because the remap follows here; passing the flag on as well
    // would remap the depth twice.
    MultiplyPerspective(projection, tangentX, b, nearPlane, farPlane, 0);
    if (zeroToOne)
        PremultiplyReversedDepth(projection);
}

void CameraOrthoMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, double tangent,
                         double heightOverWidth, double nearPlane, double farPlane, int32_t yUp, int32_t zeroToOne)
{
    // Sizes the box to the width a perspective view would show at the target's distance, so
    // switching projection keeps the target's scale. Distance 10, tangent 0.5 and ratio 0.75 give
    // half extents 5 and 3.75. Eye and target must differ, or the extents are zero.
    double w = VectorDistance(eye, target) * tangent;
    SetOrthoHalfExtents(projection, w, w * heightOverWidth, nearPlane, farPlane, zeroToOne);
    double s = yUp ? 1.0 : -1.0;
    // Looking exactly along Y, an up vector on Y would be parallel to the view, so Z replaces it.
    // The standard top and bottom views shift the eye slightly in x and therefore keep Y.
    VEC3D up = (target.x != eye.x || target.z != eye.z) ? VEC3D{0.0, s, 0.0} : VEC3D{0.0, 0.0, s};
    SetLookAt(view, eye, target, up);
}

// Up is fixed to the Y axis with no switch to Z, so the line from eye to target must not run along
// Y.
void CameraLookAtMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, double tangentX,
                          double tangentY, double nearPlane, double farPlane, int32_t yUp, int32_t mirror,
                          int32_t square, int32_t zeroToOne)
{
    PerspectiveProjection(projection, tangentX, tangentY, nearPlane, farPlane, mirror, square, zeroToOne);
    SetLookAt(view, eye, target, {0.0, yUp ? 1.0 : -1.0, 0.0});
}

void CameraUpVectorMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, const VEC3D& up,
                            double tangentX, double tangentY, double nearPlane, double farPlane, int32_t mirror,
                            int32_t square, int32_t zeroToOne)
{
    PerspectiveProjection(projection, tangentX, tangentY, nearPlane, farPlane, mirror, square, zeroToOne);
    SetLookAt(view, eye, target, up);
}

void CameraQuaternionMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const double quaternion[4],
                              double tangentX, double tangentY, double nearPlane, double farPlane, int32_t mirror,
                              int32_t square, int32_t zeroToOne)
{
    PerspectiveProjection(projection, tangentX, tangentY, nearPlane, farPlane, mirror, square, zeroToOne);
    ViewFromQuaternion(view, eye, quaternion);
}

//-------------------------------------------------------------------------
// [SECTION] Applying a camera
//-------------------------------------------------------------------------

void ApplyCameraRecord(CAMERA_FRUSTUM& record, int32_t viewportWidth, int32_t viewportHeight, int32_t planes,
                       int32_t corners, int32_t autoClip, int32_t reversed, CAMERA_APPLY_RESULT& out)
{
    // Kept before automatic clipping, which overwrites the record's own near and far distances.
    record.requestedNear = record.nearDistance;
    record.requestedFar = record.farDistance;
    // Clipping only ever widens the range. At distance 1.5 a near of 1 becomes 0.75; at distance
    // 2500 a far of 1000 becomes 2500.
    if (autoClip && !(record.flags & CAMERA_FIXED_CLIP)) {
        double d = VectorDistance(record.eye, record.target);
        if (d * 0.5 < record.nearDistance)
            record.nearDistance = d * 0.5;
        if (d > record.farDistance)
            record.farDistance = d;
    }
    out.nearPlane = static_cast<float>(record.nearDistance);
    out.farPlane = static_cast<float>(record.farDistance);
    double t = record.tangent;
    // An 800 by 600 viewport gives 0.75. The cast avoids integer division, and a zero width falls
    // back to a square ratio. The vertical tangent is derived from this ratio, not read from the
    // record's verticalTangent.
    double r = viewportWidth != 0 ? static_cast<double>(viewportHeight) / viewportWidth : 1.0;
    double n = record.nearDistance, f = record.farDistance;
    int32_t mirror = (record.flags & CAMERA_MIRROR_X) != 0;
    int32_t square = (record.flags & CAMERA_SQUARE_ASPECT) != 0;
    // The order sets precedence: orthographic beats the quaternion flag, which beats the explicit
    // up vector. The orthographic builder takes neither the mirror nor the square setting.
    if (record.orthographic) {
        CameraOrthoMatrices(out.projection, out.view, record.eye, record.target, t, r, n, f, record.yUp, reversed);
    } else if (record.flags & CAMERA_QUATERNION) {
        const double q[4] = {record.target.x, record.target.y, record.target.z, record.quaternionW};
        CameraQuaternionMatrices(out.projection, out.view, record.eye, q, t, t * r, n, f, mirror, square, reversed);
    } else if (record.flags & CAMERA_EXPLICIT_UP) {
        CameraUpVectorMatrices(out.projection, out.view, record.eye, record.target, record.up, t, t * r, n, f, mirror,
                               square, reversed);
    } else {
        CameraLookAtMatrices(out.projection, out.view, record.eye, record.target, t, t * r, n, f, record.yUp, mirror,
                             square, reversed);
    }
    // Corners are computed only together with planes; asking for corners alone does nothing.
    if (planes) {
        FrustumPlanes(out.projection, out.view, reversed, record.planes);
        if (corners)
            FrustumCorners(record, out.projection, out.view, reversed);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Frustum and unprojection
//-------------------------------------------------------------------------

void FrustumPlanesFromMatrix(const MAT4D& m, int32_t zeroToOne, double planes[6][4])
{
    // Each row of the matrix gives one clip coordinate of a point. Inside means -w <= x <= w, so x
    // <= w becomes (row 3 - row 0) . p >= 0, which is the right plane; the others follow in the
    // same way.
    auto row = [&](int r, int c) { return m.m[4 * c + r]; };
    for (int c = 0; c < 4; c++) {
        double r0 = row(0, c), r1 = row(1, c), r2 = row(2, c), r3 = row(3, c);
        planes[FRUSTUM_RIGHT][c] = r3 - r0;
        planes[FRUSTUM_LEFT][c] = r3 + r0;
        planes[FRUSTUM_BOTTOM][c] = r3 + r1;
        planes[FRUSTUM_TOP][c] = r3 - r1;
        // Reversed depth keeps 0 <= z <= w: far is z >= 0 (r2 alone; r3 + r2,
        // z >= -w, would lie beyond the far plane) and near is z <= w.
        planes[FRUSTUM_FAR][c] = zeroToOne ? r2 : r3 - r2;
        planes[FRUSTUM_NEAR][c] = zeroToOne ? r3 - r2 : r3 + r2;
    }
    for (int p = 0; p < 6; p++) {
        // Dividing all four terms by the normal's length makes a plane applied to a point give its
        // signed distance: {0, 0, 2, 6} becomes {0, 0, 1, 3}. A plane without a normal is left
        // unscaled to avoid dividing by zero.
        double length = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] +
                                  planes[p][2] * planes[p][2]);
        if (length == 0.0)
            continue;
        for (int c = 0; c < 4; c++)
            planes[p][c] /= length;
    }
}

// Since the view is part of the product, the planes come out in world space.
void FrustumPlanes(const MAT4D& projection, const MAT4D& view, int32_t zeroToOne, double planes[6][4])
{
    MAT4D m;
    MAT4D::Multiply(projection, view, m);
    FrustumPlanesFromMatrix(m, zeroToOne, planes);
}

bool FrustumCorners(CAMERA_FRUSTUM& record, const MAT4D& projection, const MAT4D& view, int32_t zeroToOne)
{
    MAT4D m, inverse;
    MAT4D::Multiply(projection, view, m);
    if (!m.Invert(inverse))
        return false;
    static const double kCorner[4][2] = {{-1.0, 1.0}, {1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}};
    // Must match the depth range of the projection; the wrong flag would misplace the near and far
    // corners.
    double nearZ = zeroToOne ? 1.0 : -1.0, farZ = zeroToOne ? 0.0 : 1.0;
    for (int i = 0; i < 8; i++) {
        // i % 4 picks the corner of the square and i < 4 the near side, so i = 5 is (1, 1) on the
        // far plane. This order is what the face table's corner indices refer to.
        double p[4] = {kCorner[i % 4][0], kCorner[i % 4][1], i < 4 ? nearZ : farZ, 1.0};
        double q[4];
        for (int r = 0; r < 4; r++)
            q[r] = inverse.m[r] * p[0] + inverse.m[4 + r] * p[1] + inverse.m[8 + r] * p[2] + inverse.m[12 + r] * p[3];
        // Undoes the perspective division; a corner with w = 0 keeps its previous value.
        if (q[3] != 0.0)
            record.corners[i] = {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
    }
    // Runs after all the corners are set, since each edge joins two of them.
    for (FRUSTUM_FACE& face : record.faces)
        for (FRUSTUM_EDGE& edge : face.edges) {
            const VEC3D& a = record.corners[edge.first];
            const VEC3D& b = record.corners[edge.second];
            edge.vector = {b.x - a.x, b.y - a.y, b.z - a.z};
        }
    return true;
}

int32_t UnprojectPoint(const MAT4D& model, const MAT4D& view, double windowX, double windowY, double windowDepth,
                       const MAT4D& projection, const int32_t viewport[4], double* outX, double* outY, double* outZ,
                       int32_t zeroToOne)
{
    // With the model matrix included, the inverse leads from clip space straight to model space.
    MAT4D m, inverse;
    MAT4D::Multiply(projection, view, m);
    m.MultiplyInPlace(model);
    if (!InvertGaussJordan(m, inverse))
        return 0;
    // Undoes the viewport mapping: in a viewport 800 wide starting at 0, x = 600 becomes 0.5.
    // Window y must grow the same way as clip y, and the viewport's width and height must not be
    // zero. Reversed depth is used as it stands, while otherwise 0.25 becomes -0.5.
    double p[4] = {
        (windowX - viewport[0]) / viewport[2] * 2.0 - 1.0,
        (windowY - viewport[1]) / viewport[3] * 2.0 - 1.0,
        zeroToOne ? windowDepth : 2.0 * windowDepth - 1.0,
        1.0,
    };
    double q[4];
    for (int r = 0; r < 4; r++)
        q[r] = inverse.m[r] * p[0] + inverse.m[4 + r] * p[1] + inverse.m[8 + r] * p[2] + inverse.m[12 + r] * p[3];
    // The outputs are written only past this test, so on failure the caller's values stay as they
    // were.
    if (q[3] == 0.0)
        return 0;
    *outX = q[0] / q[3];
    *outY = q[1] / q[3];
    *outZ = q[2] / q[3];
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Device form
//-------------------------------------------------------------------------

void ApplyCameraToDevice(GX_DEVICE& device, CAMERA_FRUSTUM& record, int32_t planes, int32_t corners, int32_t autoClip,
                         int32_t reversed)
{
    // The record is changed as well as the device: it receives the saved and adjusted clip
    // distances and any planes and corners asked for.
    CAMERA_APPLY_RESULT out;
    ApplyCameraRecord(record, device.viewport[2], device.viewport[3], planes, corners, autoClip, reversed, out);
    device.clipNear = out.nearPlane;
    device.clipFar = out.farPlane;
    device.projection = out.projection;
    device.view = out.view;
}
