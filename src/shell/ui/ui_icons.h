// The UI icon set: small single-colour pictures that menu items and buttons
// show beside their labels, drawn in the colour of the text they go with.
// Icons are known by their number in the set. Each is a 13 x 13 picture held
// in the program (ui_icons.cpp) and painted into the UI context's font atlas
// as a rectangle of its own, so that an icon is drawn from the same texture
// as the text whatever font is current.
//
// The atlas carries the icons once AddUiIconGlyphs has run on it (the UI
// backend does it when it builds a context's atlas); every later build of the
// atlas paints them again (the program's atlas build, gui_font.cpp).
//
// Index of this file:
// [SECTION] Icons of the set
// [SECTION] Atlas glyphs
// [SECTION] Drawing
#pragma once

#include <cstdint>

struct ImDrawList;
struct ImFontAtlas;
struct ImGuiContext;
struct ImVec2;

//-------------------------------------------------------------------------
// [SECTION] Icons of the set
//-------------------------------------------------------------------------

enum UI_ICON : int32_t {
    UI_ICON_GRAPH = 50,    // three linked nodes
    UI_ICON_NOTE = 56,     // a written page
    UI_ICON_LINK = 57,     // two joined rings
    UI_ICON_ABSORB = 58,   // an arrow into a box
    UI_ICON_SUPPRESS = 59, // a waste bin
    UI_ICON_USER = 60,     // a person
    UI_ICON_ITS_ME = 61,   // a person with a tick
};

// Side of every icon picture, in pixels.
constexpr int32_t UI_ICON_PIXELS = 13;

// The picture of the icon: UI_ICON_PIXELS rows of UI_ICON_PIXELS characters,
// '#' for ink and '.' for none; null for a number that is no icon.
const char* const* UiIconRows(int32_t icon);

//-------------------------------------------------------------------------
// [SECTION] Atlas glyphs
//-------------------------------------------------------------------------

// An icon's rectangle in its atlas carries this code: the private-use code
// point U+E000 plus the icon's number (it names no font's glyph).
constexpr uint32_t UI_ICON_FIRST_CODE = 0xE000;

// Reserves a rectangle for every icon in the atlas (once: an atlas that has
// them is left alone) and makes the program's build its builder; the icons
// are painted at the atlas's next build. False without an atlas.
bool AddUiIconGlyphs(ImFontAtlas* atlas);

// Paints the icons into their rectangles of a just built atlas (its 8-bit
// alpha pixels: ink 255, none 0). Rectangles of another size are left alone.
void PaintUiIconGlyphs(ImFontAtlas* atlas);

// Where an icon lies in a built atlas.
struct UI_ICON_GLYPH {
    float width = 0.0f, height = 0.0f; // pixels
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int32_t x = 0, y = 0;              // atlas pixel of its top-left corner
};

// The icon's place in the atlas; false when the atlas is not built or does
// not carry that icon.
bool FindUiIconGlyph(const ImFontAtlas* atlas, int32_t icon, UI_ICON_GLYPH* out);

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the icon of the context's atlas with its top-left corner at pos, in
// the packed colour (0xAABBGGRR); false, drawing nothing, when the context's
// atlas does not carry it.
bool DrawUiIcon(ImDrawList* list, ImGuiContext* ctx, int32_t icon, const ImVec2& pos, uint32_t colour);

// Icon callback of a menu item (MENU_ITEM_DESC_t::icon) whose user word is the
// icon's number: measures the icon, or draws it in the current text colour.
// Refuses (0) an icon the context does not carry, so that the item shows its
// text alone.
int UiIconMenuCallback(ImGuiContext* ctx, ImVec2* sizeOrPos, int measure, uintptr_t icon);
