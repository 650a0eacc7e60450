// The 3D pass of one view with and without shadows, with its corner axes
// and light dummy, and the cast pass that fills the shadow map before it.
//
// Index of this file:
// [SECTION] Cast shadow
// [SECTION] 3D pass
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"

#include "render/scene/camera_matrices.h"
#include "render/shaders/shader_library.h"

#include <cmath>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Cast shadow
//-------------------------------------------------------------------------

void SceneRenderCastShadow(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "CAST SHADOW");
    if (!scene || !viewer->settings.shadows)
        return;
    GX_SHADOW_MAPPING_DATA& map = device.shadowMap;
    map.Init(&device);
    SceneApplyCamera(viewer, -2, 1, 0, scene->autoClip, 0);
    int32_t viewport[4];
    std::memcpy(viewport, device.viewport, sizeof(viewport));
    viewer->ComputeShadowMatrix();
    // The cast programs warp with the factor, the lit ones read both.
    device.shadowTextureMatrix = map.lightMatrix;
    device.trapezoidFactor = map.trapezoidFactor;

    map.BeginRender();
    // The map needs the depth test, whatever the pass before left (the
    // first frame of a viewer has it off).
    GX_SCOPED_ENABLE depthTest(&device, GL_DEPTH_TEST);
    viewer->SelectShaderSet(5, 0, 0);
    const int32_t celShading = viewer->settings.celShading;
    viewer->settings.celShading = 0;
    const int32_t index = ResolveViewIndex(viewer, scene, -2);
    FrustumPlanes(device.projection, device.view, device.reversedZ, ViewRecord(scene, index).planes);
    device.gl11.glClear(GL_DEPTH_BUFFER_BIT);
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    {
        GX_SCOPED_ENABLE blend(&device, GL_BLEND);
        device.gl.glDisablei(GL_BLEND, 2);
        Render3DContent(viewer, 0, 1);
    }
    viewer->settings.celShading = celShading;
    map.EndCast();
    device.SetViewport(viewport);
}

//-------------------------------------------------------------------------
// [SECTION] 3D pass
//-------------------------------------------------------------------------

namespace {

// The axis tripod in the window's bottom-left corner, sized to stay about
// the same on screen: from the target distance for an orthographic camera
// (its near plane says nothing of the scale), from the near plane otherwise.
void DrawCornerAxes(GX_DEVICE& device, const CAMERA& camera)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    const VEC3D e = camera.eye.Add(camera.target.Scale(-1.0));
    const double size =
        camera.orthographic ? std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) * 0.025 : camera.nearDistance * 0.02;
    GX_SCOPED_PROGRAM program(&device, &library->ColorVertex3_GL4, "GENERICVIEWER::Render3D");
    device.DrawAxisGizmo(float(size));
}

// Light 0 as an arrow of 25 units that ends at the origin, pointing where the
// light travels.
void DrawLightDummy(GX_DEVICE& device)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    const float* direction = device.renderState.lights[0].direction;
    VEC3F travel{-direction[0], -direction[1], -direction[2]};
    travel.Normalise();
    const float d[3] = {travel.x, travel.y, travel.z};
    const float position[3] = {-25.0f * d[0], -25.0f * d[1], -25.0f * d[2]};
    static const float kCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    GX_SCOPED_PROGRAM program(&device, &library->ColorVertex_GL4, "GENERICVIEWER::Render3D");
    device.DrawArrowAt(kCyan, position, d, 25.0f, 2.0f);
}

} // namespace

void SceneRender3D(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;
    GX_SCOPED_DEBUG_GROUP group(&device, "GENERICVIEWER::Render3D");
    device.view.Identity();
    device.model.Identity();

    const int32_t index = ResolveViewIndex(viewer, scene, -2);
    VIEWPORT* viewport = index >= 0 ? &scene->viewports[index] : nullptr;
    int32_t skip = scene->cameraOverride;
    int32_t planes = 1;
    if (viewport && viewport->preCameraHook)
        skip = viewport->preCameraHook(viewport, viewer, &planes);
    MAT4D& previous = scene->previousViews[index + 1];
    device.previousView = previous;
    if (skip == 0)
        SceneApplyCamera(viewer, index, planes, 0, scene->autoClip, scene->reversedDepth);
    // The previous view is stored without the jitter, and the jitter moves
    // the clip positions (a shift in pixels at every depth): the motion,
    // this frame's clip position against the previous one under the same
    // projection, is then free of the jitter, zero in a still scene. The
    // projection is given back without the jitter when the pass ends.
    previous = device.view;
    const MAT4D unjittered = device.projection;
    if (scene->smaa && device.viewport[2] > 0 && device.viewport[3] > 0) {
        const TAV::POSTPROCESS::SMAA::JITTER j = TAV::POSTPROCESS::SMAA::GetJitter(scene->postprocess.SMAA);
        MAT4D jitter;
        jitter.Translation(2.0 * j.x / device.viewport[2], 2.0 * j.y / device.viewport[3], 0.0);
        MAT4D::Multiply(jitter, device.projection, device.projection);
    }
    device.Enable(GL_DEPTH_TEST);
    const CAMERA& camera = ViewRecord(scene, index);
    // The sky dome's drawer draws nothing here: the view is cleared instead,
    // before the environment background may be drawn.
    if (!camera.orthographic && scene->skyDome)
        device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->postprocess.BeginDraw3D(viewer);
    const bool wireFrame = (viewer->displayMode & 2) != 0;
    device.renderState.SetPolygonMode(wireFrame ? GL_LINE : GL_FILL);
    const int32_t cel = viewer->settings.celShading && !wireFrame ? 1 : 0;
    device.renderState.sceneValues[0] = scene->translucency ? 0.7f : 1.0f;
    device.renderState.sceneValues[1] = 1.0f;
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

    ShadowDebugInterface* debug = viewer->shadowDebug;
    if (viewer->settings.shadows) {
        GX_SHADOW_MAPPING_DATA& map = device.shadowMap;
        device.shadowTextureMatrix = map.lightMatrix;
        device.trapezoidFactor = map.trapezoidFactor;
        map.BindShadowMap();
        if (debug && debug->showTransformInCube) {
            viewer->SelectShaderSet(6, 0, 0);
            GX_SCOPED_DEBUG_GROUP transform(&device, "SHADOW_TRANSFORMATION");
            Render3DContent(viewer, cel, 0);
        }
        viewer->SelectShaderSet(2, 0, 0);
        {
            GX_SCOPED_DEBUG_GROUP shadowed(&device, "SHADOW_MAPPING");
            Render3DContent(viewer, cel, 0);
        }
        map.EndRender(debug ? debug->saveDepthMap : 0, debug ? debug->showShadowDepth : 0);
        if (debug)
            debug->saveDepthMap = 0;
    } else {
        viewer->SelectShaderSet(scene->programSet ? 1 : 0, 0, 0);
        GX_SCOPED_DEBUG_GROUP standard(&device, "STANDARD RENDER");
        Render3DContent(viewer, cel, 0);
    }

    if (camera.flags & CAMERA_SHOW_GRID) {
        SHADER_LIBRARY* library = GetShaderLibrary();
        GX_SCOPED_PROGRAM program(&device, library ? &library->ColorVertex_GL4 : nullptr, "GENERICVIEWER::Render3D");
        if (library)
            RenderMayaGridXZ(&device, &scene->grid, scene->grid.scale > 0.0f ? scene->grid.scale : 1.0f);
    }
    scene->postprocess.EndDraw3D(viewer);
    viewer->Draw3DPost();

    if (camera.flags & CAMERA_SHOW_AXES)
        DrawCornerAxes(device, camera);
    if (viewer->settings.lightDummy)
        DrawLightDummy(device);
    if (viewport && viewport->postRenderHook)
        viewport->postRenderHook(viewport, viewer);
    device.projection = unjittered;
}
