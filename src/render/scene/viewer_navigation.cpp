// The viewer's camera navigation by mouse and wheel.
//
// Index of this file:
// [SECTION] Hooks of the viewer's mouse handlers
// [SECTION] Attached child viewer
#include "render/scene/viewer_navigation.h"

#include "platform/window_input.h"
#include "render/scene/viewer_scene.h"
#include "shell/viewer/window_messages.h"

//-------------------------------------------------------------------------
// [SECTION] Hooks of the viewer's mouse handlers
//-------------------------------------------------------------------------

namespace {

// Bits of the mouse keys word.
constexpr uint32_t kKeysButtons = 0x13; // left, right, middle: the NAV_* bits
constexpr uint32_t kKeysAlt = 0x80000000u;
constexpr uintptr_t kWheelCtrlOrShift = 0x0C;

// The width of the device viewport the camera draws into.
int32_t ViewportWidth(GENERICVIEWER* viewer)
{
    if (viewer->device.viewport[2] > 0)
        return viewer->device.viewport[2];
    if (VIEWER_SCENE* scene = SceneOf(viewer))
        return scene->passViewport[2];
    return 0;
}

} // namespace

int32_t NavigationFlagsOfKeys(uint32_t keys)
{
    return static_cast<int32_t>(keys & kKeysButtons) | ((keys & kKeysAlt) ? NAV_ALT : 0);
}

void ShowNavigationCursor(void* context, NAV_CURSOR cursor)
{
    (void)context;
    switch (cursor) {
    case NAV_CURSOR_ORBIT: platform::SetSystemCursor(platform::CURSOR_CROSSHAIR); break;
    case NAV_CURSOR_PAN: platform::SetSystemCursor(platform::CURSOR_MOVE); break;
    case NAV_CURSOR_DOLLY: platform::SetSystemCursor(platform::CURSOR_RESIZE_NS); break;
    }
}

void SceneMouseButton(GENERICVIEWER* viewer, uint32_t message, uint32_t keys)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    // The window procedure holds the capture while any button is down (the
    // press's capture and the release's); only the press flags are kept here.
    CameraMouseMessage(scene->navigation, message);
    CameraMouseCursorFor(scene->navigation, NavigationFlagsOfKeys(keys));
}

namespace {

bool Moved(const CAMERA& camera, const VEC3D& eye, const VEC3D& target)
{
    return eye.x != camera.eye.x || eye.y != camera.eye.y || eye.z != camera.eye.z || target.x != camera.target.x ||
           target.y != camera.target.y || target.z != camera.target.z;
}

// The shell's flying-camera flag of the held left button (mouse look).
constexpr int32_t kFlyingMouseLook = 0x20;

} // namespace

bool FlyCamera(CAMERA& camera, int32_t keyFlags, int32_t yawDelta, int32_t pitchDelta)
{
    const VEC3D eye = camera.eye, target = camera.target;
    KeyboardCameraStep(keyFlags, yawDelta, pitchDelta, camera.eye, camera.target, camera.yUp, camera.tangent);
    return Moved(camera, eye, target);
}

bool SceneMouseMove(GENERICVIEWER* viewer, uint32_t keys, int32_t dx, int32_t dy)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return false;
    CAMERA& camera = scene->currentCamera;
    // The flying camera turns with the mouse while the left button is held
    // (the movement keys step once per frame, not per move).
    if (viewer->settings.flyingCamera && (viewer->flyingCameraFlags & kFlyingMouseLook)) {
        if (FlyCamera(camera, 0, dx, dy))
            viewer->RequestRedraw();
        return true;
    }
    const VEC3D eye = camera.eye, target = camera.target;
    const int32_t flags = NavigationFlagsOfKeys(keys);
    const int32_t consumed = CameraMouseControl(scene->navigation, ViewportWidth(viewer), dx, flags, dy, camera.eye,
                                                camera.target, camera.yUp, camera.tangent, 0);
    const bool moved = Moved(camera, eye, target);
    if (moved)
        viewer->RequestRedraw();
    return moved || (consumed && (flags & NAV_ALT));
}

bool SceneCameraKey(GENERICVIEWER* viewer, uint32_t keyCode)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    const uint32_t key = keyCode & 0xFF, group = keyCode & ~0xFFu;
    if (!scene || key < 0x25 || key > 0x28)
        return false;
    int32_t flags = 0, step = 0;
    switch (group) {
    case 0x300: flags = NAV_ALT | NAV_MIDDLE; step = 2; break;
    case 0x4C0300: flags = NAV_ALT | NAV_MIDDLE; step = 6; break;
    case 0x2000: flags = NAV_ALT | NAV_LEFT; step = 2; break;
    case 0x4C2000: flags = NAV_ALT | NAV_LEFT; step = 6; break;
    default: return false;
    }
    const int32_t dx = key == 0x25 ? -step : key == 0x27 ? step : 0;
    const int32_t dy = key == 0x26 ? -step : key == 0x28 ? step : 0;
    NAVIGATION_STATE keyboard; // no press flags, no cursor
    CAMERA& camera = scene->currentCamera;
    CameraMouseControl(keyboard, ViewportWidth(viewer), dx, flags, dy, camera.eye, camera.target, camera.yUp,
                       camera.tangent, 1);
    return true;
}

void SceneHandleMouseWheel(GENERICVIEWER* viewer, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    *handled = 1;
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    if (scene->attachedChild && WheelOverChild(scene->childVisible, scene->childRect, lparam)) {
        scene->attachedChild->PostMessage(WM_MOUSEWHEEL, wparam, lparam);
        return;
    }
    const double amount = WheelDollyAmount(wparam, (wparam & kWheelCtrlOrShift) != 0);
    if (amount != 0.0)
        CameraDolly(scene->currentCamera.eye, scene->currentCamera.target, amount);
}

//-------------------------------------------------------------------------
// [SECTION] Attached child viewer
//-------------------------------------------------------------------------

void AttachChildViewer(GENERICVIEWER* viewer, GENERICVIEWER* child, const int32_t rect[4])
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return;
    scene->attachedChild = child;
    for (int32_t i = 0; i < 4; ++i)
        scene->childRect[i] = child ? rect[i] : 0;
    scene->childVisible = child ? 1 : 0;
}

void SetChildViewerVisible(GENERICVIEWER* viewer, int32_t visible)
{
    if (VIEWER_SCENE* scene = SceneOf(viewer))
        scene->childVisible = scene->attachedChild && visible ? 1 : 0;
}
