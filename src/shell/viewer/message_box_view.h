// What the program's message box looks like: its layout in pixels (icon,
// text, button row) measured with the box's font, and its drawing into a UI
// draw list. The box's window (message_box.cpp) runs both on a thread of its
// own with its own device and UI context.
//
// Index of this file:
// [SECTION] Layout
// [SECTION] Drawing
#pragma once

#include <cstdint>

struct ImDrawList;
struct ImFont;

//-------------------------------------------------------------------------
// [SECTION] Layout
//-------------------------------------------------------------------------

// Size in pixels of the box's icon (the system's icon size).
constexpr int32_t MESSAGE_BOX_ICON_SIZE = 32;
// Pixel size of the box's font (the system's message font).
constexpr float MESSAGE_BOX_FONT_PIXELS = 15.0f;

struct MESSAGE_BOX_LAYOUT {
    int32_t width = 0, height = 0;                         // client area of the box
    int32_t iconX = 0, iconY = 0, iconSize = 0;            // iconSize 0: no icon
    int32_t textLeft = 0, textTop = 0, textWidth = 0, textHeight = 0;
    int32_t wrapWidth = 0;                                  // the text's width limit
    int32_t buttonX[5] = {}, buttonY = 0, buttonW = 0, buttonH = 0;
    int32_t buttonCount = 0;
};

// Size of text in pixels, wrapped at wrapWidth (single line when 0).
using MESSAGE_BOX_MEASURE = void (*)(const char* text, float wrapWidth, float* width, float* height, void* data);

// Lays the box out: buttons as wide as the widest label (at least 75 x 23),
// the text wrapped at 4/5 of the screen width (less the icon), the button
// row under the text and the icon, centred under the text when the text is
// wider. An empty text counts as 1 x 1. Button labels are measured without
// their mnemonic marks.
MESSAGE_BOX_LAYOUT LayoutMessageBox(const char* text, const int32_t* buttons, int32_t buttonCount, bool icon,
                                    int32_t screenWidth, MESSAGE_BOX_MEASURE measure, void* data);

// Measures with the UI font (data is the ImFont*, at MESSAGE_BOX_FONT_PIXELS).
void MeasureWithFont(const char* text, float wrapWidth, float* width, float* height, void* data);
// Measures with fixed cell metrics (7 x 15 per character), for a box that has
// no font (its window could not get a device).
void MeasureWithCells(const char* text, float wrapWidth, float* width, float* height, void* data);

// A button's label as shown: the mnemonic marks (&) taken out, "&&" kept as
// one "&". Writes into out (size bytes, NUL-terminated).
void MessageBoxLabel(const char* text, char* out, int32_t size);

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Icon of the style's icon bits: 0 none, else MB_ICONHAND .. MB_ICONASTERISK.
uint32_t MessageBoxIconKind(uint32_t style);

struct MESSAGE_BOX_PAINT {
    const char* text = "";      // UTF-8
    const int32_t* buttons = nullptr;
    int32_t focus = 0;          // index of the focused button (the default one at first)
    uint32_t iconKind = 0;      // MessageBoxIconKind
};

// Draws the box into list with font (the current UI context's colours):
// the icon, the wrapped text, the buttons with their labels centred, the
// focused one outlined. Call between the UI context's new frame and its end.
void DrawMessageBox(ImDrawList* list, ImFont* font, const MESSAGE_BOX_LAYOUT& layout, const MESSAGE_BOX_PAINT& paint);
