// Camera records of the viewers: the camera (eye, target or orientation,
// projection switches), the camera with its frustum (planes, corners, faces)
// and the viewport record, with their defaults and the standard views.
//
// Index of this file:
// [SECTION] CAMERA
// [SECTION] CAMERA_FRUSTUM
// [SECTION] VIEWPORT
#pragma once

#include "core/vector.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] CAMERA
//-------------------------------------------------------------------------

// Camera flags.
constexpr int32_t CAMERA_QUATERNION = 0x1;     // target holds an orientation quaternion
constexpr int32_t CAMERA_EXPLICIT_UP = 0x2;
constexpr int32_t CAMERA_FIXED_CLIP = 0x4;     // no automatic near and far
constexpr int32_t CAMERA_MIRROR_X = 0x8;
constexpr int32_t CAMERA_SHOW_GRID = 0x10;
constexpr int32_t CAMERA_SHOW_AXES = 0x20;
constexpr int32_t CAMERA_SQUARE_ASPECT = 0x40; // vertical tangent = horizontal tangent

class CAMERA {
public:
    virtual ~CAMERA() = default;
    CAMERA() = default;
    CAMERA(const CAMERA&) = default;
    CAMERA& operator=(const CAMERA&) = default;

    // Eye (28, 21, 28) looking at the origin, a horizontal field of view of
    // 54.43 degrees, clip 1 to 1000, free perspective view with corner axes.
    virtual void SetDefaults();
    // Orthographic view along an axis at the same distance: ids 0-5 are top,
    // bottom, front, back, left, right; another id changes nothing.
    void SetStandardView(int32_t id);
    void SetTopView();

    VEC3D target{};          // in quaternion mode: the orientation's x, y, z
    double quaternionW = 0.0; // in quaternion mode: the orientation's w
    VEC3D eye{};
    VEC3D up{};
    double tangent = 0.0;    // of half the horizontal field of view
    double verticalTangent = 0.0;
    double nearDistance = 0.0, farDistance = 0.0;
    int32_t viewId = 0;
    int32_t orthographic = 0;
    int32_t yUp = 0;          // 1: up is +Y, 0: up is -Y
    int32_t standardView = 0;
    int32_t flags = 0;
    int32_t lastValue = 0;
};

//-------------------------------------------------------------------------
// [SECTION] CAMERA_FRUSTUM
//-------------------------------------------------------------------------

// Plane order of the frustum records.
enum FRUSTUM_PLANE { FRUSTUM_RIGHT, FRUSTUM_LEFT, FRUSTUM_BOTTOM, FRUSTUM_TOP, FRUSTUM_FAR, FRUSTUM_NEAR };

struct FRUSTUM_EDGE {
    int32_t first, second;
    VEC3D vector;            // second corner - first corner
};

struct FRUSTUM_FACE {
    FRUSTUM_EDGE edges[4];
    const double* plane;     // the face's plane {a, b, c, d}
};

class CAMERA_FRUSTUM : public CAMERA {
public:
    // With defaults: the camera's defaults, requested clip copies from them,
    // the pixel rectangle zeroed. Without: only the face table.
    explicit CAMERA_FRUSTUM(bool withDefaults);
    CAMERA_FRUSTUM(const CAMERA_FRUSTUM& other);
    CAMERA_FRUSTUM& operator=(const CAMERA_FRUSTUM& other);
    virtual int32_t Reset();

    double requestedNear = 0.0, requestedFar = 0.0; // before automatic clipping
    int32_t rect[4] = {};    // x, y, width, height in pixels
    double planes[6][4] = {};
    VEC3D corners[8] = {};   // near (-1, 1), (1, 1), (1, -1), (-1, -1), then far
    FRUSTUM_FACE faces[6] = {};

private:
    void BuildFaces();
};

//-------------------------------------------------------------------------
// [SECTION] VIEWPORT
//-------------------------------------------------------------------------

class VIEWPORT;
using VIEWPORT_HOOK = void (*)(VIEWPORT* viewport, void* viewer);
// Called before the frame draws the viewport, with the viewport's camera to
// adjust: non-zero skips the viewport for this frame (its camera is kept).
using VIEWPORT_CAMERA_HOOK = int32_t (*)(VIEWPORT* viewport, void* viewer, CAMERA* camera);
// Called before the 3D pass applies the viewport's camera: non-zero when the
// hook set the matrices itself; it may clear *planes (no frustum planes).
using VIEWPORT_PRE_CAMERA_HOOK = int32_t (*)(VIEWPORT* viewport, void* viewer, int32_t* planes);

class VIEWPORT : public CAMERA_FRUSTUM {
public:
    VIEWPORT() : CAMERA_FRUSTUM(false) {}
    int32_t Reset() override;

    float normalisedRect[4] = {}; // x, y, width, height as fractions, origin bottom-left
    int32_t bounds[4] = {};       // x0, y0, x1, y1 in pixels
    int32_t elliptical = 0;
    int32_t borderWidth = 0;
    float borderColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t reserved = 0;
    VIEWPORT_CAMERA_HOOK cameraHook = nullptr;
    VIEWPORT_PRE_CAMERA_HOOK preCameraHook = nullptr;
    VIEWPORT_HOOK postRenderHook = nullptr;
};
