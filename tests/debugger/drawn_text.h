// The text a UI frame drew, read back from its draw lists: what the tests of
// the watch window check on screen without reading pixels.
#pragma once

#include "shell/ui/gui_font.h"

#include "imgui.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The text the last rendered frame drew, read back from its glyph quads in
// drawing order: each quad whose corners carry one glyph's texture
// coordinates is that glyph's character, in the UI's fonts or the memory
// viewer's (an atlas of their own). Blanks draw nothing and are absent
// ("- Loading... - " reads "-Loading...-").
inline std::string DrawnText()
{
    std::multimap<std::pair<float, float>, const ImFontGlyph*> glyphs;
    std::vector<ImFontAtlas*> atlases = {ImGui::GetIO().Fonts};
    if (GUI_FONT_CACHE* cache = GetFontCache(ImGui::GetCurrentContext(), false); cache && cache->atlas)
        atlases.push_back(cache->atlas);
    for (ImFontAtlas* atlas : atlases)
        for (ImFont* font : atlas->Fonts)
            for (const ImFontGlyph& glyph : font->Glyphs)
                if (glyph.Visible)
                    glyphs.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);
    std::string text;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return text;
    for (int32_t l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        for (int32_t i = 0; i + 3 < v.Size; ++i) {
            const auto found = glyphs.equal_range(std::make_pair(v[i].uv.x, v[i].uv.y));
            for (auto candidate = found.first; candidate != found.second; ++candidate) {
                const ImFontGlyph* g = candidate->second;
                if (v[i + 1].uv.x == g->U1 && v[i + 1].uv.y == g->V0 && v[i + 2].uv.x == g->U1 &&
                    v[i + 2].uv.y == g->V1 && v[i + 3].uv.x == g->U0 && v[i + 3].uv.y == g->V1) {
                    text += static_cast<char>(g->Codepoint);
                    i += 3;
                    break;
                }
            }
        }
    }
    return text;
}
