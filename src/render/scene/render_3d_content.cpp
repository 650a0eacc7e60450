// The 3D content passes of one view, in their fixed order: each pass makes
// its program current, calls the viewer's drawing operation and then the
// same operation of every visible interface.
#include "render/scene/glow.h"
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"

#include "render/shaders/shader_library.h"

#include <cstring>

namespace {

const char* const kLabel = "GENERICVIEWER::Render3D_Content";

void SetDeviceColour(GX_DEVICE& device, float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    std::memcpy(device.renderState.currentColor, colour, sizeof(colour));
}

// The interfaces' share of a pass, first to last, visible ones only.
template <typename CALL>
void EachVisibleInterface(GENERICVIEWER* viewer, const char* group, CALL call)
{
    if (viewer->interfaces.count <= 0)
        return;
    GX_SCOPED_DEBUG_GROUP scope(&viewer->device, group);
    for (int32_t i = 0; i < viewer->interfaces.count; ++i)
        if (viewer->interfaces[i]->IsVisible())
            call(viewer->interfaces[i]);
}

// The lighted and unlighted programs of the chosen shader set.
SHADER_PROGRAM* LightedProgram(GENERICVIEWER* viewer) { return viewer->shaderSet[0]; }
SHADER_PROGRAM* UnlightedProgram(GENERICVIEWER* viewer) { return viewer->shaderSet[1]; }

} // namespace

void Render3DContent(GENERICVIEWER* viewer, int32_t celShading, int32_t shadowPass)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    GX_DEVICE& device = viewer->device;

    // Opaque lighted (the velocity output, attachment 2, is never blended).
    {
        GX_SCOPED_ENABLE blend(&device, GL_BLEND);
        GX_SCOPED_PROGRAM program(&device, LightedProgram(viewer), kLabel);
        device.gl.glDisablei(GL_BLEND, 2);
        GX_SCOPED_DEBUG_GROUP group(&device, "Draw3DLighted");
        device.unlighted = 0;
        scene->postprocess.BindLightingTextures(viewer);
        SetDeviceColour(device, 1.0f, 0.0f, 1.0f, 1.0f);
        const int32_t kind = shadowPass ? 3 : 4;
        viewer->Draw3DLighted(kind);
        EachVisibleInterface(viewer, "Draw3DLighted::INTERFACES",
                             [kind](VIEWER_INTERFACE* face) { face->Draw3DLighted(kind); });
    }
    if (shadowPass)
        return;

    // The cel outline: back faces as wide lines in the outline colour.
    {
        GX_SCOPED_DEBUG_GROUP group(&device, "Render3DCelShaded");
        device.unlighted = 1;
        if (celShading) {
            scene->celActive = 1;
            SHADER_LIBRARY* library = GetShaderLibrary();
            SHADERS::GlobalColorVertex_Unlighted* outline = library ? &library->GlobalColorVertex_Unlighted : nullptr;
            GX_SCOPED_PROGRAM program(&device, outline, kLabel);
            if (outline)
                UploadVec4Uniform(&device, &outline->u_GlobalColor, scene->celOutlineColour);
            GX_SCOPED_ENABLE cull(&device, GL_CULL_FACE);
            const GLenum polygonMode = device.renderState.SetPolygonMode(GL_LINE);
            const bool cullBack = device.cullBack != 0;
            device.SetCullFace(false);
            GX_SCOPED_LINE_WIDTH width(&device, scene->celOutlineWidth);
            // The opaque pass's drawing may have bound its own textures on
            // the lighting units.
            scene->postprocess.BindLightingTextures(viewer);
            viewer->Draw3DLighted(1);
            EachVisibleInterface(viewer, "Render3DCelShaded::INTERFACES",
                                 [](VIEWER_INTERFACE* face) { face->Draw3DLighted(1); });
            device.SetCullFace(cullBack);
            device.renderState.SetPolygonMode(polygonMode);
            scene->celActive = 0;
        }
    }

    // Glow halos into their own targets (the image's framebuffer and
    // viewport are put back).
    device.unlighted = 1;
    RenderGlowHalos(viewer, scene);

    device.unlighted = 1;
    const int32_t setKind = scene->programSet ? 1 : 0;
    viewer->SelectShaderSet(setKind, 0, 0);

    // Unlighted.
    {
        GX_SCOPED_ENABLE blend(&device, GL_BLEND);
        GX_SCOPED_PROGRAM program(&device, UnlightedProgram(viewer), kLabel);
        GX_SCOPED_DEBUG_GROUP group(&device, "Draw3DUnlighted");
        SetDeviceColour(device, 1.0f, 0.0f, 1.0f, 1.0f);
        viewer->Draw3DUnlighted();
        EachVisibleInterface(viewer, "Draw3DUnlighted::INTERFACES",
                             [](VIEWER_INTERFACE* face) { face->Draw3DUnlighted(); });
    }

    // Transparent lighted, without depth writes.
    device.unlighted = 0;
    device.DisableDepthWrite();
    const int32_t transparentKind = !scene->programSet ? 0 : viewer->settings.shadows ? 2 : 1;
    viewer->SelectShaderSet(transparentKind, 0, 0);
    {
        GX_SCOPED_ENABLE blend(&device, GL_BLEND);
        GX_SCOPED_PROGRAM program(&device, LightedProgram(viewer), kLabel);
        device.gl.glDisablei(GL_BLEND, 2);
        GX_SCOPED_DEBUG_GROUP group(&device, "Draw3DLighted_Transparent");
        viewer->Draw3DLighted(5);
        EachVisibleInterface(viewer, "Draw3DLighted_Transparent::INTERFACES",
                             [](VIEWER_INTERFACE* face) { face->Draw3DLighted(5); });
    }

    // The shadow debug overlays.
    device.unlighted = 1;
    ShadowDebugInterface* debug = viewer->shadowDebug;
    if (viewer->settings.shadows && debug && (debug->lockShadowCamera || debug->showFrustumInfo)) {
        viewer->SelectShaderSet(viewer->shaderSetKind, 0, 0);
        // The plain colour program: the set's unlighted program draws points
        // as shaped sprites, which would hide the debug points' colours.
        SHADER_LIBRARY* library = GetShaderLibrary();
        GX_SCOPED_PROGRAM program(&device, library ? &library->ColorVertex_GL4 : UnlightedProgram(viewer), kLabel);
        GX_SCOPED_DEBUG_GROUP group(&device, "bLockShadowAndLight");
        DrawShadowDebugOverlays(viewer, scene);
    }

    // Transparent unlighted, alpha-blended over the image.
    device.unlighted = 1;
    device.renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    device.renderState.SetBlendEquation(GL_FUNC_ADD);
    device.renderState.SetBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    {
        GX_SCOPED_ENABLE blend(&device, GL_BLEND);
        GX_SCOPED_PROGRAM program(&device, UnlightedProgram(viewer), kLabel);
        GX_SCOPED_DEBUG_GROUP group(&device, "Draw3DTransparentUnlighted");
        device.gl.glDisablei(GL_BLEND, 2);
        viewer->Draw3DTransparentUnlighted();
        EachVisibleInterface(viewer, "Draw3DTransparentUnlighted::INTERFACES",
                             [](VIEWER_INTERFACE* face) { face->Draw3DTransparentUnlighted(); });
    }
    device.EnableDepthWrite();
    MergeGlowHalos(viewer, scene);
}
