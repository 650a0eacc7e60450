// Disks, rings and circle sectors drawn through the device: the program's own
// version of the published GLU routine gluPartialDisk, with GLU's geometry,
// quadric settings and draw styles, emitted through the immediate-mode layer
// (points, lines, silhouette) or through vertex buffers (fill).
#pragma once

#include <cstdint>

struct GX_DEVICE;

// The quadric settings take GLU's values.
constexpr int32_t GX_QUADRIC_SMOOTH = 100000;
constexpr int32_t GX_QUADRIC_FLAT = 100001;
constexpr int32_t GX_QUADRIC_NONE = 100002;
constexpr int32_t GX_QUADRIC_POINT = 100010;
constexpr int32_t GX_QUADRIC_LINE = 100011;
constexpr int32_t GX_QUADRIC_FILL = 100012;
constexpr int32_t GX_QUADRIC_SILHOUETTE = 100013;
constexpr int32_t GX_QUADRIC_OUTSIDE = 100020;
constexpr int32_t GX_QUADRIC_INSIDE = 100021;

// The angle cache holds at most this many entries: slices above
// GX_DISK_MAX_SLICES are drawn as GX_DISK_MAX_SLICES.
constexpr int32_t GX_DISK_CACHE_SIZE = 240;
constexpr int32_t GX_DISK_MAX_SLICES = GX_DISK_CACHE_SIZE - 1;

struct GX_QUADRIC {
    int32_t normals = GX_QUADRIC_SMOOTH;     // normals emitted for smooth and flat
    int32_t textureCoords = 0;               // the first byte is the flag
    int32_t orientation = GX_QUADRIC_OUTSIDE; // inside: normals (0, 0, -1) and reversed winding
    int32_t drawStyle = GX_QUADRIC_FILL;
};

// Draws the disk between the two radii in the x-y plane, angles in degrees
// from the +y axis towards +x. Draws nothing when slices < 1, loops < 1,
// outer radius <= 0, inner radius < 0 or inner radius > outer radius. A
// sweep outside [-360, 360] is a full turn; a negative sweep is turned
// around. The fill style needs the device's current program; its vertices
// carry the render state's current colour.
void PartialDisk(const GX_QUADRIC& quadric, GX_DEVICE* device, double innerRadius, double outerRadius, int32_t slices,
                 int32_t loops, double startAngle, double sweepAngle, float lineWidth);
