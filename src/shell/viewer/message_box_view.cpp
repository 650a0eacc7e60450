// The message box's layout and drawing: measured with the box's UI font,
// drawn with the UI backend's draw lists and the theme's colours.
//
// Index of this file:
// [SECTION] Layout
// [SECTION] Drawing
#include "shell/viewer/message_box_view.h"

#include "shell/viewer/message_box.h"

#include "imgui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Layout
//-------------------------------------------------------------------------

void MessageBoxLabel(const char* text, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    int32_t n = 0;
    // One byte of out is held back for the terminating NUL, so a longer label is cut to size - 1
    // bytes.
    for (const char* p = text ? text : ""; *p && n < size - 1; ++p) {
        if (*p == '&') {
            // A single mark is skipped, also one at the end of the text, where p[1] is the NUL.
            // For a pair, p moves on to the second mark, which is copied: "&Yes && No" gives "Yes
            // & No".
            if (p[1] != '&')
                continue; // a mnemonic mark: underlined by the system, not shown here
            ++p;
        }
        out[n++] = *p;
    }
    out[n] = 0;
}

// data must be a live font, as it is used without a null check. FLT_MAX sets no width limit of its
// own, so only wrapWidth breaks lines, and 0 turns wrapping off.
void MeasureWithFont(const char* text, float wrapWidth, float* width, float* height, void* data)
{
    const ImFont* font = static_cast<const ImFont*>(data);
    const ImVec2 size = font->CalcTextSizeA(MESSAGE_BOX_FONT_PIXELS, FLT_MAX, wrapWidth, text);
    *width = size.x;
    *height = size.y;
}

void MeasureWithCells(const char* text, float wrapWidth, float* width, float* height, void* data)
{
    (void)data;
    constexpr int32_t kCellW = 7, kCellH = 15;
    // A wrap width of 100 gives 100 / 7 = 14 characters a line. A width below one cell still gives
    // 1.
    const int32_t perLine = wrapWidth > 0 ? std::max(1, static_cast<int32_t>(wrapWidth) / kCellW) : INT32_MAX;
    int32_t lines = 1, column = 0, longest = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            ++lines;
            column = 0;
            continue;
        }
        // The break comes before the character that no longer fits, so a line that is exactly full
        // adds no empty line when the text ends or a newline follows. Lines break at the cell
        // limit, not between words, and each byte counts as one character.
        if (column == perLine) {
            ++lines;
            column = 0;
        }
        longest = std::max(longest, ++column);
    }
    *width = static_cast<float>(longest * kCellW);
    *height = static_cast<float>(lines * kCellH);
}

MESSAGE_BOX_LAYOUT LayoutMessageBox(const char* text, const int32_t* buttons, int32_t buttonCount, bool icon,
                                    int32_t screenWidth, MESSAGE_BOX_MEASURE measure, void* data)
{
    MESSAGE_BOX_LAYOUT l;
    text = text ? text : "";
    // buttonX has room for five entries, and the loops below rely on this bound.
    buttonCount = std::clamp(buttonCount, 0, 5);
    l.buttonCount = buttonCount;
    float widest = 0, tallest = 0;
    for (int32_t i = 0; i < buttonCount; ++i) {
        char label[32];
        MessageBoxLabel(MessageBoxButtonText(buttons[i]), label, sizeof(label));
        float w = 0, h = 0;
        measure(label, 0.0f, &w, &h, data);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    l.buttonW = std::max(75, static_cast<int32_t>(std::ceil(widest)));
    l.buttonH = std::max(23, static_cast<int32_t>(std::ceil(tallest)));
    const int32_t iconSize = icon ? MESSAGE_BOX_ICON_SIZE : 0;
    // Without a screen size the box wraps as on a 1280-pixel screen.
    l.wrapWidth = std::max(1, (screenWidth > 0 ? screenWidth : 1280) * 4 / 5 - (icon ? iconSize + 16 : 0));
    // These values stand for an empty text, which is never passed to measure.
    int32_t w = 1, h = 1;
    if (*text) {
        float tw = 0, th = 0;
        measure(text, static_cast<float>(l.wrapWidth), &tw, &th, data);
        w = static_cast<int32_t>(std::ceil(tw)) + 1;
        h = std::max(1, static_cast<int32_t>(std::ceil(th)));
    }
    // v counts a gap of 6 after every button, the last one too, so the visible row is v - 6 wide:
    // two buttons of 75 give v = 162 and a row of 156.
    const int32_t v = buttonCount * (l.buttonW + 6);
    l.iconX = l.iconY = 12;
    l.iconSize = iconSize;
    l.textLeft = icon ? iconSize + 28 : 12;
    const int32_t leastRow = icon ? iconSize + 28 : 0;
    const int32_t c = icon ? w + iconSize + 17 : w + 1;
    // A row wider than the content starts at the left margin; otherwise it is centred on the
    // content. With w = 300, no icon and that row of 156, c is 301 and start is 150 - 78 + 12 =
    // 84.
    const int32_t start = c < v - 6 ? 12 : c / 2 - (v - 6) / 2 + 12;
    // A text lower than the icon is centred beside it: with h = 15, textTop is 16 - 7 + 12 = 21. A
    // taller text, or one without an icon, stays at the top margin of 12.
    l.textTop = std::max(12, iconSize / 2 - h / 2 + 12);
    // leastRow keeps the row 16 pixels below the icon when the text is short: 21 + 15 + 16 = 52
    // gives way to 60.
    l.buttonY = std::max(leastRow, l.textTop + h + 16);
    for (int32_t i = 0; i < buttonCount; ++i)
        l.buttonX[i] = start + i * (l.buttonW + 6);
    // Without buttons the gap of 16 under the text serves as the bottom margin.
    l.height = buttonCount ? l.buttonY + l.buttonH + 12 : l.buttonY;
    l.width = std::max(l.textLeft + w + 1, start + v - 6) + 12;
    l.textWidth = l.width - 12 - l.textLeft;
    l.textHeight = h;
    return l;
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

uint32_t MessageBoxIconKind(uint32_t style)
{
    // Values above MB_ICONASTERISK, such as MB_USERICON, count as no icon, even when combined with
    // one of the known kinds.
    const uint32_t bits = style & 0xF0;
    return bits >= MB_ICONHAND && bits <= MB_ICONASTERISK ? bits : 0;
}

namespace {

void DrawIcon(ImDrawList* list, ImFont* font, const MESSAGE_BOX_LAYOUT& l, uint32_t kind)
{
    const float s = static_cast<float>(l.iconSize);
    const ImVec2 centre(l.iconX + s * 0.5f, l.iconY + s * 0.5f);
    const char* glyph = "i";
    ImU32 fill = IM_COL32(38, 110, 214, 255);
    if (kind == MB_ICONHAND) {
        fill = IM_COL32(204, 36, 36, 255);
        glyph = "X";
    } else if (kind == MB_ICONQUESTION) {
        glyph = "?";
    } else if (kind == MB_ICONEXCLAMATION) {
        fill = IM_COL32(240, 190, 20, 255);
        glyph = "!";
    }
    if (kind == MB_ICONEXCLAMATION)
        list->AddTriangleFilled(ImVec2(centre.x, l.iconY + 1.0f), ImVec2(l.iconX + s - 1.0f, l.iconY + s - 2.0f),
                                ImVec2(l.iconX + 1.0f, l.iconY + s - 2.0f), fill);
    else
        list->AddCircleFilled(centre, s * 0.5f - 1.0f, fill, 32);
    const float size = s * 0.6f;
    const ImVec2 g = font->CalcTextSizeA(size, FLT_MAX, 0.0f, glyph);
    const ImU32 ink = kind == MB_ICONEXCLAMATION ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255);
    // The triangle is wider towards its base, so its mark sits a tenth of the icon size below the
    // centre.
    const float dy = kind == MB_ICONEXCLAMATION ? s * 0.1f : 0.0f;
    list->AddText(font, size, ImVec2(centre.x - g.x * 0.5f, centre.y - g.y * 0.5f + dy), ink, glyph);
}

} // namespace

// The font and button ids must be those the layout was measured with, in the same order, or labels
// and text no longer fit their places.
void DrawMessageBox(ImDrawList* list, ImFont* font, const MESSAGE_BOX_LAYOUT& l, const MESSAGE_BOX_PAINT& paint)
{
    if (!list || !font)
        return;
    const ImGuiStyle& style = ImGui::GetStyle();
    if (l.iconSize > 0 && paint.iconKind)
        DrawIcon(list, font, l, paint.iconKind);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    // The text wraps at wrapWidth, the limit it was measured with; textWidth can differ from it
    // and would break the lines elsewhere.
    list->AddText(font, MESSAGE_BOX_FONT_PIXELS, ImVec2(static_cast<float>(l.textLeft), static_cast<float>(l.textTop)),
                  text, paint.text ? paint.text : "", nullptr, static_cast<float>(l.wrapWidth));
    for (int32_t i = 0; i < l.buttonCount && paint.buttons; ++i) {
        const ImVec2 a(static_cast<float>(l.buttonX[i]), static_cast<float>(l.buttonY));
        const ImVec2 b(a.x + l.buttonW, a.y + l.buttonH);
        list->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_Button), style.FrameRounding);
        // The focused button carries the focus ring (the default one at first).
        if (i == paint.focus)
            list->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), ImGui::GetColorU32(ImGuiCol_NavHighlight),
                          style.FrameRounding, 0, 2.0f);
        else
            list->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
        char label[32];
        MessageBoxLabel(MessageBoxButtonText(paint.buttons[i]), label, sizeof(label));
        const ImVec2 size = font->CalcTextSizeA(MESSAGE_BOX_FONT_PIXELS, FLT_MAX, 0.0f, label);
        // Rounding down puts the label on whole pixels, which keeps its glyphs sharp.
        list->AddText(font, MESSAGE_BOX_FONT_PIXELS,
                      ImVec2(std::floor(a.x + (l.buttonW - size.x) * 0.5f), std::floor(a.y + (l.buttonH - size.y) * 0.5f)),
                      text, label);
    }
}
