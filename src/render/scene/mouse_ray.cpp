// Mouse ray and viewport rectangles.
#include "render/scene/mouse_ray.h"

#include "render/scene/camera_matrices.h"
#include "render/scene/rotation.h"

// Turns a mouse position into a world-space picking ray and converts normalised viewport
// rectangles to pixels. BuildMouseRay calls UnprojectMouse for the far point and, with an
// orthographic camera, once more for the origin; UnprojectMouse flips y, since the mouse counts
// down from the top and the unprojection counts up from the bottom. UpdateViewportRects works
// independently of the ray.
int32_t UnprojectMouse(double mouseX, double mouseY, double depth, int32_t viewerHeight, const MAT4D& model,
                       const MAT4D& view, const MAT4D& projection, const int32_t viewport[4], int32_t reversed,
                       VEC3D& out)
{
    return UnprojectPoint(model, view, mouseX, viewerHeight - mouseY, depth, projection, viewport, &out.x, &out.y,
                          &out.z, reversed);
}

int32_t BuildMouseRay(double mouseX, double mouseY, int32_t viewerHeight, const MAT4D& model, const MAT4D& view,
                      const MAT4D& projection, const int32_t viewport[4], int32_t reversed, const CAMERA& camera,
                      MOUSE_RAY& ray)
{
    VEC3D farPoint{};
    if (!UnprojectMouse(mouseX, mouseY, reversed ? 0.0 : 1.0, viewerHeight, model, view, projection, viewport,
                        reversed, farPoint))
        return 0;
    VEC3D origin = camera.eye;
    if (camera.orthographic &&
        !UnprojectMouse(mouseX, mouseY, reversed ? 1.0 : 0.0, viewerHeight, model, view, projection, viewport,
                        reversed, origin))
        return 0;
    // The ray is first written here, after the last unprojection that can fail.
    ray.origin = origin;
    VEC3D d{farPoint.x - origin.x, farPoint.y - origin.y, farPoint.z - origin.z};
    NormaliseVector(d);
    ray.direction = d;
    // A zero component gives an infinite inverse. The signs below are read from the inverse, so a
    // direction of -0.0 gives minus infinity and sign 1, which a test of the direction itself
    // would miss.
    ray.inverseDirection = {1.0 / d.x, 1.0 / d.y, 1.0 / d.z};
    ray.sign[0] = ray.inverseDirection.x < 0.0;
    ray.sign[1] = ray.inverseDirection.y < 0.0;
    ray.sign[2] = ray.inverseDirection.z < 0.0;
    return 1;
}

void UpdateViewportRects(VIEWPORT* viewports, int32_t count, int32_t viewerWidth, int32_t viewerHeight)
{
    for (int32_t i = 0; i < count; i++) {
        VIEWPORT& v = viewports[i];
        if (!(v.normalisedRect[2] * v.normalisedRect[3] > 0.0f))
            continue;
        // Truncated toward zero, each on its own.
        v.rect[0] = static_cast<int32_t>(viewerWidth * v.normalisedRect[0]);
        v.rect[1] = static_cast<int32_t>(viewerHeight * v.normalisedRect[1]);
        v.rect[2] = static_cast<int32_t>(viewerWidth * v.normalisedRect[2]);
        v.rect[3] = static_cast<int32_t>(viewerHeight * v.normalisedRect[3]);
        // The bounds add the truncated values: at viewer width 101, a viewport with x and width
        // 0.5 gets x 50, width 50 and right edge 100.
        v.bounds[0] = v.rect[0];
        v.bounds[1] = v.rect[1];
        v.bounds[2] = v.rect[0] + v.rect[2];
        v.bounds[3] = v.rect[1] + v.rect[3];
    }
}
