// The immediate-mode batch record (GX_IMMEDIATE_BATCH) that every device holds:
// begin / vertex / end drawing collected into growable arrays and drawn with
// the device's current shader program in one glDrawArrays. Kept apart from
// gx_immediate.h so that the device record can embed it; the figures, the
// scoped primitives and the colour guards are in gx_immediate.h.
#pragma once

#include "core/dyn_array.h"

#include <GL/gl.h>

#include <cstdint>

struct GX_DEVICE;

// Attribute bits of a primitive; 0 means that no primitive is open and the
// calls go straight to OpenGL.
enum GX_IMMEDIATE_BITS : int32_t {
    GX_IM_POSITIONS = 0x1,
    GX_IM_NORMALS = 0x2,
    GX_IM_COLORS = 0x4,
    GX_IM_TEXCOORDS = 0x8,
};

struct GX_FLOAT2 { float v[2]; };
struct GX_FLOAT3 { float v[3]; };
struct GX_FLOAT4 { float v[4]; };

// Buffer names of the immediate-mode draws, the axis tripod and the partial
// disk, made on first use. They belong to one device: names of one OpenGL
// context mean nothing in another (each viewer has its own), so they are not
// shared across the process.
struct GX_IMMEDIATE_BUFFERS {
    int32_t positions = 0;
    int32_t normals = 0;
    int32_t colors = 0;
    int32_t texCoords = 0;
    int32_t axesPositions = 0;
    int32_t axesColors = 0;
    int32_t diskFan = 0;
    int32_t diskStrip = 0;
};

struct GX_IMMEDIATE_BATCH {
    explicit GX_IMMEDIATE_BATCH(GX_DEVICE* owner) : device(owner) {}
    GX_IMMEDIATE_BATCH(const GX_IMMEDIATE_BATCH&) = delete;
    GX_IMMEDIATE_BATCH& operator=(const GX_IMMEDIATE_BATCH&) = delete;

    float texCoord[2] = {0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    GLenum mode = GL_POINTS;
    int32_t bits = 0;
    DYN_ARRAY<GX_FLOAT3> positions;
    DYN_ARRAY<GX_FLOAT2> texCoords;
    DYN_ARRAY<GX_FLOAT3> normals;
    DYN_ARRAY<GX_FLOAT4> colors;
    GX_DEVICE* device;
    GX_IMMEDIATE_BUFFERS buffers;

    // Counts to 0 (the storage is kept), mode and bits stored.
    void Begin(GLenum primitive, int32_t attributeBits);
    void TexCoord2f(float s, float t);
    void Normal3f(float x, float y, float z);
    void Vertex4f(float x, float y, float z, float w);
    void Vertex3f(float x, float y, float z) { Vertex4f(x, y, z, 1.0f); }
    void Vertex3fv(const float p[3]) { Vertex4f(p[0], p[1], p[2], 1.0f); }
    // Draws the collected vertices with the device's current program (nothing
    // without one) and closes the primitive.
    void End();

    // bind, glBufferData(count x 12 or 16 bytes, no data, usage), then
    // glBufferSubData of data when given. The 12-byte form unbinds afterwards;
    // the 16-byte form leaves the buffer bound.
    void UploadBuffer12(GLenum target, GLuint name, int32_t count, const void* data, GLenum usage);
    void UploadBuffer16(GLenum target, GLuint name, int32_t count, const void* data, GLenum usage);

    // Deletes the buffers (the device's context must be current) and frees
    // the arrays; the batch can be used again afterwards.
    void Release();
};
