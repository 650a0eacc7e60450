// The UI frame's damage: where a frame's drawing can differ from the frame
// drawn before it, found from the two frames' draw data alone.
//
// Each frame is read as the sequence of triangles it draws, each with its
// three vertices (place, texture place, colour), its clip rectangle and its
// texture. The two sequences share a first run and a last run of identical
// triangles; what lies between (in either frame) is what changed. A pixel
// outside every changed triangle's box (clipped) is covered by the same
// triangles, in the same order, in both frames, so it comes out the same:
// only the damage rectangle needs drawing again, over the last frame's
// picture, with every triangle of the new frame clipped to it.
#pragma once

#include <cstdint>
#include <vector>

#include "imgui.h"

struct GUI_DRAWN_TRIANGLE {
    ImDrawVert vertex[3];
    float clip[4]; // x1, y1, x2, y2, from the display's corner
    int32_t texture;
};
static_assert(sizeof(GUI_DRAWN_TRIANGLE) == 80, "a triangle's record has no padding: records compare bytewise");

// The triangles of the draw data, in drawing order, positions and clip
// rectangles counted from the display's corner; the texture of a command
// that names none is GUI_NO_TEXTURE's. False (and *out empty) when a command
// draws through a callback, whose output the data does not tell.
bool CollectDrawnTriangles(const ImDrawData* data, std::vector<GUI_DRAWN_TRIANGLE>* out);

// A rectangle of whole pixels, x0 <= x < x1 and y0 <= y < y1, from the
// display's top left corner; empty when x1 <= x0 or y1 <= y0.
struct GUI_PIXEL_RECT {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// The pixels of a display of width x height where the frame drawing after
// can differ from the frame drawing before (both from CollectDrawnTriangles
// on the same display): the box of the changed triangles of both frames,
// each clipped to its rectangle, widened by a pixel on each side; empty
// when the frames draw the same.
GUI_PIXEL_RECT DamageBetween(const std::vector<GUI_DRAWN_TRIANGLE>& before,
                             const std::vector<GUI_DRAWN_TRIANGLE>& after, int32_t width, int32_t height);
