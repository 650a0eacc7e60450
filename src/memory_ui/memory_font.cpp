// The memory viewer's font: its glyph ranges, its loading into the viewer's
// UI context and the scope that pushes it.
#include "memory_ui/memory_font.h"

#include "core/text_encoding.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_font.h"
#include "shell/viewer/generic_viewer.h"

#include "imgui.h"

#include <algorithm>
#include <vector>

const uint16_t* Windows1252GlyphRanges()
{
    // The code points of the printable bytes 0x20-0xFF, sorted and merged into
    // ranges. The five bytes the code page leaves unassigned map to C1
    // controls, which have no glyph.
    static const std::vector<uint16_t> ranges = [] {
        std::vector<uint16_t> points;
        for (int b = 0x20; b <= 0xFF; ++b) {
            const uint16_t cp = kWindows1252CodePoints[b];
            if (cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
                continue;
            points.push_back(cp);
        }
        std::sort(points.begin(), points.end());
        std::vector<uint16_t> pairs;
        for (size_t i = 0; i < points.size();) {
            size_t j = i;
            while (j + 1 < points.size() && points[j + 1] == points[j] + 1)
                ++j;
            pairs.push_back(points[i]);
            pairs.push_back(points[j]);
            i = j + 1;
        }
        pairs.push_back(0);
        pairs.push_back(0);
        return pairs;
    }();
    return ranges.data();
}

void MEMORYGUI::LoadMemoryFont()
{
    ImGuiContext* ui = context.ui ? context.ui : ImGui::GetCurrentContext();
    if (!ui)
        return;
    // Fonts belong to a UI context's cache: a viewer bound to another window
    // loads them again there (from that cache after the first time).
    if (smallFont && largeFont && fontContext == ui)
        return;
    GX_DEVICE* device = viewer ? &viewer->device : nullptr;
    smallFont = GetOrLoadFont(kMemoryFontFile, ui, kMemoryFontSmall, device, Windows1252GlyphRanges());
    largeFont = GetOrLoadFont(kMemoryFontFile, ui, kMemoryFontLarge, device, Windows1252GlyphRanges());
    fontContext = ui;
}

void MEMORYGUI::ReleaseMemoryFont()
{
    if (context.ui)
        if (GUI_FONT_CACHE* cache = GetFontCache(context.ui, false))
            cache->entries.clear();
    viewer = nullptr;
    context.ui = nullptr;
    smallFont = nullptr;
    largeFont = nullptr;
    fontContext = nullptr;
}

MEMORY_FONT_SCOPE::MEMORY_FONT_SCOPE(MEMORYGUI* viewer, ImFont* font)
{
    viewer->LoadMemoryFont();
    ImFont* pushed = font ? font : viewer->smallFont;
    if (pushed && ImGui::GetCurrentContext()) {
        ImGui::PushFont(pushed);
        pushed_ = true;
    }
}

MEMORY_FONT_SCOPE::~MEMORY_FONT_SCOPE()
{
    if (pushed_)
        ImGui::PopFont();
}
