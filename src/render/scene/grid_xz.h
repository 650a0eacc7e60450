// The reference grid on the ground plane y = 0: lines from -50 to 50 at every
// unit, black majors every ten units and the two axes, drawn from two static
// buffers built once per viewer.
#pragma once

#include <cstdint>

struct GX_DEVICE;

constexpr int32_t kGridXZVertexCount = 404;

struct GRID_XZ_t {
    uint32_t vertexBuffer = 0; // 0 until the buffers exist
    uint32_t colourBuffer = 0;
    float scale = 1.0f;        // world units per grid unit
};

// Vertices in pairs, one line per pair: the axes (0-3), the minor lines
// (4-371, light grey, the border lines at +-50 among them), then the majors
// at +-10 .. +-40 (372-403). Arrays of kGridXZVertexCount entries.
void BuildGridXZVertices(float positions[][3], float colours[][4], int32_t* count);

// Makes and fills the two buffers; nothing when they exist.
void CreateGridXZBuffers(GX_DEVICE* device, GRID_XZ_t* grid);
// Draws the grid, scaled by scale, with the device's current program, which
// must be the colour program "ColorVertex_GL4" (its a_Pos and a_Color4
// attributes take the buffers); any other program draws nothing (false).
// The lines leave the depth buffer as it was; the axes go over them.
bool RenderMayaGridXZ(GX_DEVICE* device, GRID_XZ_t* grid, float scale);
// The buffers go (context current).
void ReleaseGridXZBuffers(GX_DEVICE* device, GRID_XZ_t* grid);
