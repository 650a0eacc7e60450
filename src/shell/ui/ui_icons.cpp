// The UI icon set: the pictures, their rectangles in a font atlas and their
// drawing. An icon's rectangle is a custom rectangle of the atlas that no
// font owns; its glyph code (U+E000 + the icon's number) is what finds it
// again, so the atlas itself says which of its rectangles are icons and no
// table outlives it.
//
// Index of this file:
// [SECTION] Pictures
// [SECTION] Atlas glyphs
// [SECTION] Drawing
#include "shell/ui/ui_icons.h"

#include "imgui.h"
#include "imgui_internal.h"

#include "shell/ui/gui_font.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Pictures
//-------------------------------------------------------------------------

namespace {

struct ICON_PICTURE {
    int32_t icon;
    const char* rows[UI_ICON_PIXELS];
};

const ICON_PICTURE kPictures[] = {
    {UI_ICON_GRAPH,
     {".....###.....", "....#####....", ".....###.....", ".....#.#.....", "....#...#....", "....#...#....",
      "...#.....#...", "...#.....#...", "..#.......#..", ".###.....###.", "#############", ".###.....###.",
      "............."}},
    {UI_ICON_NOTE,
     {".########....", ".#......##...", ".#......#.#..", ".#......####.", ".#.######..#.", ".#.........#.",
      ".#.#######.#.", ".#.........#.", ".#.#######.#.", ".#.........#.", ".#.#####...#.", ".#.........#.",
      ".###########."}},
    {UI_ICON_LINK,
     {".............", ".............", ".............", ".............", ".###.....###.", "#...#...#...#",
      "#..#######..#", "#...#...#...#", ".###.....###.", ".............", ".............", ".............",
      "............."}},
    {UI_ICON_ABSORB,
     {".............", "......#######", "......#.....#", "......#.....#", "...#..#.....#", "....#.#.###.#",
      "#######.###.#", "....#.#.###.#", "...#..#.....#", "......#.....#", "......#.....#", "......#######",
      "............."}},
    {UI_ICON_SUPPRESS,
     {"....#####....", ".###########.", ".............", "..#########..", "..#.#.#.#.#..", "..#.#.#.#.#..",
      "..#.#.#.#.#..", "..#.#.#.#.#..", "..#.#.#.#.#..", "..#.#.#.#.#..", "..#.#.#.#.#..", "..#########..",
      "............."}},
    {UI_ICON_USER,
     {".....###.....", "....#####....", "....#####....", "....#####....", ".....###.....", ".............",
      "....#####....", "...#######...", "...#######...", "...#######...", "...#######...", "...#######...",
      "............."}},
    {UI_ICON_ITS_ME,
     {"..##.........", ".####........", ".####........", ".####........", "..##.........", ".............",
      ".####........", "######......#", "######.....##", "######.#..##.", "######.####..", "######..##...",
      "............."}},
};

constexpr int32_t kIconCount = static_cast<int32_t>(sizeof(kPictures) / sizeof(kPictures[0]));

// The icon whose rectangle carries the glyph code, or -1.
int32_t IconOfCode(uint32_t code)
{
    if (code < UI_ICON_FIRST_CODE)
        return -1;
    const uint32_t icon = code - UI_ICON_FIRST_CODE;
    return UiIconRows(static_cast<int32_t>(icon)) ? static_cast<int32_t>(icon) : -1;
}

bool IsIconRect(const ImFontAtlasCustomRect& r)
{
    // An icon's rectangle belongs to no font: a font's custom glyph with a
    // code in the same range is the font's, not the set's.
    return r.Font == nullptr && IconOfCode(r.GlyphID) >= 0 && r.Width == UI_ICON_PIXELS && r.Height == UI_ICON_PIXELS;
}

} // namespace

const char* const* UiIconRows(int32_t icon)
{
    for (const ICON_PICTURE& p : kPictures)
        if (p.icon == icon)
            return p.rows;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Atlas glyphs
//-------------------------------------------------------------------------

bool AddUiIconGlyphs(ImFontAtlas* atlas)
{
    if (!atlas)
        return false;
    for (const ImFontAtlasCustomRect& r : atlas->CustomRects)
        if (IsIconRect(r))
            return true; // added before
    for (int32_t i = 0; i < kIconCount; ++i) {
        const int index = atlas->AddCustomRectRegular(UI_ICON_PIXELS, UI_ICON_PIXELS);
        atlas->CustomRects[index].GlyphID = UI_ICON_FIRST_CODE + static_cast<uint32_t>(kPictures[i].icon);
    }
    atlas->FontBuilderIO = ProgramFontBuilder();
    // Built again, with the icons, at the next use (adding a rectangle does
    // not tell the atlas that its texture is out of date).
    atlas->ClearTexData();
    atlas->TexReady = false;
    return true;
}

void PaintUiIconGlyphs(ImFontAtlas* atlas)
{
    if (!atlas || !atlas->TexPixelsAlpha8)
        return;
    for (const ImFontAtlasCustomRect& r : atlas->CustomRects) {
        if (!IsIconRect(r) || !r.IsPacked())
            continue;
        const char* const* rows = UiIconRows(IconOfCode(r.GlyphID));
        for (int32_t y = 0; y < UI_ICON_PIXELS; ++y) {
            unsigned char* line = atlas->TexPixelsAlpha8 + static_cast<size_t>(r.Y + y) * atlas->TexWidth + r.X;
            for (int32_t x = 0; x < UI_ICON_PIXELS; ++x)
                line[x] = rows[y][x] == '#' ? 255 : 0;
        }
    }
}

bool FindUiIconGlyph(const ImFontAtlas* atlas, int32_t icon, UI_ICON_GLYPH* out)
{
    if (!atlas || !atlas->IsBuilt() || !UiIconRows(icon))
        return false;
    for (const ImFontAtlasCustomRect& r : atlas->CustomRects) {
        if (!IsIconRect(r) || r.GlyphID != UI_ICON_FIRST_CODE + static_cast<uint32_t>(icon) || !r.IsPacked())
            continue;
        if (out) {
            ImVec2 uv0, uv1;
            atlas->CalcCustomRectUV(&r, &uv0, &uv1);
            out->width = static_cast<float>(r.Width);
            out->height = static_cast<float>(r.Height);
            out->u0 = uv0.x;
            out->v0 = uv0.y;
            out->u1 = uv1.x;
            out->v1 = uv1.y;
            out->x = r.X;
            out->y = r.Y;
        }
        return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

bool DrawUiIcon(ImDrawList* list, ImGuiContext* ctx, int32_t icon, const ImVec2& pos, uint32_t colour)
{
    if (!list || !ctx)
        return false;
    ImFontAtlas* atlas = ctx->IO.Fonts;
    UI_ICON_GLYPH glyph;
    if (!FindUiIconGlyph(atlas, icon, &glyph))
        return false;
    // Whole pixels, so that the picture is not smeared across two.
    const ImVec2 at(IM_FLOOR(pos.x), IM_FLOOR(pos.y));
    list->AddImage(atlas->TexID, at, ImVec2(at.x + glyph.width, at.y + glyph.height), ImVec2(glyph.u0, glyph.v0),
                   ImVec2(glyph.u1, glyph.v1), colour);
    return true;
}

int UiIconMenuCallback(ImGuiContext* ctx, ImVec2* sizeOrPos, int measure, uintptr_t icon)
{
    if (!ctx || !sizeOrPos)
        return 0;
    UI_ICON_GLYPH glyph;
    if (!FindUiIconGlyph(ctx->IO.Fonts, static_cast<int32_t>(icon), &glyph))
        return 0;
    if (measure) {
        *sizeOrPos = ImVec2(glyph.width, glyph.height);
        return 1;
    }
    ImGuiWindow* window = ctx->CurrentWindow;
    if (!window)
        return 0;
    const uint32_t colour = ctx == GImGui ? ImGui::GetColorU32(ImGuiCol_Text)
                                          : ImGui::ColorConvertFloat4ToU32(ctx->Style.Colors[ImGuiCol_Text]);
    return DrawUiIcon(window->DrawList, ctx, static_cast<int32_t>(icon), *sizeOrPos, colour) ? 1 : 0;
}
