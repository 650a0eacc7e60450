// Immediate-mode drawing on top of shader programs: the scoped primitives of
// the device's batch, the colour guards of the figures, the frustum geometry,
// and the matrix helpers the figures use. The batch record itself is in
// gx_immediate_batch.h; the figures (axes, gizmo, arrows, frustum, disk) and
// the vertex-buffer uploads are GX_DEVICE operations defined in
// gx_immediate.cpp.
//
// Index of this file:
// [SECTION] Scoped primitives
// [SECTION] Colour guards
// [SECTION] Frustum geometry and matrix helpers
#pragma once

#include "shell/gl/gx_device.h"

#include <cstdint>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Scoped primitives
//-------------------------------------------------------------------------

// Begin on the device's batch for the scope, End at its end; the 2D drawing
// flag is kept and put back.
class GX_SCOPED_PRIMITIVE {
public:
    GX_SCOPED_PRIMITIVE(GX_DEVICE* device, GLenum mode, int32_t bits);
    ~GX_SCOPED_PRIMITIVE();
    GX_SCOPED_PRIMITIVE(const GX_SCOPED_PRIMITIVE&) = delete;
    GX_SCOPED_PRIMITIVE& operator=(const GX_SCOPED_PRIMITIVE&) = delete;
private:
    GX_DEVICE* device_;
    int32_t drawing2D_;
};

// As GX_SCOPED_PRIMITIVE with a line width for the scope; the cached width
// is only changed (and put back) when it differs.
class GX_SCOPED_LINE_PRIMITIVE {
public:
    GX_SCOPED_LINE_PRIMITIVE(GX_DEVICE* device, GLenum mode, float width, int32_t bits);
    ~GX_SCOPED_LINE_PRIMITIVE();
    GX_SCOPED_LINE_PRIMITIVE(const GX_SCOPED_LINE_PRIMITIVE&) = delete;
    GX_SCOPED_LINE_PRIMITIVE& operator=(const GX_SCOPED_LINE_PRIMITIVE&) = delete;
private:
    GX_DEVICE* device_;
    float kept_; // 0: the width was not changed
};

//-------------------------------------------------------------------------
// [SECTION] Colour guards
//-------------------------------------------------------------------------

// The render state's current colour for the scope.
class GX_SCOPED_COLOR {
public:
    explicit GX_SCOPED_COLOR(GX_DEVICE* device) : device_(device)
    {
        std::memcpy(saved_, device->renderState.currentColor, sizeof(saved_));
    }
    ~GX_SCOPED_COLOR() { std::memcpy(device_->renderState.currentColor, saved_, sizeof(saved_)); }
private:
    GX_DEVICE* device_;
    float saved_[4];
};

// The front and back diffuse colours for the scope.
class GX_SCOPED_DIFFUSE {
public:
    explicit GX_SCOPED_DIFFUSE(GX_DEVICE* device) : device_(device)
    {
        std::memcpy(front_, device->renderState.frontDiffuse, sizeof(front_));
        std::memcpy(back_, device->renderState.backDiffuse, sizeof(back_));
    }
    ~GX_SCOPED_DIFFUSE()
    {
        std::memcpy(device_->renderState.frontDiffuse, front_, sizeof(front_));
        std::memcpy(device_->renderState.backDiffuse, back_, sizeof(back_));
    }
private:
    GX_DEVICE* device_;
    float front_[4], back_[4];
};

// The front and back ambient colours for the scope.
class GX_SCOPED_AMBIENT {
public:
    explicit GX_SCOPED_AMBIENT(GX_DEVICE* device) : device_(device)
    {
        std::memcpy(front_, device->renderState.frontAmbient, sizeof(front_));
        std::memcpy(back_, device->renderState.backAmbient, sizeof(back_));
    }
    ~GX_SCOPED_AMBIENT()
    {
        std::memcpy(device_->renderState.frontAmbient, front_, sizeof(front_));
        std::memcpy(device_->renderState.backAmbient, back_, sizeof(back_));
    }
private:
    GX_DEVICE* device_;
    float front_[4], back_[4];
};

//-------------------------------------------------------------------------
// [SECTION] Frustum geometry and matrix helpers
//-------------------------------------------------------------------------

// Output of GX_DEVICE::ComputeFrustumPoints, in order: the corners c0..c7
// (NDC (1,1,1) (-1,1,1) (-1,-1,1) (1,-1,1), then the same at z = -1), the
// centre of the face z = +1, the centre of the face z = -1, and the apex
// where the side edges meet.
struct GX_FRUSTUM_POINTS {
    enum { CENTER_FAR = 8, CENTER_NEAR = 9, APEX = 10, COUNT = 11 };
    float p[COUNT][3];
};

// out = (a - b) x (c - b), normalised (left as it is when of length 0).
void TriangleNormal(const float a[3], const float b[3], const float c[3], float out[3]);

// m = the diagonal (sx, sy, sz, 1) with the translation (tx, ty, tz).
// (MAT4D::ScaleTranslate: the matrix type lives in core.)
void ScaleTranslate(MAT4D& m, double tx, double ty, double tz, double sx, double sy, double sz);
// out = m x (x, y, z, 1). (MAT4D::TransformPoint4.)
void TransformPoint4(const MAT4D& m, const double point[3], double out[4]);
