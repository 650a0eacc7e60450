// The UI frame's damage between two frames' draw data.
#include "shell/ui/gui_damage.h"

#include "shell/ui/gui_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Reduces two frames' draw data to the one pixel rectangle where their pictures may differ.
// CollectDrawnTriangles flattens a frame's indexed command lists into self-contained records in
// drawing order; DamageBetween strips the equal records at both ends of two such lists and boxes
// what is left. Nothing is kept here between calls, so the caller holds both lists. A failed
// collection leaves an empty list, which DamageBetween would take for a frame that draws nothing:
// check the result before comparing.
bool CollectDrawnTriangles(const ImDrawData* data, std::vector<GUI_DRAWN_TRIANGLE>* out)
{
    out->clear();
    if (!data)
        return true;
    const float dx = data->DisplayPos.x, dy = data->DisplayPos.y;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        if (!list)
            continue;
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback) {
                out->clear();
                return false;
            }
            GUI_DRAWN_TRIANGLE triangle;
            triangle.clip[0] = cmd.ClipRect.x - dx;
            triangle.clip[1] = cmd.ClipRect.y - dy;
            triangle.clip[2] = cmd.ClipRect.z - dx;
            triangle.clip[3] = cmd.ClipRect.w - dy;
            const intptr_t texture = reinterpret_cast<intptr_t>(cmd.TextureId);
            triangle.texture = static_cast<int32_t>(texture);
            // The drawing skips a command with nothing inside its rectangle.
            if (cmd.ElemCount == 0 || !(triangle.clip[2] > triangle.clip[0]) || !(triangle.clip[3] > triangle.clip[1]))
                continue;
            // Indices are taken in threes; one or two left over at the end form no triangle and
            // are dropped.
            for (unsigned e = 0; e + 3 <= cmd.ElemCount; e += 3) {
                for (int k = 0; k < 3; ++k) {
                    const unsigned index = cmd.IdxOffset + e + static_cast<unsigned>(k);
                    if (index >= static_cast<unsigned>(list->IdxBuffer.Size)) {
                        out->clear();
                        return false;
                    }
                    // Indices count from the command's own vertex offset, so the sum is what must
                    // lie inside the list's vertex buffer.
                    const unsigned vertex = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(index)];
                    if (vertex >= static_cast<unsigned>(list->VtxBuffer.Size)) {
                        out->clear();
                        return false;
                    }
                    // A copy is shifted, because the draw data is const and other triangles may
                    // share the vertex.
                    ImDrawVert v = list->VtxBuffer[static_cast<int>(vertex)];
                    v.pos.x -= dx;
                    v.pos.y -= dy;
                    triangle.vertex[k] = v;
                }
                out->push_back(triangle);
            }
        }
    }
    return true;
}

namespace {

bool SameTriangle(const GUI_DRAWN_TRIANGLE& a, const GUI_DRAWN_TRIANGLE& b)
{
    // Bitwise equality is stricter than comparing floats: 0.0 and -0.0 differ here, which can only
    // enlarge the damage.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Widens box (x0, y0, x1, y1 in floats) by the triangle's box within its clip.
void AddTriangle(const GUI_DRAWN_TRIANGLE& t, float box[4])
{
    float x0 = t.vertex[0].pos.x, x1 = x0, y0 = t.vertex[0].pos.y, y1 = y0;
    for (int k = 1; k < 3; ++k) {
        x0 = std::min(x0, t.vertex[k].pos.x);
        x1 = std::max(x1, t.vertex[k].pos.x);
        y0 = std::min(y0, t.vertex[k].pos.y);
        y1 = std::max(y1, t.vertex[k].pos.y);
    }
    x0 = std::max(x0, t.clip[0]);
    y0 = std::max(y0, t.clip[1]);
    x1 = std::min(x1, t.clip[2]);
    y1 = std::min(y1, t.clip[3]);
    // A place that is not a number draws nowhere the box can tell: all of it.
    if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) {
        box[0] = box[1] = -HUGE_VALF;
        box[2] = box[3] = HUGE_VALF;
        return;
    }
    if (x1 < x0 || y1 < y0)
        return; // wholly outside its clip: draws nothing
    box[0] = std::min(box[0], x0);
    box[1] = std::min(box[1], y0);
    box[2] = std::max(box[2], x1);
    box[3] = std::max(box[3], y1);
}

int32_t ClampedPixel(float value, int32_t limit)
{
    // The negated test also sends NaN to 0. Both bounds are tested before the cast, since
    // converting an infinite or out-of-range float to an integer is undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(limit))
        return limit;
    return static_cast<int32_t>(value);
}

} // namespace

GUI_PIXEL_RECT DamageBetween(const std::vector<GUI_DRAWN_TRIANGLE>& before,
                             const std::vector<GUI_DRAWN_TRIANGLE>& after, int32_t width, int32_t height)
{
    const size_t shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && SameTriangle(before[head], after[head]))
        ++head;
    size_t tail = 0;
    // The tail may use only what the head left of the shorter list, so no record is counted twice.
    // A A against A A A gives head 2 and tail 0, leaving one A of the longer list as changed.
    while (tail < shorter - head && SameTriangle(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    // An inside-out box means empty: the first triangle added replaces all four sides.
    float box[4] = {HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    // The old frame's triangles count too, as the places they left must be redrawn.
    for (size_t i = head; i < before.size() - tail; ++i)
        AddTriangle(before[i], box);
    for (size_t i = head; i < after.size() - tail; ++i)
        AddTriangle(after[i], box);
    GUI_PIXEL_RECT rect;
    if (box[2] < box[0] || box[3] < box[1])
        return rect;
    // Whole pixels holding the box, and one more on each side: a pixel is
    // drawn when its centre lies inside a triangle, and a line's ends are
    // rounded.
    rect.x0 = ClampedPixel(std::floor(box[0]) - 1.0f, width);
    rect.y0 = ClampedPixel(std::floor(box[1]) - 1.0f, height);
    // The right and bottom edges are exclusive: a box from 10.3 to 20.6 gives 9 and 22, so pixels
    // 9 to 21 are redrawn.
    rect.x1 = ClampedPixel(std::ceil(box[2]) + 1.0f, width);
    rect.y1 = ClampedPixel(std::ceil(box[3]) + 1.0f, height);
    return rect;
}
