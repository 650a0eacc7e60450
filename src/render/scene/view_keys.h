// What the viewer's view keys do to its current camera: 8 cycles the
// standard orthographic views, 9 returns to the free perspective view, '/'
// (the keypad's) takes the top view, Shift+A points the camera at the grid
// and G shows or hides the grid.
#pragma once

#include "render/scene/camera.h"

#include <cstdint>

// The key codes as the viewer's key handler builds them (the virtual-key
// code, with the modifier chord above bit 16 for Shift+A).
constexpr uint32_t VIEW_KEY_SHIFT_A = 0x4C0041;

// target (0, 0, 0), eye (-10, -10, 0).
void SetGridPointCamera(CAMERA& camera);
// Applies a view key; false for any other code (nothing changes).
bool ApplyCameraViewKey(CAMERA& camera, uint32_t keyCode);
