// How a camera becomes projection and view matrices, the frustum planes and
// corners derived from them, and window-point unprojection. All double
// precision; matrices are core/matrix.h's column-major MAT4D (element (r, c)
// at 4c + r). The zero-to-one flag selects the reversed depth convention:
// near maps to 1 and far to 0.
//
// Index of this file:
// [SECTION] Builders
// [SECTION] Applying a camera
// [SECTION] Frustum and unprojection
// [SECTION] Device form
#pragma once

#include "core/matrix.h"
#include "render/scene/camera.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Builders
//-------------------------------------------------------------------------

// m = remap x m with the remap z' = -0.5 z + 0.5 w.
void PremultiplyReversedDepth(MAT4D& m);
// The perspective frustum matrix for half extents at the near plane.
void SetFrustumHalfExtents(MAT4D& m, double halfWidth, double halfHeight, double nearPlane, double farPlane,
                           int32_t zeroToOne);
// m = m x SetFrustumHalfExtents(near tx, near ty, near, far).
void MultiplyPerspective(MAT4D& m, double tangentX, double tangentY, double nearPlane, double farPlane,
                         int32_t zeroToOne);
void SetOrthoHalfExtents(MAT4D& m, double halfWidth, double halfHeight, double nearPlane, double farPlane,
                         int32_t zeroToOne);
void SetOrtho(MAT4D& m, double left, double right, double bottom, double top, double nearPlane, double farPlane,
              int32_t zeroToOne);
// m = look-at(eye, target, up): rows s, v, -f, then a translation by -eye.
void SetLookAt(MAT4D& m, const VEC3D& eye, const VEC3D& target, const VEC3D& up);
// Gauss-Jordan with partial pivoting; 0 (out untouched) on a zero pivot.
int32_t InvertGaussJordan(const MAT4D& m, MAT4D& out);
// view = transpose(rotation of the normalised quaternion) x translation(-eye).
void ViewFromQuaternion(MAT4D& view, const VEC3D& eye, const double quaternion[4]);

void CameraOrthoMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, double tangent,
                         double heightOverWidth, double nearPlane, double farPlane, int32_t yUp, int32_t zeroToOne);
void CameraLookAtMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, double tangentX,
                          double tangentY, double nearPlane, double farPlane, int32_t yUp, int32_t mirror,
                          int32_t square, int32_t zeroToOne);
void CameraUpVectorMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const VEC3D& target, const VEC3D& up,
                            double tangentX, double tangentY, double nearPlane, double farPlane, int32_t mirror,
                            int32_t square, int32_t zeroToOne);
void CameraQuaternionMatrices(MAT4D& projection, MAT4D& view, const VEC3D& eye, const double quaternion[4],
                              double tangentX, double tangentY, double nearPlane, double farPlane, int32_t mirror,
                              int32_t square, int32_t zeroToOne);

//-------------------------------------------------------------------------
// [SECTION] Applying a camera
//-------------------------------------------------------------------------

struct CAMERA_APPLY_RESULT {
    MAT4D projection;
    MAT4D view;
    float nearPlane, farPlane; // what the device stores
};

// The viewer's ApplyCamera on one record: auto-clip (unless the camera fixes
// its clip distances), the matrices for a device viewport of the given size,
// then with `planes` the frustum planes and with `corners` too the corners.
void ApplyCameraRecord(CAMERA_FRUSTUM& record, int32_t viewportWidth, int32_t viewportHeight, int32_t planes,
                       int32_t corners, int32_t autoClip, int32_t reversed, CAMERA_APPLY_RESULT& out);

//-------------------------------------------------------------------------
// [SECTION] Frustum and unprojection
//-------------------------------------------------------------------------

// Normalised planes right, left, bottom, top, then far and near of
// M = projection x view, each {a, b, c, d} positive inside.
void FrustumPlanesFromMatrix(const MAT4D& m, int32_t zeroToOne, double planes[6][4]);
void FrustumPlanes(const MAT4D& projection, const MAT4D& view, int32_t zeroToOne, double planes[6][4]);
// The eight corners and the face edge vectors; false when projection x view
// is singular (the record is then unchanged).
bool FrustumCorners(CAMERA_FRUSTUM& record, const MAT4D& projection, const MAT4D& view, int32_t zeroToOne);
// Window point and depth back to model space; 0 when the product is singular
// or the point lands at infinity (w = 0).
int32_t UnprojectPoint(const MAT4D& model, const MAT4D& view, double windowX, double windowY, double windowDepth,
                       const MAT4D& projection, const int32_t viewport[4], double* outX, double* outY, double* outZ,
                       int32_t zeroToOne);

//-------------------------------------------------------------------------
// [SECTION] Device form
//-------------------------------------------------------------------------

struct GX_DEVICE;

// ApplyCameraRecord for the device's viewport, writing the device's
// projection and view and its near and far distances.
void ApplyCameraToDevice(GX_DEVICE& device, CAMERA_FRUSTUM& record, int32_t planes, int32_t corners, int32_t autoClip,
                         int32_t reversed);
