// Title-bar buttons: drawing, hit boxes, layout and the maximised state (see
// title_bar_buttons.h).
//
// Index of this file:
// [SECTION] Maximised state
// [SECTION] Buttons
// [SECTION] Title-bar layout
// The library's vector operators, for this file only.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "shell/ui/title_bar_buttons.h"

#include "shell/ui/ui_theme.h"

#include <cmath>

namespace {

// Keys of the window's state storage. They are hashed with seed 0, where the
// window's own items hash with its ID as seed, so they meet no item's key.
ImGuiID KeyOf(const char* name) { return ImHashStr(name, 0, 0); }

// Hands a null window on as a null storage, so callers need one test. The pointer is into the
// window itself and must not outlive it.
ImGuiStorage* StorageOf(ImGuiWindow* window) { return window ? &window->StateStorage : nullptr; }

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Maximised state
//-------------------------------------------------------------------------

TITLE_BAR_STATE_t GetTitleBarState(ImGuiWindow* window)
{
    TITLE_BAR_STATE_t state;
    ImGuiStorage* s = StorageOf(window);
    if (!s)
        return state;
    // A key that was never written reads as the fallback and is not added, so asking about a
    // window leaves its storage unchanged.
    state.maximised = s->GetInt(KeyOf("#MAXIMISED"), 0);
    state.savedPos[0] = s->GetFloat(KeyOf("#SAVED_X"), 0.0f);
    state.savedPos[1] = s->GetFloat(KeyOf("#SAVED_Y"), 0.0f);
    state.savedSize[0] = s->GetFloat(KeyOf("#SAVED_W"), 0.0f);
    state.savedSize[1] = s->GetFloat(KeyOf("#SAVED_H"), 0.0f);
    return state;
}

bool IsWindowMaximised(ImGuiWindow* window) { return GetTitleBarState(window).maximised != 0; }

void ToggleMaximise(ImGuiWindow* window, ImVec2 displaySize)
{
    ImGuiStorage* s = StorageOf(window);
    if (!s)
        return;
    // The stored flag picks the direction. The placement has to be saved before the two setters
    // overwrite it, and it takes SizeFull because Size shrinks to the title bar while a window is
    // collapsed.
    if (!s->GetInt(KeyOf("#MAXIMISED"), 0)) {
        s->SetFloat(KeyOf("#SAVED_X"), window->Pos.x);
        s->SetFloat(KeyOf("#SAVED_Y"), window->Pos.y);
        s->SetFloat(KeyOf("#SAVED_W"), window->SizeFull.x);
        s->SetFloat(KeyOf("#SAVED_H"), window->SizeFull.y);
        s->SetInt(KeyOf("#MAXIMISED"), 1);
        ImGui::SetWindowPos(window, ImVec2(0.0f, 0.0f));
        ImGui::SetWindowSize(window, displaySize);
    } else {
        // Only the flag is cleared. The saved placement stays in storage until the next maximise
        // writes over it, so it means something only while the flag is set.
        s->SetInt(KeyOf("#MAXIMISED"), 0);
        ImGui::SetWindowPos(window, ImVec2(s->GetFloat(KeyOf("#SAVED_X")), s->GetFloat(KeyOf("#SAVED_Y"))));
        ImGui::SetWindowSize(window, ImVec2(s->GetFloat(KeyOf("#SAVED_W")), s->GetFloat(KeyOf("#SAVED_H"))));
    }
    // The size the user sees is the full size: a window that was sized to its
    // content keeps the size it is given here.
    window->Size = window->SizeFull;
}

//-------------------------------------------------------------------------
// [SECTION] Buttons
//-------------------------------------------------------------------------

ImRect TitleButtonHitBox(TITLE_BUTTON_KIND kind, ImVec2 centre, float radius)
{
    // Whole-pixel edges keep the drawn shapes sharp. Centre (100.7, 9.5) with radius 4.5 gives c =
    // (100, 9), half = 5 and the box (95, 4) to (105, 14); maximise turns that into (94, 5) to
    // (104, 15), and minimise only lowers the bottom to 15.
    const ImVec2 c(std::trunc(centre.x), std::trunc(centre.y));
    const float half = std::ceil(radius);
    ImRect box(c.x - half, c.y - half, c.x + half, c.y + half);
    if (kind == TITLE_BUTTON_MAXIMISE)
        box.Translate(ImVec2(-1.0f, 1.0f));
    else if (kind == TITLE_BUTTON_MINIMISE)
        box.Max.y += 1.0f;
    return box;
}

namespace {

// The item of one button: added to the current window, pressed with the
// library's button behaviour (no flags). Writes the box and drawing colour.
bool ButtonItem(ImGuiContext* ctx, ImGuiID id, TITLE_BUTTON_KIND kind, ImVec2 centre, float radius, ImRect* box,
                ImU32* colour)
{
    // On this early return neither output is written, and on the next one the colour is not.
    // Callers start the colour at 0 and take 0 to mean that nothing may be drawn.
    if (!ctx)
        return false;
    ImGuiContext& g = *ctx;
    ImGuiWindow* window = g.CurrentWindow;
    *box = TitleButtonHitBox(kind, centre, radius);
    // ItemAdd registers the box under the ID before the behaviour is run, and returns false for a
    // clipped item, which then gets neither interaction nor drawing.
    if (!window || !ImGui::ItemAdd(*box, id))
        return false;
    bool hovered = false, held = false;
    // With no flags the library reports the press when the mouse button is released over the box
    // it went down on, not at the first contact.
    const bool pressed = ImGui::ButtonBehavior(*box, id, &hovered, &held);
    *colour = ImGui::GetColorU32(hovered ? ImGuiCol_ButtonActive : ImGuiCol_Text);
    return pressed;
}

} // namespace

bool MinimiseButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius)
{
    ImRect b;
    ImU32 col = 0;
    const bool pressed = ButtonItem(ctx, id, TITLE_BUTTON_MINIMISE, centre, radius, &b, &col);
    // A non-zero colour also proves that ctx and its current window exist, so they are used
    // without another test. For the box (95, 4) to (105, 15) the bar covers (95, 12) to (103, 14),
    // which ends on the bottom of the box before its extra pixel.
    if (col) // a flat underline
        ctx->CurrentWindow->DrawList->AddRectFilled(ImVec2(b.Min.x, b.Max.y - 3.0f), ImVec2(b.Max.x - 2.0f, b.Max.y - 1.0f),
                                                    col);
    return pressed;
}

bool MaximiseButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius, bool maximised)
{
    ImRect b;
    ImU32 col = 0;
    const bool pressed = ButtonItem(ctx, id, TITLE_BUTTON_MAXIMISE, centre, radius, &b, &col);
    if (!col)
        return pressed;
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    const float x0 = b.Min.x, y0 = b.Min.y, x1 = b.Max.x, y1 = b.Max.y;
    if (!maximised) {
        // A window outline whose top edge is 2 px thick.
        dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + 1.0f), col);
        // Starts one pixel below the box top, so its own upper edge lies directly under the filled
        // row and the two together make the thick edge.
        dl->AddRect(ImVec2(x0, y0 + 1.0f), ImVec2(x1, y1 - 1.0f), col, 0.0f, 0, 1.0f);
        return pressed;
    }
    // Restore: a rear and a front window, ten 1-px segments.
    struct SEGMENT {
        // End points of one segment. The x values follow the box width, but the y values are fixed
        // distances from the top, down to 9.5, so the figure matches a box 10 px high, as a radius
        // of 4.5 gives.
        float ax, ay, bx, by;
    } const lines[] = {
        {x0 + 2.0f, y0 + 0.5f, x1, y0 + 0.5f},        // rear top, twice
        {x0 + 2.0f, y0 + 1.5f, x1, y0 + 1.5f},
        {x1 - 0.5f, y0 + 2.0f, x1 - 0.5f, y0 + 6.0f}, // rear right
        {x0 + 2.5f, y0 + 2.0f, x0 + 2.5f, y0 + 3.0f}, // rear left stub
        {x1 - 2.0f, y0 + 6.5f, x1, y0 + 6.5f},        // rear bottom stub
        {x0, y0 + 3.5f, x1 - 2.0f, y0 + 3.5f},        // front top, twice
        {x0, y0 + 4.5f, x1 - 2.0f, y0 + 4.5f},
        {x0 + 0.5f, y0 + 5.0f, x0 + 0.5f, y0 + 9.0f}, // front left
        {x1 - 2.5f, y0 + 5.0f, x1 - 2.5f, y0 + 9.0f}, // front right
        {x0, y0 + 9.5f, x1 - 2.0f, y0 + 9.5f},        // front bottom
    };
    // All the segments are drawn even on the frame of a press, since the result is returned only
    // afterwards.
    for (const SEGMENT& s : lines)
        dl->AddLine(ImVec2(s.ax, s.ay), ImVec2(s.bx, s.by), col, 1.0f);
    return pressed;
}

bool StretchButton(ImGuiContext* ctx, ImGuiID id, ImVec2 centre, float radius)
{
    ImRect b;
    ImU32 col = 0;
    const bool pressed = ButtonItem(ctx, id, TITLE_BUTTON_STRETCH, centre, radius, &b, &col);
    if (!col)
        return pressed;
    // The alpha is shifted down before it is halved, so no bit spills into the colour channels,
    // which are kept: 255 becomes 127.
    col = (col & ~IM_COL32_A_MASK) | (((col >> IM_COL32_A_SHIFT) / 2) << IM_COL32_A_SHIFT);
    ImDrawList* dl = ctx->CurrentWindow->DrawList;
    // A double arrow: a bar on the vertical centre line with a three-step
    // staircase on each side at both ends.
    const float cx = std::floor((b.Min.x + b.Max.x) * 0.5f);
    dl->AddRectFilled(ImVec2(cx, b.Min.y), ImVec2(cx + 1.0f, b.Max.y), col);
    // Each step places four single pixels, mirrored about the bar and about the middle of the box.
    // For the box (95, 4) to (105, 14), cx is 100 and step 2 fills x 98 and 102 in rows 6 and 11.
    for (int step = 1; step <= 3; ++step) {
        const float s = static_cast<float>(step);
        dl->AddRectFilled(ImVec2(cx - s, b.Min.y + s), ImVec2(cx - s + 1.0f, b.Min.y + s + 1.0f), col);
        dl->AddRectFilled(ImVec2(cx + s, b.Min.y + s), ImVec2(cx + s + 1.0f, b.Min.y + s + 1.0f), col);
        dl->AddRectFilled(ImVec2(cx - s, b.Max.y - s - 1.0f), ImVec2(cx - s + 1.0f, b.Max.y - s), col);
        dl->AddRectFilled(ImVec2(cx + s, b.Max.y - s - 1.0f), ImVec2(cx + s + 1.0f, b.Max.y - s), col);
    }
    return pressed;
}

//-------------------------------------------------------------------------
// [SECTION] Title-bar layout
//-------------------------------------------------------------------------

TITLE_BAR_LAYOUT_t ComputeTitleBarLayout(ImGuiWindowFlags flags, ImVec2 windowPos, ImVec2 windowSize,
                                         bool hasOpenFlag, bool maximised, float fontSize, float borderWidth,
                                         int32_t insideBorder)
{
    // Example: position (100, 50), width 300, font size 13, all buttons shown. Then r = 6.5, right
    // = 400 and cy = 57.5, and the centres lie at x = 392.5 for close, 380.5 for maximise and
    // 367.5 for minimise.
    TITLE_BAR_LAYOUT_t l;
    const float r = fontSize * 0.5f;
    const float right = windowPos.x + windowSize.x;
    const float cy = windowPos.y + r + 1.0f;
    l.closeRadius = r - 1.0f;
    l.buttonRadius = r - 2.0f;
    l.showClose = hasOpenFlag ? 1 : 0;
    l.showMaximise = (flags & (ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) == 0 ? 1 : 0;
    l.showMinimise = (flags & ImGuiWindowFlags_NoCollapse) == 0 && !maximised ? 1 : 0;
    // A hidden button takes up no slot, so those to its left move right by 2r. In the example,
    // maximise goes from 380.5 to 393.5 when there is no close button.
    const float closeShift = l.showClose ? 2.0f * r : 0.0f;
    const float maximiseShift = l.showMaximise ? 2.0f * r : 0.0f;
    l.closeCentre = ImVec2(right - r - 1.0f, cy);
    l.maximiseCentre = ImVec2(right - r - closeShift, cy);
    l.minimiseCentre = ImVec2(right - r - closeShift - maximiseShift, cy);
    if (!insideBorder) {
        const ImVec2 shift(-borderWidth, borderWidth);
        l.closeCentre += shift;
        l.maximiseCentre += shift;
        l.minimiseCentre += shift;
    }
    return l;
}

namespace {

// Both the title text and the buttons get their layout here, so the text ends where the buttons
// begin as long as both pass the same hasOpenFlag.
TITLE_BAR_LAYOUT_t LayoutOf(ImGuiContext& g, ImGuiWindow* window, bool hasOpenFlag)
{
    // Without extra style data the buttons count as inside the border, and no border shift is
    // applied.
    const GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(&g);
    return ComputeTitleBarLayout(window->Flags, window->Pos, window->Size, hasOpenFlag, IsWindowMaximised(window),
                                 g.FontSize, window->WindowBorderSize, extra ? extra->titleButtonsInsideBorder : 1);
}

} // namespace

uint32_t DrawTitleBarButtons(ImGuiContext* ctx, bool* open)
{
    if (!ctx || !ctx->CurrentWindow)
        return 0;
    ImGuiContext& g = *ctx;
    ImGuiWindow* window = g.CurrentWindow;
    if (window->Flags & ImGuiWindowFlags_NoTitleBar)
        return 0;
    // Taken once, before any button acts. A maximise press moves the window at once, yet the
    // minimise button is still handled at its old place in this frame.
    const TITLE_BAR_LAYOUT_t l = LayoutOf(g, window, open != nullptr);
    // The title bar lies outside the content's clip rectangle.
    ImGui::PushClipRect(window->Rect().Min, window->Rect().Max, false);
    uint32_t pressed = 0;
    // showClose is set only for a non-null open, which is why *open is used below without a test.
    if (l.showClose) {
        // Adding 1 restores half the font size, because closeRadius is r - 1. The library's
        // CloseButton takes an upper-left corner, so r is subtracted from the centre.
        const float r = l.closeRadius + 1.0f;
        if (ImGui::CloseButton(window->GetID("#CLOSE"), l.closeCentre - ImVec2(r, r))) {
            *open = !*open;
            pressed |= TITLE_PRESSED_CLOSE;
        }
    }
    if (l.showMaximise &&
        MaximiseButton(ctx, window->GetID("#MAX"), l.maximiseCentre, l.buttonRadius, IsWindowMaximised(window))) {
        // A collapsed window has to open to fill the display. The pending toggle is dropped too,
        // or the next Begin would collapse the window again.
        window->Collapsed = false;
        window->WantCollapseToggle = false;
        ToggleMaximise(window, g.IO.DisplaySize);
        pressed |= TITLE_PRESSED_MAXIMISE;
    }
    if (l.showMinimise && MinimiseButton(ctx, window->GetID("#MIN"), l.minimiseCentre, l.buttonRadius)) {
        window->WantCollapseToggle = true;
        pressed |= TITLE_PRESSED_MINIMISE;
    }
    ImGui::PopClipRect();
    return pressed;
}

void DrawTitleText(ImGuiContext* ctx, const char* title)
{
    if (!ctx || !ctx->CurrentWindow || !title)
        return;
    ImGuiContext& g = *ctx;
    ImGuiWindow* window = g.CurrentWindow;
    if (window->Flags & ImGuiWindowFlags_NoTitleBar)
        return;
    // Text from a "##" on belongs to the ID only and is not shown: "Log##2" is measured and drawn
    // as "Log".
    const char* end = ImGui::FindRenderedTextEnd(title);
    const ImRect bar = window->TitleBarRect();
    const TITLE_BAR_LAYOUT_t l = LayoutOf(g, window, window->HasCloseButton);
    // Left of the leftmost button shown.
    float right = bar.Max.x - g.Style.FramePadding.x;
    // Buttons are tested from left to right, so the first one shown sets the limit, with a 2 px
    // gap: a centre at 367.5 and radius 4.5 give 361. With no button, the frame padding sets it.
    if (l.showMinimise)
        right = l.minimiseCentre.x - l.buttonRadius - 2.0f;
    else if (l.showMaximise)
        right = l.maximiseCentre.x - l.buttonRadius - 2.0f;
    else if (l.showClose)
        right = l.closeCentre.x - l.closeRadius - 2.0f;
    const ImVec2 size = ImGui::CalcTextSize(title, end, false);
    ImVec2 pos(bar.Min.x + g.Style.FramePadding.x, bar.Min.y + (bar.GetHeight() - size.y) * g.Style.WindowTitleAlign.y);
    // Shares out the free room by the style's alignment: start 104, limit 361 and width 57 leave
    // 200, so an alignment of 0.5 moves the text to 204. A title that is too long gives a negative
    // value, and ImMax keeps it at the left padding.
    pos.x += ImMax(0.0f, (right - pos.x - size.x) * g.Style.WindowTitleAlign.x);
    pos = ImFloor(pos);
    // Cuts a long title off before the buttons. ImMax stops the rectangle from turning inside out
    // when the window is narrower than its buttons.
    const ImVec4 clip(bar.Min.x, bar.Min.y, ImMax(bar.Min.x, right), bar.Max.y);
    ImDrawList* dl = window->DrawList;
    ImGui::PushClipRect(window->Rect().Min, window->Rect().Max, false);
    const GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(ctx);
    if (extra && extra->olderSystemFrame && !(window->Flags & ImGuiWindowFlags_ChildWindow) &&
        !IsWindowMaximised(window) && window->WindowBorderSize >= 3.0f) {
        // Raises the text by half the border in whole pixels, 1 for a width of 3 and 2 for 4. The
        // clip rectangle was computed earlier and does not move with it.
        pos.y -= std::floor(window->WindowBorderSize / 2.0f);
        const ImU32 halo = 0x40FFFFFFu;
        const ImVec2 offsets[4] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
        for (const ImVec2& o : offsets)
            dl->AddText(g.Font, g.FontSize, pos + o, halo, title, end, 0.0f, &clip);
    }
    // Drawn after the halo copies, so the title lies on top of them.
    dl->AddText(g.Font, g.FontSize, pos, GetThemeColor(THEME_TITLE_TEXT), title, end, 0.0f, &clip);
    ImGui::PopClipRect();
}

bool BeginTitledWindow(const char* name, bool* open, ImGuiWindowFlags flags)
{
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx)
        return false;
    ImGuiStyle& style = ImGui::GetStyle();
    // The style is shared by every window of the context, so the old value is kept and put back
    // right after Begin.
    const ImGuiDir menuButton = style.WindowMenuButtonPosition;
    // The library's collapse arrow and its title text stay hidden: the
    // program draws its own (a text of alpha 0 emits nothing).
    style.WindowMenuButtonPosition = ImGuiDir_None;
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    // Begin gets null instead of open, so the library adds no close button of its own beside the
    // one drawn below.
    const bool shown = ImGui::Begin(name, nullptr, flags);
    // The transparent colour must be gone before the buttons are drawn, as they use the Text
    // colour when not hovered.
    ImGui::PopStyleColor();
    style.WindowMenuButtonPosition = menuButton;
    ImGuiWindow* window = ctx->CurrentWindow;
    // Begin was given no open flag, so the field is set here on every call, before DrawTitleText
    // reads it to leave room for the close button.
    window->HasCloseButton = open != nullptr;
    if (!(flags & ImGuiWindowFlags_NoTitleBar)) {
        // The text comes before the buttons: a maximise press changes the window's placement and
        // state, and a layout computed after it would no longer match the buttons of this frame.
        DrawTitleText(ctx, name);
        DrawTitleBarButtons(ctx, open);
    }
    return shown;
}
