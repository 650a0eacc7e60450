// The shadow test scene shared by the shadow pass's tests and its frame
// benchmark: a ground quad of 60 x 60 units at y = 0, one box standing on it
// off the origin, and light 0 from above at an angle.
#pragma once

#include "render/scene/viewer_scene.h"
#include "shell/gl/gx_immediate.h"
#include "shell/viewer/generic_viewer.h"

#include <algorithm>

namespace shadow_scene {

// Travels down and sideways: the light vector is minus light 0's direction.
inline const VEC3D kLightDirection{0.35, 1.0, 0.25};
// Off the origin: the clip cube of the debug overlay (+-1) stays clear of it.
inline const double kBox[6] = {2.0, 4.0, 0.0, 3.0, -1.0, 1.0}; // x0, x1, y0, y1, z0, z1

inline SHADOW_CASTER_BOX_t BoxRecord()
{
    SHADOW_CASTER_BOX_t box{};
    const double xs[4] = {kBox[0], kBox[1], kBox[1], kBox[0]};
    const double zs[4] = {kBox[4], kBox[4], kBox[5], kBox[5]};
    for (int i = 0; i < 4; ++i) {
        box.corners[i] = {xs[i], kBox[2], zs[i]};
        box.corners[i + 4] = {xs[i], kBox[3], zs[i]};
    }
    return box;
}

// Front and back diffuse colour: grey of the level, opaque.
inline void SetGreyMaterial(GX_DEVICE& device, float level)
{
    const float grey[4] = {level, level, level, 1.0f};
    std::copy(grey, grey + 4, device.renderState.frontDiffuse);
    std::copy(grey, grey + 4, device.renderState.backDiffuse);
}

// Draws the ground and the box with the viewer's lit program of one
// material colour (slot 2 of its shader set: in the shadow map's set, the
// cast program).
inline void DrawScene(GENERICVIEWER& viewer)
{
    GX_DEVICE& device = viewer.device;
    SHADER_PROGRAM* const* shaderSet = viewer.shaderSet;
    GX_SCOPED_PROGRAM program(&device, shaderSet[2], "SHADOW_VIEWER");
    SetGreyMaterial(device, 0.8f);
    GX_SCOPED_PRIMITIVE triangles(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_NORMALS);
    GX_IMMEDIATE_BATCH& b = device.immediateBatch;
    auto quad = [&b](const float n[3], const float p[4][3]) {
        b.Normal3f(n[0], n[1], n[2]);
        for (int i : {0, 1, 2, 0, 2, 3})
            b.Vertex3fv(p[i]);
    };
    const float up[3] = {0, 1, 0};
    const float ground[4][3] = {{-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, {30, 0, -30}};
    quad(up, ground);
    const float x0 = float(kBox[0]), x1 = float(kBox[1]), y0 = float(kBox[2]) + 0.001f, y1 = float(kBox[3]);
    const float z0 = float(kBox[4]), z1 = float(kBox[5]);
    const float faces[6][3] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    const float corners[6][4][3] = {
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
    };
    for (int f = 0; f < 6; ++f)
        quad(faces[f], corners[f]);
}

// The camera looking down at the box from the front left (no grid, no
// corner axes) and light 0.
inline void PlaceCameraAndLight(GENERICVIEWER& viewer)
{
    VIEWER_SCENE* scene = SceneOf(&viewer);
    scene->currentCamera.eye = {4.0, 14.0, -16.0};
    scene->currentCamera.target = {0.0, 0.0, 2.0};
    scene->currentCamera.flags = 0;
    viewer.device.renderState.SetLightDirection(0, float(kLightDirection.x), float(kLightDirection.y),
                                                float(kLightDirection.z));
}

} // namespace shadow_scene
