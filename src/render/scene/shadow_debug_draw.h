// Debug shapes of the shadow focus on the ground plane, drawn through the
// device's immediate batch with the current program; each vertex carries
// the colour given (written into the device's current colour).
#pragma once

#include "render/scene/shadow_focus.h"

#include <GL/gl.h>

// The colour of the next debug vertices: the device's current colour and,
// since the batch takes the front diffuse colour for 3D vertices, that too.
void SetDebugColour(GX_DEVICE* device, const float colour[4]);
// A GL_LINE_LOOP through the points at height h, in the line width (put back
// afterwards).
void DrawGroundLineLoop(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                        const float colour[4], float width);
// GL_LINES from point pairs at height h.
void DrawGroundLines(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                     const float colour[4], float width);
// GL_POINTS at height h in the point size (which stays set).
void DrawGroundPoints(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                      const float colour[4], float size);
// The filled quad at height h (two triangles).
void DrawGroundQuad(GX_DEVICE* device, const GROUND_POINT_t quad[4], double h, const float colour[4]);
