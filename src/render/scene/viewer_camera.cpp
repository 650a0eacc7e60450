// The viewer's cameras on the device and the viewer size.
//
// Index of this file:
// [SECTION] Views
// [SECTION] Viewer size
#include "render/scene/viewer_camera.h"

#include "render/scene/camera_matrices.h"
#include "render/scene/mouse_ray.h"
#include "render/scene/viewer_scene.h"

//-------------------------------------------------------------------------
// [SECTION] Views
//-------------------------------------------------------------------------

int32_t ResolveViewIndex(const GENERICVIEWER* viewer, const VIEWER_SCENE* scene, int32_t index)
{
    // The substituted viewport passes through the same range check, so a current viewport of -1
    // ends at the main record.
    if (index < -1)
        index = viewer->currentViewport;
    // An index beyond the viewports in use would read a record nobody set up.
    if (index < 0 || index >= scene->viewportCount || index >= kSceneViewportCapacity)
        return -1;
    return index;
}

// The check is against the array's capacity, not the viewports in use, so the index must have been
// resolved first. An index of -1 falls through to the main record.
CAMERA_FRUSTUM& ViewRecord(VIEWER_SCENE* scene, int32_t index)
{
    if (index >= 0 && index < kSceneViewportCapacity)
        return scene->viewports[index];
    return scene->mainCamera;
}

void SceneApplyCamera(GENERICVIEWER* viewer, int32_t index, int32_t planes, int32_t corners, int32_t autoClip,
                      int32_t reversed)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    CAMERA_FRUSTUM& record = ViewRecord(scene, ResolveViewIndex(viewer, scene, index));
    ApplyCameraToDevice(viewer->device, record, planes, corners, autoClip, reversed);
}

void ApplyCurrentViewCamera(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    GX_DEVICE& device = viewer->device;
    const int32_t index = ResolveViewIndex(viewer, scene, -2);
    // Slot 0 belongs to the main record (index -1) and slot i + 1 to viewport i, so views do not
    // overwrite one another's history.
    MAT4D& previous = scene->previousViews[index + 1];
    // Copied before the slot is refilled: previous is a reference, and storing first would make
    // the previous and current views equal and lose the camera's motion.
    device.previousView = previous;
    if (!scene->cameraOverride)
        SceneApplyCamera(viewer, index, 1, 0, scene->autoClip, scene->reversedDepth);
    // Stored with the camera override too, when the device's view is whatever was set outside this
    // function.
    previous = device.view;
}

//-------------------------------------------------------------------------
// [SECTION] Viewer size
//-------------------------------------------------------------------------

void SceneResizeViewport(GENERICVIEWER* viewer, int32_t width, int32_t height)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene || width <= 0 || height <= 0)
        return; // a minimised window keeps the size it had
    const int32_t rect[4] = {0, 0, width, height};
    for (int32_t i = 0; i < 4; ++i)
        scene->mainCamera.rect[i] = rect[i];
    // Without a context no viewport can be set in GL, so just the device's record of it is
    // written.
    if (viewer->device.context)
        viewer->device.SetViewport(rect);
    else
        for (int32_t i = 0; i < 4; ++i)
            viewer->device.viewport[i] = rect[i];
    if (scene->mouseCentring && viewer->window)
        viewer->CenterCursor();
    scene->viewerWidth = width;
    scene->viewerHeight = height;
    // Cast before dividing: 1920 by 1080 gives about 1.78, where integer division would give 1.
    scene->aspect = static_cast<float>(width) / static_cast<float>(height);
    if (scene->viewportCount > 0)
        UpdateViewportRects(scene->viewports, scene->viewportCount, width, height);
    // Posted last, so a handler of the message finds the size, aspect and rectangles already
    // updated.
    viewer->PostMessage(WM_VIEWER_RESIZED, static_cast<uintptr_t>(width), static_cast<intptr_t>(height));
}

void SceneUpdateViewerSize(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    // Elements 2 and 3 are the width and height; 0 and 1 are the origin.
    scene->viewerWidth = viewer->device.viewport[2];
    scene->viewerHeight = viewer->device.viewport[3];
    if (scene->viewerHeight != 0)
        scene->aspect = static_cast<float>(scene->viewerWidth) / static_cast<float>(scene->viewerHeight);
}
