// The box that a window's glyphs of one colour cover in its draw list as the
// last frame left it: where a label in its own colour was drawn.
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <cstdint>

// The box of the window's vertices of that packed colour; false when none.
inline bool GlyphBoxOfColour(const ImGuiWindow* window, uint32_t colour, ImVec2* min, ImVec2* max)
{
    bool any = false;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
        if (v.col != colour)
            continue;
        *min = any ? ImVec2(std::min(min->x, v.pos.x), std::min(min->y, v.pos.y)) : v.pos;
        *max = any ? ImVec2(std::max(max->x, v.pos.x), std::max(max->y, v.pos.y)) : v.pos;
        any = true;
    }
    return any;
}
