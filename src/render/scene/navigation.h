// Camera navigation: Alt with the mouse buttons orbits, pans or dollies the
// current camera, the wheel dollies, and the flying camera turns by mouse
// deltas and moves by held keys. Each returns whether the event was consumed
// (or the camera changed) so that the caller can ask for a redraw.
//
// The press flags and the gesture's mode belong to one viewer: two viewers
// fed by the same mouse never steal each other's gesture.
//
// Index of this file:
// [SECTION] Flags and state
// [SECTION] Mouse, wheel and keys
#pragma once

#include "core/vector.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Flags and state
//-------------------------------------------------------------------------

// Button and modifier flags of a mouse message.
constexpr int32_t NAV_LEFT = 0x1;
constexpr int32_t NAV_RIGHT = 0x2;
constexpr int32_t NAV_MIDDLE = 0x10;
constexpr int32_t NAV_ALT = 0x8000;

// Movement-key flags of the flying camera.
constexpr int32_t NAV_KEY_FORWARD = 0x2;     // along the view vector
constexpr int32_t NAV_KEY_BACKWARD = 0x4;
constexpr int32_t NAV_KEY_SIDE_A = 0x8;
constexpr int32_t NAV_KEY_SIDE_B = 0x10;
constexpr int32_t NAV_KEY_LEVEL_FORWARD = 0x40; // in the horizontal plane
constexpr int32_t NAV_KEY_LEVEL_BACKWARD = 0x80;

enum NAV_MODE { NAV_MODE_NONE = 0, NAV_MODE_ORBIT = 1, NAV_MODE_PAN = 2, NAV_MODE_DOLLY = 3 };
enum NAV_CURSOR { NAV_CURSOR_ORBIT, NAV_CURSOR_PAN, NAV_CURSOR_DOLLY };

struct NAVIGATION_STATE {
    // Set by the button-down messages, consumed by the next move.
    int32_t leftPressed = 0, rightPressed = 0, middlePressed = 0;
    int32_t mode = NAV_MODE_NONE;
    // Shows a navigation cursor; null: no cursor change (tests).
    void (*showCursor)(void* context, NAV_CURSOR cursor) = nullptr;
    void* cursorContext = nullptr;

    void ShowCursor(NAV_CURSOR cursor) const
    {
        if (showCursor)
            showCursor(cursorContext, cursor);
    }
};

//-------------------------------------------------------------------------
// [SECTION] Mouse, wheel and keys
//-------------------------------------------------------------------------

// What a mouse button message means for the mouse capture.
enum NAV_CAPTURE { NAV_CAPTURE_NONE = 0, NAV_CAPTURE_TAKE = 1, NAV_CAPTURE_RELEASE = -1 };
// A button-down message sets its press flag and asks for the capture; a
// button-up asks for its release; other messages change nothing.
NAV_CAPTURE CameraMouseMessage(NAVIGATION_STATE& state, uint32_t message);

// The wheel: true when the message's point (signed low and high words of
// lparam) lies within the visible child's rectangle {left, top, right,
// bottom}, edges included; the wheel then belongs to the child.
bool WheelOverChild(int32_t childVisible, const int32_t childRect[4], intptr_t lparam);
// The wheel delta (signed high word of wparam) as a dolly amount; 0 when Ctrl
// or Shift is held.
double WheelDollyAmount(uintptr_t wparam, int32_t ctrlOrShiftHeld);

// The cursor for the held buttons with Alt (none without Alt or buttons).
// Returns the cursor shown, or -1.
int32_t CameraMouseCursorFor(const NAVIGATION_STATE& state, int32_t flags);
// Orbit, pan or dolly by the mouse deltas; 1 when the event is consumed
// (moved or not), 0 when no navigation applies. With `force` the gesture
// moves without Alt.
int32_t CameraMouseControl(NAVIGATION_STATE& state, int32_t viewportWidth, int32_t dx, int32_t flags, int32_t dy,
                           VEC3D& eye, VEC3D& target, int32_t& yUp, double tangent, int32_t force);
// Moves the eye along the view vector by distance x amount x 0.001; 1000 puts
// it on the target, a wheel notch (120) moves it 12 % of the way.
void CameraDolly(VEC3D& eye, const VEC3D& target, double amount);
// The flying camera's step; deltas over 100 (a jump of the cursor) count as 0.
int32_t KeyboardCameraStep(int32_t keyFlags, int32_t yawDelta, int32_t pitchDelta, VEC3D& eye, VEC3D& target,
                           int32_t& yUp, double tangent);
