// The viewer's camera navigation: the mouse messages of a viewer that has a
// scene record move its current camera (Alt with the buttons orbits, pans or
// dollies; the wheel dollies), the navigation cursors are the platform's
// system cursors, and a wheel over an attached child viewer goes to that
// viewer's queue instead.
//
// Index of this file:
// [SECTION] Hooks of the viewer's mouse handlers
// [SECTION] Attached child viewer
#pragma once

#include "render/scene/navigation.h"

#include <cstdint>

class CAMERA;
class GENERICVIEWER;

//-------------------------------------------------------------------------
// [SECTION] Hooks of the viewer's mouse handlers
//-------------------------------------------------------------------------

// The navigation flags (NAV_*) of a mouse keys word (input_state.h).
int32_t NavigationFlagsOfKeys(uint32_t keys);
// A button message: press flags, and the cursor of the held chord with Alt.
void SceneMouseButton(GENERICVIEWER* viewer, uint32_t message, uint32_t keys);
// A mouse move: CameraMouseControl on the current camera; true when the
// camera moved, or when Alt is held and a gesture consumed the move. A moved
// camera asks for a redraw.
bool SceneMouseMove(GENERICVIEWER* viewer, uint32_t keys, int32_t dx, int32_t dy);
// The viewer's HandleMouseWheel: a wheel over the visible attached child goes
// to the child's queue; otherwise, without Ctrl and Shift (the low word of
// wparam), it dollies the current camera. *handled is set in every case.
void SceneHandleMouseWheel(GENERICVIEWER* viewer, uintptr_t wparam, intptr_t lparam, int32_t* handled);
// The camera chords of the keyboard: Ctrl (step 2) and Ctrl+Shift (step 6)
// with an arrow pan, Alt (2) and Alt+Shift (6) orbit, as a forced mouse
// gesture of that many pixels (Left -x, Up -y, Right +x, Down +y). The chord
// neither takes a pending mouse gesture nor changes the pointer. False when
// the code is no camera chord.
bool SceneCameraKey(GENERICVIEWER* viewer, uint32_t keyCode);
// The system cursor of a navigation cursor.
void ShowNavigationCursor(void* context, NAV_CURSOR cursor);
// The flying camera's step on a camera (KeyboardCameraStep with the
// movement-key flags and the turn); true only when the eye or the target
// moved, so that an idle flying camera asks for no frames.
bool FlyCamera(CAMERA& camera, int32_t keyFlags, int32_t yawDelta, int32_t pitchDelta);

//-------------------------------------------------------------------------
// [SECTION] Attached child viewer
//-------------------------------------------------------------------------

// Attaches a child viewer shown over the rectangle {left, top, right, bottom}
// of the viewer's client area (null detaches). The caller keeps the child
// alive while it is attached. Call on the viewer's thread.
void AttachChildViewer(GENERICVIEWER* viewer, GENERICVIEWER* child, const int32_t rect[4]);
// Shows or hides the attached child for the wheel's test.
void SetChildViewerVisible(GENERICVIEWER* viewer, int32_t visible);
