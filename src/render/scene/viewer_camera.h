// The viewer's cameras on the device: the record of a view (the main record
// or a viewport's), applying it as the device's projection and view, the
// per-view previous view matrices of the motion vectors, and the viewer size
// kept by the resize of the window.
//
// Index of this file:
// [SECTION] Views
// [SECTION] Viewer size
#pragma once

#include <cstdint>

class CAMERA_FRUSTUM;
class GENERICVIEWER;
struct VIEWER_SCENE;

// The window message the resize posts to the viewer's own queue with the new
// width and height (wparam, lparam).
constexpr uint32_t WM_VIEWER_RESIZED = 0x0400 + 8;

//-------------------------------------------------------------------------
// [SECTION] Views
//-------------------------------------------------------------------------

// The view index of a call: below -1 the viewer's current viewport; -1, or
// an index that names no viewport, the main record (-1).
int32_t ResolveViewIndex(const GENERICVIEWER* viewer, const VIEWER_SCENE* scene, int32_t index);
// The record of a view index (after ResolveViewIndex).
CAMERA_FRUSTUM& ViewRecord(VIEWER_SCENE* scene, int32_t index);
// The viewer's ApplyCamera: the view's record becomes the device's
// projection, view and clip distances (with planes, and corners when planes
// are asked for too). Nothing without a scene record.
void SceneApplyCamera(GENERICVIEWER* viewer, int32_t index, int32_t planes, int32_t corners, int32_t autoClip,
                      int32_t reversed);
// The camera of the current view on the device for its 3D pass: the device's
// previous view matrix is the view's stored one; unless the camera override
// is set the view's camera is applied (planes, no corners, the auto-clip and
// reversed-depth switches); the device's view matrix is then stored as the
// view's previous view matrix for the next frame.
void ApplyCurrentViewCamera(GENERICVIEWER* viewer, VIEWER_SCENE* scene);

//-------------------------------------------------------------------------
// [SECTION] Viewer size
//-------------------------------------------------------------------------

// The viewer's ResizeViewport: nothing for a zero-size window; else the main
// record's rectangle and the device viewport become (0, 0, w, h), the cursor
// goes to the centre with mouse centring on, the viewer size and aspect are
// kept, the viewports' rectangles follow and WM_VIEWER_RESIZED (w, h) is
// posted to the viewer's own queue.
void SceneResizeViewport(GENERICVIEWER* viewer, int32_t width, int32_t height);
// The viewer size and aspect from the device viewport (a zero height keeps
// the aspect).
void SceneUpdateViewerSize(GENERICVIEWER* viewer);
