// Debug shapes of the shadow focus on the ground plane.
#include "render/scene/shadow_debug_draw.h"

#include "shell/gl/gx_immediate.h"

#include <cstring>

namespace {

// Feeds ground points to the device's immediate batch as lines, points or triangles, lifting each
// to one height h. The draw functions share a pattern: set the colour, open a scoped primitive,
// then emit vertices, and the primitive ends when its scope does. A ground point holds only z and
// x, so h fills the y coordinate.
void Vertex(GX_DEVICE* device, const GROUND_POINT_t& p, double h)
{
    device->immediateBatch.Vertex3f(float(p.x), float(h), float(p.z));
}

void UseColour(GX_DEVICE* device, const float colour[4]) { SetDebugColour(device, colour); }

} // namespace

void SetDebugColour(GX_DEVICE* device, const float colour[4])
{
    std::memcpy(device->renderState.currentColor, colour, 4 * sizeof(float));
    std::memcpy(device->renderState.frontDiffuse, colour, 4 * sizeof(float));
}

void DrawGroundLineLoop(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                        const float colour[4], float width)
{
    UseColour(device, colour);
    GX_SCOPED_LINE_PRIMITIVE loop(device, GL_LINE_LOOP, width, GX_IM_POSITIONS | GX_IM_COLORS);
    for (int32_t i = 0; i < count; ++i)
        Vertex(device, points[i], h);
}

void DrawGroundLines(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                     const float colour[4], float width)
{
    UseColour(device, colour);
    GX_SCOPED_LINE_PRIMITIVE lines(device, GL_LINES, width, GX_IM_POSITIONS | GX_IM_COLORS);
    // Steps by whole pairs and drops an unpaired last point: a count of 5 draws two lines, and 0
    // or 1 draws none.
    for (int32_t i = 0; i + 1 < count; i += 2) {
        Vertex(device, points[i], h);
        Vertex(device, points[i + 1], h);
    }
}

void DrawGroundPoints(GX_DEVICE* device, const GROUND_POINT_t* points, int32_t count, double h,
                      const float colour[4], float size)
{
    UseColour(device, colour);
    device->renderState.SetPointSize(size);
    GX_SCOPED_PRIMITIVE dots(device, GL_POINTS, GX_IM_POSITIONS | GX_IM_COLORS);
    for (int32_t i = 0; i < count; ++i)
        Vertex(device, points[i], h);
}

void DrawGroundQuad(GX_DEVICE* device, const GROUND_POINT_t quad[4], double h, const float colour[4])
{
    UseColour(device, colour);
    GX_SCOPED_PRIMITIVE triangles(device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS);
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order around the quad.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        Vertex(device, quad[i], h);
}
