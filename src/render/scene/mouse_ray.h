// The picking ray under the mouse, built after every frame, and the pixel
// rectangles of the viewports.
#pragma once

#include "core/matrix.h"
#include "render/scene/camera.h"

#include <cstdint>

struct MOUSE_RAY {
    VEC3D origin;
    VEC3D direction;        // unit length
    VEC3D inverseDirection; // 1 / d per axis
    int32_t sign[3];        // 1 when the inverse component is negative
};

// Unprojects a mouse point (window pixels, y down) at a window depth through
// the device's matrices; 0 when the product is singular. The depth is read in
// the reversed convention when `reversed` is set.
int32_t UnprojectMouse(double mouseX, double mouseY, double depth, int32_t viewerHeight, const MAT4D& model,
                       const MAT4D& view, const MAT4D& projection, const int32_t viewport[4], int32_t reversed,
                       VEC3D& out);
// The far point at the far end of the depth range (0 reversed, else 1); the
// origin is the eye, or for an orthographic camera the point at the near end.
// Returns the unprojection's result (0: the ray is left unchanged).
int32_t BuildMouseRay(double mouseX, double mouseY, int32_t viewerHeight, const MAT4D& model, const MAT4D& view,
                      const MAT4D& projection, const int32_t viewport[4], int32_t reversed, const CAMERA& camera,
                      MOUSE_RAY& ray);

// Pixel rectangles of the viewports whose normalised area is positive:
// each of x, y, width, height truncated toward zero; the others keep theirs.
void UpdateViewportRects(VIEWPORT* viewports, int32_t count, int32_t viewerWidth, int32_t viewerHeight);
