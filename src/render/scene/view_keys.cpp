// View keys acting on the current camera.
#include "render/scene/view_keys.h"

void SetGridPointCamera(CAMERA& camera)
{
    camera.target = {0.0, 0.0, 0.0};
    camera.eye = {-10.0, -10.0, 0.0};
}

bool ApplyCameraViewKey(CAMERA& camera, uint32_t keyCode)
{
    switch (keyCode) {
    case '8': case 0x68:
        // The default id 5 is followed by the top view.
        camera.SetStandardView((camera.viewId + 1) % 6);
        return true;
    case '9': case 0x69:
        camera.orthographic = 0;
        camera.standardView = 0;
        camera.viewId = 5;
        return true;
    case 0x6F:
        camera.SetTopView();
        return true;
    case VIEW_KEY_SHIFT_A:
        SetGridPointCamera(camera);
        return true;
    case 'G':
        camera.flags ^= CAMERA_SHOW_GRID;
        return true;
    default:
        return false;
    }
}
