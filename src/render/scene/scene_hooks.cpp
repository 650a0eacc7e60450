// The scene renderer's entries of the render hooks.
#include "render/scene/scene_hooks.h"

#include "render/scene/view_keys.h"
#include "render/scene/viewer_attachment.h"
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_navigation.h"
#include "render/scene/viewer_scene.h"
#include "render/shaders/shader_library_hooks.h"

#include <new>

namespace {

// Connects viewers to the scene renderer through a table of callbacks. InstallSceneHooks starts
// from the table already in force, replaces the scene's entries and registers a copy with static
// lifetime. Through those entries a viewer gets its scene object, has it released, and passes on
// drawing, input and resize events. A failed scene allocation comes back as null.
VIEWER_OWNED* CreateScene(GENERICVIEWER* viewer)
{
    (void)viewer;
    auto* scene = new (std::nothrow) VIEWER_SCENE;
    if (scene)
        scene->navigation.showCursor = ShowNavigationCursor;
    return scene;
}

void ReleaseScene(GENERICVIEWER* viewer)
{
    if (VIEWER_SCENE* scene = SceneOf(viewer))
        ReleaseSceneObjects(viewer, scene);
}

bool ViewKey(VIEWPORT_WINDOW* window, uint32_t keyCode)
{
    // The cast gives null for a window that is not a GENERICVIEWER; viewer is used only once a
    // scene was found.
    auto* viewer = dynamic_cast<GENERICVIEWER*>(window);
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene || !ApplyCameraViewKey(scene->currentCamera, keyCode))
        return false;
    viewer->RequestRedraw();
    return true;
}

// The installed table: the shader library's entries and the frame's. The
// hooks keep a pointer to it, so it lives as long as the process.
RENDER_HOOKS g_sceneHooks;

} // namespace

void InstallSceneHooks()
{
    // Must run before the table is copied, or the shader library's entries would be missing from
    // the installed one.
    InstallShaderLibraryHooks();
    RENDER_HOOKS table = GetRenderHooks();
    table.createScene = CreateScene;
    table.releaseScene = ReleaseScene;
    table.onRender = SceneOnRender;
    table.beginFrame = SceneBeginFrame;
    table.clear = SceneClear;
    table.render3D = SceneRender3D;
    table.render2D = SceneRender2D;
    table.renderCastShadow = SceneRenderCastShadow;
    table.computeShadowMatrix = SceneComputeShadowMatrix;
    table.viewKey = ViewKey;
    table.mouseButton = SceneMouseButton;
    table.mouseMove = SceneMouseMove;
    table.mouseWheel = SceneHandleMouseWheel;
    table.cameraKey = SceneCameraKey;
    table.resizeViewport = SceneResizeViewport;
    table.updateViewerSize = SceneUpdateViewerSize;
    table.onClose = SceneOnClose;
    g_sceneHooks = table;
    SetRenderHooks(&g_sceneHooks);
}
