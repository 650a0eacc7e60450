// Camera records: defaults, standard views and the frustum's face table.
//
// Index of this file:
// [SECTION] CAMERA
// [SECTION] CAMERA_FRUSTUM
// [SECTION] VIEWPORT
#include "render/scene/camera.h"
#include "render/scene/rotation.h"

#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] CAMERA
//-------------------------------------------------------------------------

void CAMERA::SetDefaults()
{
    target = {0.0, 0.0, 0.0};
    eye = {28.0, 21.0, 28.0};
    tangent = std::tan(0.47499135593025676);
    verticalTangent = 0.0;
    nearDistance = 1.0;
    farDistance = 1000.0;
    viewId = 5;
    orthographic = 0;
    yUp = 1;
    standardView = 0;
    flags = CAMERA_SHOW_AXES;
    lastValue = 2;
}

void CAMERA::SetStandardView(int32_t id)
{
    if (id < 0 || id > 5)
        return; // another id would leave the eye on the target
    orthographic = 1;
    viewId = id;
    standardView = 1;
    double d = VectorDistance(eye, target);
    eye = target;
    yUp = 1;
    // The tiny x offset keeps the look-at defined when looking along Y.
    switch (id) {
    case 0: eye.y += d; eye.x -= d * 1e-6; break;
    case 1: eye.y -= d; eye.x += d * 1e-6; yUp = 0; break;
    case 2: eye.z += d; break;
    case 3: eye.z -= d; break;
    case 4: eye.x += d; break;
    default: eye.x -= d; break;
    }
}

void CAMERA::SetTopView()
{
    SetStandardView(0);
}

//-------------------------------------------------------------------------
// [SECTION] CAMERA_FRUSTUM
//-------------------------------------------------------------------------

CAMERA_FRUSTUM::CAMERA_FRUSTUM(bool withDefaults)
{
    BuildFaces();
    if (withDefaults)
        CAMERA_FRUSTUM::Reset();
}

CAMERA_FRUSTUM::CAMERA_FRUSTUM(const CAMERA_FRUSTUM& other) : CAMERA(other)
{
    *this = other;
}

CAMERA_FRUSTUM& CAMERA_FRUSTUM::operator=(const CAMERA_FRUSTUM& other)
{
    CAMERA::operator=(other);
    requestedNear = other.requestedNear;
    requestedFar = other.requestedFar;
    for (int i = 0; i < 4; i++)
        rect[i] = other.rect[i];
    for (int p = 0; p < 6; p++)
        for (int i = 0; i < 4; i++)
            planes[p][i] = other.planes[p][i];
    for (int i = 0; i < 8; i++)
        corners[i] = other.corners[i];
    // The faces refer to this record's own planes.
    BuildFaces();
    for (int f = 0; f < 6; f++)
        for (int e = 0; e < 4; e++)
            faces[f].edges[e].vector = other.faces[f].edges[e].vector;
    return *this;
}

int32_t CAMERA_FRUSTUM::Reset()
{
    SetDefaults();
    requestedNear = nearDistance;
    requestedFar = farDistance;
    for (int i = 0; i < 4; i++)
        rect[i] = 0;
    return 0;
}

void CAMERA_FRUSTUM::BuildFaces()
{
    // Corner cycles of the faces, in plane order; each edge's second corner is
    // the next edge's first.
    static const int32_t kCycles[6][4] = {
        {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}, {4, 7, 6, 5}, {0, 1, 2, 3},
    };
    for (int f = 0; f < 6; f++) {
        for (int e = 0; e < 4; e++) {
            faces[f].edges[e].first = kCycles[f][e];
            faces[f].edges[e].second = kCycles[f][(e + 1) % 4];
        }
        faces[f].plane = planes[f];
    }
}

//-------------------------------------------------------------------------
// [SECTION] VIEWPORT
//-------------------------------------------------------------------------

int32_t VIEWPORT::Reset()
{
    CAMERA_FRUSTUM::Reset();
    for (int i = 0; i < 4; i++) {
        normalisedRect[i] = 0.0f;
        bounds[i] = 0;
    }
    elliptical = 0;
    borderWidth = 0;
    borderColor[0] = borderColor[1] = borderColor[2] = 0.0f;
    borderColor[3] = 1.0f;
    cameraHook = nullptr;
    postRenderHook = nullptr;
    preCameraHook = nullptr;
    return 0;
}
