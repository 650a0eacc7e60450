// Parameter-block widgets: the program's button, check box, radio button,
// menu item, slider and labelled separator, written with the UI library's
// internal item, ID, hover and render routines (imgui_internal.h).
//
// This file is the one most exposed to changes of the library's internals:
// every internal call of the widgets is made here.
//
// Index of this file:
// [SECTION] Shared helpers
// [SECTION] Button
// [SECTION] Check box
// [SECTION] Radio button
// [SECTION] Menu item
// [SECTION] Slider
// [SECTION] Separator
#include "shell/ui/param_widgets.h"

#include "shell/ui/gui_backend.h"

#include "imgui_internal.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Shared helpers
//-------------------------------------------------------------------------

namespace {

// Makes ctx current for the call when it is given and not current already.
class CONTEXT_SCOPE {
public:
    // A null ctx means the current context stays. CheckboxEx relies on this: it switches the
    // context itself and then passes null on, so the inner scope changes nothing and restores
    // nothing.
    explicit CONTEXT_SCOPE(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext())
    {
        if (ctx && ctx != previous) {
            ImGui::SetCurrentContext(ctx);
            switched = true;
        }
    }
    ~CONTEXT_SCOPE()
    {
        if (switched)
            ImGui::SetCurrentContext(previous);
    }
    CONTEXT_SCOPE(const CONTEXT_SCOPE&) = delete;
    CONTEXT_SCOPE& operator=(const CONTEXT_SCOPE&) = delete;

    // The current window when the widget may draw: there is a context and
    // the window does not skip its items.
    ImGuiWindow* DrawingWindow() const
    {
        // GImGui is null without a context, so this test has to come before the read of
        // CurrentWindow.
        if (!ImGui::GetCurrentContext())
            return nullptr;
        ImGuiWindow* window = GImGui->CurrentWindow; // none outside a frame
        return (!window || window->SkipItems) ? nullptr : window;
    }

private:
    ImGuiContext* previous;
    bool switched = false;
};

// The program's style values of the current context; contexts not made by the
// backend (tests, tools) use the values of a fresh set-up.
const GUI_STYLE_EXTRA& StyleExtra()
{
    // One shared set of defaults for every context that has no values of its own; the returned
    // reference stays valid in both cases.
    static const GUI_STYLE_EXTRA defaults;
    const GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(nullptr);
    return extra ? *extra : defaults;
}

bool HasColour(uint32_t colour)
{
    return colour != COLOR_NONE;
}

const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

// The program's button flags in the library's numbering. The disabled bit and
// the baseline bit are handled by the widget itself.
ImGuiButtonFlags LibraryButtonFlags(uint32_t flags)
{
    static const struct {
        uint32_t program;
        int library;
    } map[] = {
        {BUTTON_REPEAT, ImGuiButtonFlags_Repeat},
        {BUTTON_PRESSED_ON_CLICK_RELEASE, ImGuiButtonFlags_PressedOnClickRelease},
        {BUTTON_PRESSED_ON_CLICK, ImGuiButtonFlags_PressedOnClick},
        {BUTTON_PRESSED_ON_RELEASE, ImGuiButtonFlags_PressedOnRelease},
        {BUTTON_PRESSED_ON_DOUBLE_CLICK, ImGuiButtonFlags_PressedOnDoubleClick},
        {BUTTON_FLATTEN_CHILDREN, ImGuiButtonFlags_FlattenChildren},
        {BUTTON_ALLOW_OVERLAP, ImGuiButtonFlags_AllowItemOverlap},
        {BUTTON_DONT_CLOSE_POPUPS, ImGuiButtonFlags_DontClosePopups},
        {BUTTON_NO_KEY_MODIFIERS, ImGuiButtonFlags_NoKeyModifiers},
        {BUTTON_NO_HOLDING_ACTIVE_ID, ImGuiButtonFlags_NoHoldingActiveId},
        {BUTTON_PRESSED_ON_DRAG_DROP_HOLD, ImGuiButtonFlags_PressedOnDragDropHold},
        {BUTTON_NO_NAV_FOCUS, ImGuiButtonFlags_NoNavFocus},
    };
    // Bits without a row in the table are dropped here. The widget reads those, such as the bevel
    // and held-look bits, from the program's flags itself.
    ImGuiButtonFlags result = 0;
    for (const auto& entry : map)
        if (flags & entry.program)
            result |= entry.library;
    return result;
}

// The two 3-point bevel polylines on the rectangle shrunk by half a pixel:
// light along the left and top edges, dark along the right and bottom ones,
// swapped while the widget is held.
void DrawBevel(ImDrawList* drawList, ImVec2 min, ImVec2 max, bool held)
{
    // A one-pixel line is centred on its coordinates, so half a pixel inwards puts it squarely on
    // the edge pixels. With min.x 10 the left line runs at 10.5 and fills the pixel column from 10
    // to 11.
    min = ImVec2(min.x + 0.5f, min.y + 0.5f);
    max = ImVec2(max.x - 0.5f, max.y - 0.5f);
    const ImU32 topLeft = held ? kBevelDark : kBevelLight;
    const ImU32 bottomRight = held ? kBevelLight : kBevelDark;
    const ImVec2 light[3] = {ImVec2(min.x, max.y), min, ImVec2(max.x, min.y)};
    const ImVec2 dark[3] = {ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
    drawList->AddPolyline(light, 3, topLeft, ImDrawFlags_None, 1.0f);
    drawList->AddPolyline(dark, 3, bottomRight, ImDrawFlags_None, 1.0f);
}

// Seconds of hover before a widget's tooltip shows.
constexpr float kTooltipDelay = 0.5f;

// The delay comes from the library's timer for the currently hovered ID, not from a timer per
// widget. It starts again when the hover moves to another item, so each widget waits its own half
// second.
void DelayedTooltip(bool hovered, const char* tooltip, uint32_t colour = COLOR_NONE)
{
    if (!tooltip || !tooltip[0] || !hovered || GImGui->HoveredIdTimer < kTooltipDelay)
        return;
    ImGui::BeginTooltip();
    if (HasColour(colour))
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(tooltip));
    if (HasColour(colour))
        ImGui::PopStyleColor();
    ImGui::EndTooltip();
}

// The ID of a widget: from the ID text when given, else from the label, in
// the current ID scope (the library's hashing, so "###" works as usual).
ImGuiID WidgetId(ImGuiWindow* window, const char* idText, const char* label)
{
    // The hash takes the label as passed in, before UiText, so the text shown on screen has no
    // part in the ID. Widgets with the same label in one scope need different ID texts.
    return window->GetID(idText ? idText : TextOrEmpty(label));
}

// Disables the library's interactions with the next item for a scope.
class SCOPED_DISABLED_ITEM {
public:
    explicit SCOPED_DISABLED_ITEM(bool disabled) : active(disabled)
    {
        // ItemAdd copies the item flags when it registers the item, so the scope must be open
        // before that call. The destructor also pops the flag on the widgets' early returns, which
        // keeps the library's flag stack balanced.
        if (active)
            ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    }
    ~SCOPED_DISABLED_ITEM()
    {
        if (active)
            ImGui::PopItemFlag();
    }
    SCOPED_DISABLED_ITEM(const SCOPED_DISABLED_ITEM&) = delete;
    SCOPED_DISABLED_ITEM& operator=(const SCOPED_DISABLED_ITEM&) = delete;

private:
    bool active;
};

// A press inside a popup or a menu closes it, unless asked to keep it open.
void ClosePopupAfterPress(ImGuiWindow* window, bool keepOpen)
{
    // Windows that are neither popups nor child menus are left alone, so callers can use this
    // after any press without checking where the widget stands.
    if (!keepOpen && (window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_ChildMenu)))
        ImGui::CloseCurrentPopup();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Button
//-------------------------------------------------------------------------

namespace {

// The program's version of the library's button. textColour COLOR_NONE: the
// style's Text (TextDisabled for a disabled button).
bool ButtonBehaviourEx(ImGuiWindow* window, const char* label, const char* idText, ImVec2 sizeArg, uint32_t flags,
                       uint32_t textColour, const char* tooltip, bool noVerticalPadding)
{
    // The order matters here: measure, place, register with the library, then draw. Nothing is
    // pushed on the style stacks before the ItemAdd test, so the return for a clipped button has
    // nothing to undo but the scoped disabled flag.
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const GUI_STYLE_EXTRA& extra = StyleExtra();
    const char* shown = UiText(label);
    const ImGuiID id = WidgetId(window, idText, label);
    // The last argument leaves out anything after "##", so an ID suffix in the label takes no
    // room.
    const ImVec2 labelSize = ImGui::CalcTextSize(shown, nullptr, true);

    ImVec2 padding(extra.buttonPadding[0], extra.buttonPadding[1]);
    // Later rules override earlier ones: the menu bar's vertical padding replaces the style's, and
    // noVerticalPadding then replaces both. The bevel's extra pixel is added last, so a bevelled
    // button without vertical padding still has 1 pixel above and below its text.
    if (window->DC.MenuBarAppending)
        padding.y = extra.menuBarPaddingY;
    if (noVerticalPadding)
        padding.y = 0.0f;
    // One pixel more on each side makes room for the bevel line.
    if (flags & BUTTON_BEVEL)
        padding = ImVec2(padding.x + 1.0f, padding.y + 1.0f);

    // Moves the button down so that its text meets the baseline of the text already on the line.
    // With no vertical padding and a baseline offset of 3, the button starts 3 pixels lower; a
    // padding of 3 or more needs no shift.
    ImVec2 pos = window->DC.CursorPos;
    if ((flags & BUTTON_ALIGN_TEXT_BASELINE) && padding.y < window->DC.CurrLineTextBaseOffset)
        pos.y += window->DC.CurrLineTextBaseOffset - padding.y;
    // CalcItemSize takes the fitted size for a component of 0 and measures a negative one back
    // from the edge of the content region. Positive components are used as given.
    const ImVec2 size =
        ImGui::CalcItemSize(sizeArg, labelSize.x + padding.x * 2.0f, labelSize.y + padding.y * 2.0f);
    // A given size centres the label in it.
    if (sizeArg.x > 0.0f)
        padding.x = (size.x - labelSize.x) * 0.5f;
    // A height of 30 with a text 14 high gives a padding of 8. A label larger than the given size
    // gives a negative padding, and the text is then clipped to the button when drawn.
    if (sizeArg.y > 0.0f)
        padding.y = (size.y - labelSize.y) * 0.5f;

    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    // The padding doubles as the text baseline offset of the line, so text placed after the button
    // lines up with its label.
    ImGui::ItemSize(size, padding.y);
    const bool disabled = (flags & BUTTON_DISABLED) != 0;
    bool hovered = false, held = false, pressed = false;
    {
        SCOPED_DISABLED_ITEM scopedDisabled(disabled);
        // False means the button is clipped away. Layout has already advanced through ItemSize, so
        // the items below keep their places.
        if (!ImGui::ItemAdd(bb, id))
            return false;
        ImGuiButtonFlags libraryFlags = LibraryButtonFlags(flags);
        // Lets a surrounding PushButtonRepeat work on this button as on the library's own, besides
        // the program's repeat bit.
        if (g.LastItemData.InFlags & ImGuiItemFlags_ButtonRepeat)
            libraryFlags |= ImGuiButtonFlags_Repeat;
        pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, libraryFlags);
    }
    // Clearing all three results at once keeps the return value, the frame colour, the bevel and
    // the tooltip of a disabled button consistent.
    if (disabled)
        pressed = hovered = held = false;
    if (pressed)
        ImGui::MarkItemEdited(id);

    // A button with the held look is drawn pressed in at rest. Its frame keeps the normal colour
    // until the mouse is over it and then goes straight to the active colour, without the hovered
    // one.
    const bool heldLook = (flags & BUTTON_HELD_LOOK) != 0;
    ImGuiCol frameSlot;
    if (heldLook)
        frameSlot = hovered ? ImGuiCol_ButtonActive : ImGuiCol_Button;
    else
        frameSlot = (held && hovered) ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    ImGui::RenderNavHighlight(bb, id);
    ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(frameSlot), true, style.FrameRounding);

    // While the button looks pressed, the label moves one pixel right and down together with the
    // swapped bevel.
    ImVec2 shift(0.0f, 0.0f);
    if (flags & BUTTON_BEVEL) {
        const bool down = held || heldLook;
        DrawBevel(window->DrawList, bb.Min, bb.Max, down);
        if (down)
            shift = ImVec2(1.0f, 1.0f);
    }

    // RenderTextClipped takes its colour from the style, so the chosen colour is pushed as the
    // text colour around that call.
    const ImU32 colour = HasColour(textColour) ? textColour
                                               : ImGui::GetColorU32(disabled ? ImGuiCol_TextDisabled : ImGuiCol_Text);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    if (g.LogEnabled)
        ImGui::LogSetNextTextDecoration("[", "]");
    // The text rectangle is the padded inside of the button, while the clip rectangle is the whole
    // button. The shifted label of a pressed button is therefore not cut at the padding.
    ImGui::RenderTextClipped(ImVec2(bb.Min.x + padding.x + shift.x, bb.Min.y + padding.y + shift.y),
                             ImVec2(bb.Max.x - padding.x + shift.x, bb.Max.y - padding.y + shift.y), shown, nullptr,
                             &labelSize, style.ButtonTextAlign, &bb);
    ImGui::PopStyleColor();

    DelayedTooltip(hovered, tooltip);
    return pressed;
}

} // namespace

bool ButtonFromDesc(ImGuiContext* ctx, const BUTTON_DESC_t& desc)
{
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return false;
    // Counts the pushes so that one pop below matches them. The pops stay out of ButtonBehaviourEx
    // because it returns early for a clipped button; a count of 0 pops nothing.
    int pushedColours = 0;
    if (desc.hasButtonColour) {
        // One given colour supplies all three states: the hovered and active frames are lighter
        // steps of it, by 0.17 and 0.33, so the button still reacts visibly.
        ImGui::PushStyleColor(ImGuiCol_Button, desc.buttonColour);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, LightenColor(desc.buttonColour, 0.17f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, LightenColor(desc.buttonColour, 0.33f));
        pushedColours = 3;
    }
    uint32_t flags = desc.flags;
    // Aligning to the baseline does two things: it sets the flag that moves the button down, and
    // through the last argument below it removes the vertical padding, so the button fits into a
    // line of text.
    if (desc.alignToBaseline)
        flags |= BUTTON_ALIGN_TEXT_BASELINE;
    const uint32_t textColour = desc.hasTextColour ? desc.textColour : COLOR_NONE;
    const bool pressed = ButtonBehaviourEx(window, desc.label, desc.idText, desc.size, flags, textColour, desc.tooltip,
                                           desc.alignToBaseline != 0);
    ImGui::PopStyleColor(pushedColours);
    return pressed;
}

bool DrawButton(ImGuiContext* ctx, const char* label, ImVec2 size, const char* tooltip, const char* idText)
{
    BUTTON_DESC_t desc;
    desc.label = label;
    desc.size = size;
    desc.idText = idText;
    desc.tooltip = tooltip;
    // A press counts when the mouse button goes down and comes up again on the button, so sliding
    // off before the release cancels it.
    desc.flags = BUTTON_BEVEL | BUTTON_PRESSED_ON_CLICK_RELEASE;
    return ButtonFromDesc(ctx, desc);
}

//-------------------------------------------------------------------------
// [SECTION] Check box
//-------------------------------------------------------------------------

void CHECKBOX_DESC_t::Init()
{
    // Read before the assignment below, which resets every field. The flags outside
    // CHECKBOX_INIT_CLEARED survive, so flags must hold a defined value before Init is called.
    const uint32_t kept = flags & ~static_cast<uint32_t>(CHECKBOX_INIT_CLEARED);
    *this = CHECKBOX_DESC_t();
    flags = kept;
}

bool CheckboxEx(ImGuiContext* ctx, const char* label, const char* idText, int32_t* value, int enabled, float scale,
                int rowMode)
{
    // The context has to be switched before StyleExtra is read below, or the popup setting would
    // come from whichever context was current before.
    CONTEXT_SCOPE scope(ctx);
    CHECKBOX_DESC_t desc;
    desc.Init();
    desc.label = label;
    desc.idText = idText;
    desc.value = value;
    desc.scale = scale;
    // The style's popup setting is written into the record together with its flag, so
    // CheckboxFromDesc takes it from the record.
    desc.keepPopupOpen = StyleExtra().checkboxKeepsPopupOpen;
    desc.flags |= CHECKBOX_KEEP_POPUP_OPEN;
    if (rowMode)
        desc.flags |= CHECKBOX_ROW_MODE;
    if (!enabled)
        desc.flags |= CHECKBOX_DISABLED;
    // The context is already current, so null is enough.
    return CheckboxFromDesc(nullptr, desc);
}

// Works in four stages: push the colours, measure and lay out, let the library handle the press,
// then draw. The colours and style variables are pushed before it is known whether the box is
// visible, so every path after that must reach the pops at the end.
bool CheckboxFromDesc(ImGuiContext* ctx, const CHECKBOX_DESC_t& desc)
{
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const uint32_t flags = desc.flags;
    const bool disabled = (flags & CHECKBOX_DISABLED) != 0;
    const bool rowMode = (flags & CHECKBOX_ROW_MODE) != 0;
    // A colour is used only when its flag is set and it is not COLOR_NONE.
    auto given = [flags](uint32_t bit, uint32_t colour) { return (flags & bit) && HasColour(colour); };

    // Colours for the call.
    int pushedColours = 0;
    // Every colour push of this stage goes through here, so the single pop at the end matches
    // however many of the optional colours were used.
    auto pushColour = [&pushedColours](ImGuiCol slot, ImU32 colour) {
        ImGui::PushStyleColor(slot, colour);
        ++pushedColours;
    };
    // Resolved even for an enabled box, but used just for a disabled one: as its frame colour and
    // as the label's colour when no disabled text colour is given.
    uint32_t disabledFrame = kDisabledFrameColour;
    if (given(CHECKBOX_DISABLED_FRAME_COLOUR, desc.disabledFrameColour))
        disabledFrame = desc.disabledFrameColour;
    // Being disabled wins over an enabled frame colour that is also given.
    if (disabled)
        pushColour(ImGuiCol_FrameBg, disabledFrame);
    else if (given(CHECKBOX_ENABLED_FRAME_COLOUR, desc.enabledFrameColour))
        pushColour(ImGuiCol_FrameBg, desc.enabledFrameColour);
    // This colour comes through a pointer, so it is read at draw time and may be null; the flag
    // alone is not enough to use it.
    if ((flags & CHECKBOX_HOVERED_FRAME_COLOUR) && desc.hoveredFrameColour && HasColour(*desc.hoveredFrameColour))
        pushColour(ImGuiCol_FrameBgHovered, *desc.hoveredFrameColour);
    if (given(CHECKBOX_ACTIVE_FRAME_COLOUR, desc.activeFrameColour))
        pushColour(ImGuiCol_FrameBgActive, desc.activeFrameColour);
    if (given(CHECKBOX_BORDER_COLOUR, desc.borderColour))
        pushColour(ImGuiCol_Border, desc.borderColour);
    // A given mark colour is used for a disabled box as well; the grey one is its fallback.
    if (given(CHECKBOX_CHECK_MARK_COLOUR, desc.checkMarkColour))
        pushColour(ImGuiCol_CheckMark, desc.checkMarkColour);
    else if (disabled)
        pushColour(ImGuiCol_CheckMark, kDisabledMarkColour);
    // RenderFrame draws a border when asked to and when the style's border size is above 0. Fixing
    // the size at 1 leaves the decision to CHECKBOX_FRAME_BORDER alone, whatever the style says.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);

    // Label colour, its alpha multiplied by the style alpha.
    ImU32 labelColour;
    if (!disabled)
        labelColour = given(CHECKBOX_ENABLED_TEXT_COLOUR, desc.enabledTextColour) ? desc.enabledTextColour
                                                                                 : ImGui::GetColorU32(ImGuiCol_Text);
    else
        labelColour = given(CHECKBOX_DISABLED_TEXT_COLOUR, desc.disabledTextColour) ? desc.disabledTextColour
                                                                                   : disabledFrame;
    labelColour = ImGui::GetColorU32(labelColour);

    // Row mode: rows touch (no item spacing), the item spacing becomes padding.
    float paddingY = style.FramePadding.y;
    // Starts at 1 for the border size pushed above.
    int pushedVars = 1;
    if (rowMode) {
        // Has to be read before the push below: style refers to the live style, whose
        // ItemSpacing.y is 0 once the push is made.
        paddingY = style.ItemSpacing.y;
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x, 0.0f));
        ++pushedVars;
    }

    const char* shownLabel = UiText(desc.label);
    const ImVec2 labelSize = ImGui::CalcTextSize(shownLabel, nullptr, true);
    // Without explicit sizes the box is as high as the label's text and scale times as wide. A
    // text 14 high gives 14 x 14 at scale 1 and 28 x 14 at scale 2.
    const float boxHeight = desc.boxHeight > 0.0f ? desc.boxHeight : labelSize.y;
    const float boxWidth = desc.boxWidth > 0.0f ? desc.boxWidth : desc.scale * boxHeight;
    // A label that shows no text takes no room at all, not even the gap after the box.
    float labelArea = labelSize.x > 0.0f ? style.ItemInnerSpacing.x + labelSize.x : 0.0f;
    float secondWidth = 0.0f;
    if (desc.secondText && desc.secondText[0]) {
        secondWidth = ImGui::CalcTextSize(UiText(desc.secondText), nullptr, true).x;
        // The 16 pixels are the least gap between the two texts; the drawing below uses the same
        // number.
        labelArea += secondWidth + 16.0f;
    }

    // With explicitId the address of the value makes the ID, so the label may change while the box
    // keeps its identity. Two boxes over the same value in one ID scope would then share an ID.
    const ImGuiID id = desc.explicitId ? window->GetID(static_cast<const void*>(desc.value))
                                       : WidgetId(window, desc.idText, desc.label);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect totalBb(pos, ImVec2(pos.x + boxWidth + labelArea,
                                     pos.y + ImMax(boxHeight, labelSize.y) + paddingY * 2.0f));
    // In row mode the clickable area reaches to the window's right edge, so the whole row reacts
    // and not just the box and its text.
    ImRect hitBb = totalBb;
    if (rowMode)
        hitBb.Max.x = ImMax(hitBb.Max.x, window->Pos.x + window->Size.x);
    // Layout gets the narrow rectangle, not the widened one. The row's reach to the window edge
    // therefore doesn't count as content width.
    ImGui::ItemSize(totalBb, paddingY);

    // A clipped box skips the drawing through visible instead of returning, because the pushed
    // colours and variables still have to be popped.
    bool pressed = false, hovered = false, held = false, visible;
    {
        SCOPED_DISABLED_ITEM scopedDisabled(disabled);
        visible = ImGui::ItemAdd(hitBb, id);
        if (visible)
            pressed = ImGui::ButtonBehavior(hitBb, id, &hovered, &held);
    }
    if (visible) {
        // A disabled check box never changes, whatever the library reports.
        if (disabled)
            pressed = hovered = held = false;
        // Any value other than 0 counts as checked and becomes 0; 0 becomes 1. Without a value
        // pointer nothing is stored, but the press is still returned to the caller.
        if (pressed && desc.value) {
            *desc.value = *desc.value ? 0 : 1;
            ImGui::MarkItemEdited(id);
        }
        // Read after the toggle, so a press shows its result in the same frame.
        const bool checked = desc.value && *desc.value;
        const bool border = (flags & CHECKBOX_FRAME_BORDER) != 0;
        const ImRect box(ImVec2(pos.x, pos.y + paddingY), ImVec2(pos.x + boxWidth, pos.y + paddingY + boxHeight));

        ImGui::RenderNavHighlight(hitBb, id);
        // In row mode the hover and press colours fill the whole row, and the box on top keeps its
        // plain frame colour. Otherwise the box itself carries those colours.
        if (rowMode) {
            if (hovered)
                ImGui::RenderFrame(hitBb.Min, hitBb.Max,
                                   ImGui::GetColorU32(held ? ImGuiCol_FrameBgActive : ImGuiCol_FrameBgHovered), border,
                                   0.0f);
            ImGui::RenderFrame(box.Min, box.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), border, style.FrameRounding);
        } else {
            const ImGuiCol slot = (held && hovered) ? ImGuiCol_FrameBgActive
                                  : hovered         ? ImGuiCol_FrameBgHovered
                                                    : ImGuiCol_FrameBg;
            ImGui::RenderFrame(box.Min, box.Max, ImGui::GetColorU32(slot), border, style.FrameRounding);
        }
        // The mark is a bevelled block set in by 2 pixels on each side, so a 14 x 14 box holds a
        // 10 x 10 mark.
        if (checked) {
            const ImVec2 markMin(box.Min.x + 2.0f, box.Min.y + 2.0f);
            const ImVec2 markMax(box.Max.x - 2.0f, box.Max.y - 2.0f);
            window->DrawList->AddRectFilled(markMin, markMax, ImGui::GetColorU32(ImGuiCol_CheckMark),
                                            style.FrameRounding);
            DrawBevel(window->DrawList, markMin, markMax, false);
        }

        const ImVec2 labelPos(box.Max.x + style.ItemInnerSpacing.x, pos.y + paddingY);
        // When the library logs the interface as text, the state is written out in place of the
        // drawn box.
        if (g.LogEnabled)
            ImGui::LogRenderedText(&labelPos, checked ? "[x]" : "[ ]");
        if (labelSize.x > 0.0f) {
            ImGui::PushStyleColor(ImGuiCol_Text, labelColour);
            ImGui::RenderText(labelPos, shownLabel);
            ImGui::PopStyleColor();
        }
        // The second text sits against the right edge of the work area, but at least 16 pixels
        // after the label. In a window that is too narrow it runs over the right edge rather than
        // over the label.
        if (secondWidth > 0.0f) {
            const ImVec2 secondPos(ImMax(labelPos.x + labelSize.x + 16.0f, window->WorkRect.Max.x - secondWidth),
                                   labelPos.y);
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
            ImGui::RenderText(secondPos, UiText(desc.secondText));
            ImGui::PopStyleColor();
        }
        // Hover was cleared for a disabled box, so its tooltip doesn't show.
        DelayedTooltip(hovered, desc.tooltip, (flags & CHECKBOX_TOOLTIP_TEXT_COLOUR) ? desc.tooltipTextColour : COLOR_NONE);
        // The record decides about the popup when its flag is set, the style's setting otherwise.
        // This comes after the drawing, so the box is complete in the frame that closes the popup.
        if (pressed) {
            const int keepOpen =
                (flags & CHECKBOX_KEEP_POPUP_OPEN) ? desc.keepPopupOpen : StyleExtra().checkboxKeepsPopupOpen;
            ClosePopupAfterPress(window, keepOpen != 0);
        }
    }

    // Reached by visible and clipped boxes alike; both counts were kept while pushing.
    ImGui::PopStyleVar(pushedVars);
    ImGui::PopStyleColor(pushedColours);
    return pressed;
}

//-------------------------------------------------------------------------
// [SECTION] Radio button
//-------------------------------------------------------------------------

bool RadioButtonFromDesc(ImGuiContext* ctx, const RADIO_DESC_t& desc)
{
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const bool disabled = desc.disabled != 0;
    // With a currentValue pointer the button is selected when the shared value equals its own, and
    // active is ignored. The test runs before the press is handled, so a button clicked now shows
    // its mark from the next frame on.
    const bool selected = desc.currentValue ? *desc.currentValue == desc.value : desc.active != 0;

    const ImGuiID id = WidgetId(window, desc.idText, desc.label);
    const char* shownLabel = UiText(desc.label);
    const ImVec2 labelSize = ImGui::CalcTextSize(shownLabel, nullptr, true);
    // The frame height is the font size plus the vertical frame padding on both sides, so the
    // circle lines up with framed widgets on the same line.
    const float square = ImGui::GetFrameHeight();
    float labelArea = labelSize.x > 0.0f ? style.ItemInnerSpacing.x + labelSize.x : 0.0f;
    float secondWidth = 0.0f;
    if (desc.secondText && desc.secondText[0]) {
        secondWidth = ImGui::CalcTextSize(UiText(desc.secondText), nullptr, true).x;
        labelArea += secondWidth + 16.0f;
    }
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect checkBb(pos, ImVec2(pos.x + square, pos.y + square));
    const ImRect totalBb(pos, ImVec2(pos.x + square + labelArea, pos.y + labelSize.y + style.FramePadding.y * 2.0f));
    ImGui::ItemSize(totalBb, style.FramePadding.y);

    bool hovered = false, held = false, pressed = false;
    {
        SCOPED_DISABLED_ITEM scopedDisabled(disabled);
        // Unlike the check box, nothing but the scoped flag has been pushed at this point, so a
        // clipped button can return at once.
        if (!ImGui::ItemAdd(totalBb, id))
            return false;
        pressed = ImGui::ButtonBehavior(totalBb, id, &hovered, &held);
    }
    if (disabled)
        pressed = hovered = held = false;
    // Selecting writes this button's own value into the shared variable, which deselects the
    // others that compare against it. Without the pointer the caller has to act on the returned
    // press.
    if (pressed) {
        if (desc.currentValue)
            *desc.currentValue = desc.value;
        ImGui::MarkItemEdited(id);
    }

    // Rounding the centre to whole pixels keeps the circle even when the layout position has a
    // fraction.
    const ImVec2 centre(IM_ROUND(checkBb.GetCenter().x), IM_ROUND(checkBb.GetCenter().y));
    // A square of 20 gives a radius of 9.5. The selection dot below then has a pad of floor(20 /
    // 6) = 3 and a radius of 6.5; the pad is at least 1, so the dot stays smaller than the circle.
    const float radius = (square - 1.0f) * 0.5f;
    ImU32 frame;
    // The fixed grey for a disabled button still passes through GetColorU32, which applies the
    // style's alpha.
    if (disabled)
        frame = ImGui::GetColorU32(kDisabledFrameColour);
    else
        frame = ImGui::GetColorU32((held && hovered) ? ImGuiCol_FrameBgActive
                                   : hovered         ? ImGuiCol_FrameBgHovered
                                                     : ImGuiCol_FrameBg);
    ImGui::RenderNavHighlight(totalBb, id);
    window->DrawList->AddCircleFilled(centre, radius, frame, 16);
    if (selected) {
        const float pad = ImMax(1.0f, IM_FLOOR(square / 6.0f));
        window->DrawList->AddCircleFilled(centre, radius - pad, ImGui::GetColorU32(ImGuiCol_CheckMark), 16);
    }
    // The shadow is drawn first, one pixel right and down, so the real border covers it where they
    // overlap.
    if (style.FrameBorderSize > 0.0f) {
        window->DrawList->AddCircle(ImVec2(centre.x + 1, centre.y + 1), radius, ImGui::GetColorU32(ImGuiCol_BorderShadow),
                                    16, style.FrameBorderSize);
        window->DrawList->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 16, style.FrameBorderSize);
    }

    const ImVec2 labelPos(checkBb.Max.x + style.ItemInnerSpacing.x, checkBb.Min.y + style.FramePadding.y);
    if (g.LogEnabled)
        ImGui::LogRenderedText(&labelPos, selected ? "(x)" : "( )");
    if (labelSize.x > 0.0f) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(disabled ? ImGuiCol_TextDisabled : ImGuiCol_Text));
        ImGui::RenderText(labelPos, shownLabel);
        ImGui::PopStyleColor();
    }
    if (secondWidth > 0.0f) {
        // Placed as in the check box: against the right edge of the work area, and 16 pixels after
        // the label when there is not enough room.
        const ImVec2 secondPos(ImMax(labelPos.x + labelSize.x + 16.0f, window->WorkRect.Max.x - secondWidth),
                               labelPos.y);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
        ImGui::RenderText(secondPos, UiText(desc.secondText));
        ImGui::PopStyleColor();
    }
    return pressed;
}

// Goes by the active argument, so the caller keeps the selection and changes it when this returns
// true.
bool RadioButton(ImGuiContext* ctx, const char* label, int active, const char* secondText)
{
    RADIO_DESC_t desc;
    desc.label = label;
    desc.active = active;
    desc.secondText = secondText;
    return RadioButtonFromDesc(ctx, desc);
}

//-------------------------------------------------------------------------
// [SECTION] Menu item
//-------------------------------------------------------------------------

bool MenuItemFromDesc(ImGuiContext* ctx, MENU_ITEM_DESC_t desc)
{
    // The item is built around the library's Selectable, which handles the hover, the press and
    // the popup. The texts, the check mark and the icon are drawn over it by hand afterwards.
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const bool enabled = desc.enabled != 0;
    const char* shownLabel = UiText(desc.label);
    const ImVec2 labelSize = ImGui::CalcTextSize(shownLabel, nullptr, true);
    const ImVec2 pos = window->DC.CursorPos;

    // Acting on the release lets the user press on the menu, drag to an item and let go there. The
    // second flag moves the keyboard position along with the mouse.
    ImGuiSelectableFlags selectableFlags = ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover;
    if (!desc.closesPopup)
        selectableFlags |= ImGuiSelectableFlags_DontClosePopups;

    // Puts the label's ID under the Selectable calls below, so that items with different labels
    // get different IDs. Two items with the same label in one ID scope would share one.
    ImGui::PushID(TextOrEmpty(desc.label));
    // The text colour is pushed along with the disabled flag because the label is drawn by
    // RenderText, which knows nothing of the item's state. Both are undone near the end, and no
    // return lies in between.
    if (!enabled) {
        ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
        ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
    }
    bool pressed;
    if (window->DC.LayoutType == ImGuiLayoutType_Horizontal) {
        // Laid out as the library lays out menu-bar items.
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * 0.5f);
        // Taken after the half-spacing step and before Selectable moves the cursor on, so the
        // label lands inside the highlighted area.
        const ImVec2 itemPos = window->DC.CursorPos;
        // Doubled spacing widens the highlight around the label. With a spacing of 8 the label
        // starts 4 pixels in, Selectable advances by its width plus 16, and the step back by 4
        // afterwards leaves 16 pixels between neighbouring labels.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
        pressed = ImGui::Selectable("", desc.selected != 0, selectableFlags, ImVec2(labelSize.x, 0.0f));
        ImGui::PopStyleVar();
        ImGui::RenderText(itemPos, shownLabel);
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * (-1.0f + 0.5f));
        // In a menu bar the icon is drawn at the label's position without being measured, and it
        // adds no width to the item.
        if (desc.icon) {
            ImVec2 at = itemPos;
            desc.icon(GImGui, &at, 0, desc.iconUser);
        }
    } else {
        // Columns: the icon, then the label led by the check mark's room, then
        // the shortcut. The icon column is shared by the menu's items, so
        // that labels line up whether or not an item has an icon.
        const float markWidth = IM_FLOOR(g.FontSize * 1.2f);
        // The callback has two uses, told apart by its third argument. With 1 it fills in
        // iconSize, and its result says whether there is an icon; with 0 it receives the position
        // to draw at.
        ImVec2 iconSize(0.0f, 0.0f);
        const bool withIcon = desc.icon && desc.icon(GImGui, &iconSize, 1, desc.iconUser);
        const float rowHeight = withIcon ? iconSize.y : 0.0f;
        // An empty shortcut is treated like a missing one, so it takes no width and draws nothing.
        const char* shortcut = desc.shortcut && desc.shortcut[0] ? UiText(desc.shortcut) : nullptr;
        const float shortcutWidth = shortcut ? ImGui::CalcTextSize(shortcut).x : 0.0f;
        // Reports this item's widths to the window's shared menu columns and gets back the width
        // that fits the widest entries. The check mark's room is counted inside the label's width,
        // so the separate mark column is passed as 0.
        const float minWidth = window->DC.MenuColumns.DeclColumns(withIcon ? iconSize.x : 0.0f, markWidth + labelSize.x,
                                                                  shortcutWidth, 0.0f);
        // Width left over in a menu wider than its columns goes in front of the shortcut. With 200
        // available and 150 needed, shortcuts move 50 to the right and stay at the right edge.
        const float stretch = ImMax(0.0f, ImGui::GetContentRegionAvail().x - minWidth);
        // The selected state is not passed on: here it shows as a check mark, not as a highlighted
        // row. A tall icon raises the height of the row.
        pressed = ImGui::Selectable("", false, selectableFlags | ImGuiSelectableFlags_SpanAvailWidth,
                                    ImVec2(minWidth, ImMax(rowHeight, 0.0f)));
        // Must be read straight after Selectable, since LastItemData describes whichever item was
        // submitted last.
        const ImVec2 itemMin = g.LastItemData.Rect.Min;
        const ImVec2 columns(pos.x + window->DC.MenuColumns.OffsetLabel, pos.y);
        ImGui::RenderText(ImVec2(columns.x + markWidth, pos.y), shownLabel);
        if (shortcut) {
            ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
            // The final false turns off the hiding of text after "##", so a shortcut that contains
            // those characters is shown in full.
            ImGui::RenderText(ImVec2(pos.x + window->DC.MenuColumns.OffsetShortcut + stretch, pos.y), shortcut,
                              nullptr, false);
            ImGui::PopStyleColor();
        }
        // Position and size follow the font: with a size of 15 the mark starts 3 pixels in, about
        // 1 pixel down, and is about 10 pixels large.
        if (desc.selected)
            ImGui::RenderCheckMark(window->DrawList,
                                   ImVec2(columns.x + g.FontSize * 0.2f, itemMin.y + g.FontSize * 0.067f),
                                   ImGui::GetColorU32(ImGuiCol_Text), g.FontSize * 0.66f);
        if (withIcon) {
            // In its column, centred on a text line taller than it.
            ImVec2 at(pos.x + window->DC.MenuColumns.OffsetIcon,
                      pos.y + ImMax(0.0f, IM_FLOOR((g.FontSize - iconSize.y) * 0.5f)));
            desc.icon(GImGui, &at, 0, desc.iconUser);
        }
    }
    // Undoes the two pushes in reverse order and makes sure that a disabled item reports no press.
    if (!enabled) {
        ImGui::PopStyleColor();
        ImGui::PopItemFlag();
        pressed = false;
    }
    ImGui::PopID();
    return pressed;
}

//-------------------------------------------------------------------------
// [SECTION] Slider
//-------------------------------------------------------------------------

void SLIDER_DESC_t::Init()
{
    *this = SLIDER_DESC_t();
}

// The record of one value of the given type, the rest from Init.
static void FillOneValueSlider(SLIDER_DESC_t& desc, const char* label, void* value, const void* minimum,
                               const void* maximum, const char* format, float power, float width,
                               SLIDER_FRAME_CALLBACK frameCallback, uintptr_t frameUser, uint8_t flags,
                               int32_t dataType)
{
    // Init resets the whole record, so it must run before the other fields are set. A record can
    // thus be reused without carrying over settings of the slider before.
    desc.Init();
    desc.label = label;
    desc.value = value;
    desc.minimum = minimum;
    desc.maximum = maximum;
    desc.format = format;
    desc.power = power;
    desc.width = width;
    desc.frameCallback = frameCallback;
    desc.frameUser = frameUser;
    desc.flags = flags;
    desc.dataType = dataType;
    desc.componentCount = 1;
}

// The record keeps the pointers to the value and the bounds, not copies. All three must stay valid
// until SliderFromDesc has run.
void FillSliderFloatDesc(SLIDER_DESC_t& desc, const char* label, float* value, const float* minimum,
                         const float* maximum, const char* format, float power, float width,
                         SLIDER_FRAME_CALLBACK frameCallback, uintptr_t frameUser, uint8_t flags)
{
    FillOneValueSlider(desc, label, value, minimum, maximum, format, power, width, frameCallback, frameUser, flags,
                       SLIDER_FLOAT);
}

void FillSliderIntDesc(SLIDER_DESC_t& desc, const char* label, int32_t* value, const int32_t* minimum,
                       const int32_t* maximum, const char* format, float width, SLIDER_FRAME_CALLBACK frameCallback,
                       uintptr_t frameUser, uint8_t flags)
{
    // A power of 1 means a straight scale. SliderFromDesc applies the curve to float and double
    // alone, so integers take no power argument.
    FillOneValueSlider(desc, label, value, minimum, maximum, format, 1.0f, width, frameCallback, frameUser, flags,
                       SLIDER_S32);
}

bool SliderFloatDesc(ImGuiContext* ctx, const char* label, float* value, float minimum, float maximum,
                     const char* format, float power, float width, SLIDER_FRAME_CALLBACK frameCallback,
                     uintptr_t frameUser, uint8_t flags)
{
    SLIDER_DESC_t desc;
    // The bounds are this function's own parameters, and the record points at them. That holds
    // because the record is used up before the function returns.
    FillSliderFloatDesc(desc, label, value, &minimum, &maximum, format, power, width, frameCallback, frameUser, flags);
    return SliderFromDesc(ctx, desc);
}

bool SliderIntDesc(ImGuiContext* ctx, const char* label, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* format, float width, SLIDER_FRAME_CALLBACK frameCallback, uintptr_t frameUser,
                   uint8_t flags)
{
    SLIDER_DESC_t desc;
    FillSliderIntDesc(desc, label, value, &minimum, &maximum, format, width, frameCallback, frameUser, flags);
    return SliderFromDesc(ctx, desc);
}

namespace {

// Indexed by the record's data type, so the order must follow the SLIDER_ type numbers.
// SliderFromDesc rejects types outside the range before anything looks in here.
const ImGuiDataType kLibraryDataType[6] = {ImGuiDataType_S32, ImGuiDataType_U32,   ImGuiDataType_S64,
                                           ImGuiDataType_U64, ImGuiDataType_Float, ImGuiDataType_Double};

bool IsDecimalType(int32_t dataType)
{
    return dataType == SLIDER_FLOAT || dataType == SLIDER_DOUBLE;
}

// A format that suits the value's type, for the library's formatting and
// text entry and for the widget's own value text. A format whose conversion
// does not match the type would make printf read the value as another type:
// a float conversion of an integer type becomes that type's integer
// conversion (as the library does for 32-bit values), an integer conversion
// of a float type becomes "%.0f"; width and flags are kept; a conversion that
// prints no number (%s, %n, %p ...) gives the type's default format; a stray
// '%' after the conversion is written as "%%".
const char* SliderFormat(int32_t dataType, const char* format, char* buffer, size_t size)
{
    // The result is one of three things: the library's own format for the type, the caller's
    // format itself, or buffer. The caller therefore has to keep buffer alive for as long as it
    // uses the result.
    const char* fallback = ImGui::DataTypeGetInfo(kLibraryDataType[dataType])->PrintFmt;
    if (!format || !format[0])
        return fallback;
    // Finds the first '%' that isn't part of a "%%" pair, or the end of the string when there is
    // none.
    const char* start = ImParseFormatFindStart(format);
    if (*start != '%')
        return format; // no conversion: a plain text (its '%' are all "%%")
    // One past the conversion letter, so end[-1] is the letter itself. Only this first conversion
    // is examined; all text behind it is handled as suffix.
    const char* end = ImParseFormatFindEnd(start);
    const char conversion = end[-1];
    const bool floatConversion = strchr("eEfFgGaA", conversion) != nullptr;
    const bool intConversion = strchr("diuxXo", conversion) != nullptr;
    if (!floatConversion && !intConversion)
        return fallback;

    // Flags and width: the characters after '%' up to the precision or the
    // length modifiers; the precision is kept for float types only.
    const char* flagsStart = start + 1;
    // Splits the conversion into parts. For "%05.2f" the flags and width are "05" and the
    // precision is ".2". Length modifiers such as "ll" fall in neither part and so disappear; the
    // right one is added again for the value's type.
    const char* widthEnd = flagsStart;
    while (widthEnd < end && strchr("-+ #0123456789", *widthEnd))
        ++widthEnd;
    const char* precisionEnd = widthEnd;
    if (*precisionEnd == '.') {
        ++precisionEnd;
        while (precisionEnd < end && *precisionEnd >= '0' && *precisionEnd <= '9')
            ++precisionEnd;
    }

    // An overlong width or precision (wider than the 64-character value text)
    // is no display format.
    const int widthLength = static_cast<int>(widthEnd - flagsStart);
    // The precision's limit of 3 includes its dot, so ".99" still passes. Both limits together
    // also ensure that the rebuilt conversion fits into the 32 bytes below.
    if (widthLength > 7 || precisionEnd - widthEnd > 3)
        return fallback;
    char converted[32];
    // Float and double take the same conversions in printf. "%05.2f" comes through unchanged,
    // while "%04d" becomes "%04.0f" and shows a whole number.
    if (IsDecimalType(dataType)) {
        if (floatConversion)
            snprintf(converted, sizeof(converted), "%%%.*s%.*s%c", widthLength, flagsStart,
                     static_cast<int>(precisionEnd - widthEnd), widthEnd, conversion);
        else
            snprintf(converted, sizeof(converted), "%%%.*s.0f", widthLength, flagsStart);
    } else {
        // Integer types get a letter that fits their sign, and the precision is dropped. "%.3f"
        // becomes "%d" for a signed 32-bit value and "%llu" for an unsigned 64-bit one; "%x" stays
        // hexadecimal.
        const bool isUnsigned = dataType == SLIDER_U32 || dataType == SLIDER_U64;
        char letter = intConversion ? conversion : (isUnsigned ? 'u' : 'd');
        if (isUnsigned && (letter == 'd' || letter == 'i'))
            letter = 'u';
        if (!isUnsigned && (letter == 'u' || letter == 'x' || letter == 'X' || letter == 'o'))
            letter = intConversion ? letter : 'd';
        // The 64-bit types need "ll", or printf would read the argument with the wrong size.
        const bool wide = dataType == SLIDER_S64 || dataType == SLIDER_U64;
        snprintf(converted, sizeof(converted), "%%%.*s%s%c", widthLength, flagsStart, wide ? "ll" : "", letter);
    }

    // prefix + conversion + suffix (lone '%' doubled)
    size_t n = 0;
    // Keeps one byte free for the terminator. A text that is too long is cut off instead of
    // running past the buffer, so size must be at least 1.
    auto put = [&](char c) {
        if (n + 1 < size)
            buffer[n++] = c;
    };
    // The text in front is copied as it is, since each '%' in it already belongs to a "%%" pair.
    for (const char* p = format; p < start; ++p)
        put(*p);
    for (const char* p = converted; *p; ++p)
        put(*p);
    // A single '%' and a pair both come out as one pair: "%d%" and "%d%%" each give "%d%%".
    // Without this, printf would take a lone '%' as the start of another conversion and read an
    // argument that was not passed.
    for (const char* p = end; *p; ++p) {
        if (*p == '%') {
            put('%');
            put('%');
            if (p[1] == '%')
                ++p;
        } else {
            put(*p);
        }
    }
    buffer[n] = 0;
    return buffer;
}

// Every type other than SLIDER_FLOAT is read as a double, so callers have to make sure of a
// decimal type first. WriteDecimal below has the same rule.
double ReadDecimal(int32_t dataType, const void* p)
{
    return dataType == SLIDER_FLOAT ? static_cast<double>(*static_cast<const float*>(p)) : *static_cast<const double*>(p);
}

void WriteDecimal(int32_t dataType, void* p, double v)
{
    if (dataType == SLIDER_FLOAT)
        *static_cast<float*>(p) = static_cast<float>(v);
    else
        *static_cast<double*>(p) = v;
}

// The power curve of a decimal slider, as a map between the value and the
// grab's position t in [0, 1]. A range across zero keeps the zero at the
// position the curve gives it, with the curve running outwards on each side.
struct POWER_CURVE {
    // The position in [0, 1] where the value crosses zero; ToPosition and ToValue both split their
    // work there and must agree on it.
    double minimum, maximum, power, zeroPosition;

    POWER_CURVE(double lo, double hi, double p) : minimum(lo), maximum(hi), power(p), zeroPosition(0.0)
    {
        // Each side gets travel in proportion to the root of its length. From -1 to 4 with power 2
        // the roots are 1 and 2, so zero sits at 1 / 3.
        if (minimum * maximum < 0.0) {
            const double a = std::pow(std::fabs(minimum), 1.0 / power);
            const double b = std::pow(std::fabs(maximum), 1.0 / power);
            zeroPosition = a / (a + b);
        } else {
            // A range that doesn't cross zero has no split: a negative minimum puts zero at the
            // far end, any other at the start.
            zeroPosition = minimum < 0.0 ? 1.0 : 0.0;
        }
    }

    double ToPosition(double v) const
    {
        // With equal bounds the divisions below would be by zero, so the grab stays at the left
        // end.
        if (minimum == maximum)
            return 0.0;
        // The smaller and the larger bound are sorted out first, so a slider whose minimum is the
        // larger number is clamped properly too.
        v = ImClamp(v, ImMin(minimum, maximum), ImMax(minimum, maximum));
        if (v < 0.0) {
            // Here a is the distance from zero as a share of the negative side. From -1 to 4 with
            // power 2, the value -0.25 gives a = 0.25, its root 0.5, and the position (1 - 0.5) /
            // 3 = 1 / 6.
            const double a = 1.0 - (v - minimum) / (ImMin(0.0, maximum) - minimum);
            return (1.0 - std::pow(a, 1.0 / power)) * zeroPosition;
        }
        // The positive side starts at zero or at the minimum, whichever is larger. From 0 to 100
        // with power 2, the value 25 gives a = 0.25 and the position 0.5, so low values get more
        // of the travel.
        const double lo = ImMax(0.0, minimum);
        const double a = (v - lo) / (maximum - lo);
        return zeroPosition + std::pow(a, 1.0 / power) * (1.0 - zeroPosition);
    }

    // The inverse of ToPosition: it raises to the power where that takes the root. From 0 to 100
    // with power 2, position 0.5 gives 0.25 of the range, which is 25.
    double ToValue(double t) const
    {
        // Mirrors the negative side. From -1 to 4 with power 2, position 1 / 6 is halfway to zero,
        // so a = 0.5 squared = 0.25 and the value is -0.25.
        if (t < zeroPosition) {
            const double a = std::pow(1.0 - t / zeroPosition, power);
            return ImMin(0.0, maximum) + (minimum - ImMin(0.0, maximum)) * a;
        }
        const double lo = ImMax(0.0, minimum);
        const double a = zeroPosition < 1.0 ? std::pow((t - zeroPosition) / (1.0 - zeroPosition), power) : 0.0;
        return lo + (maximum - lo) * a;
    }
};

// Slider behaviour with the power curve: the library's behaviour moves the
// grab position, the curve turns it into the value, rounded to the format's
// precision.
bool PowerSliderBehaviour(const ImRect& frame, ImGuiID id, int32_t dataType, void* value, const void* minimum,
                          const void* maximum, float power, const char* format, ImRect* grab)
{
    // The library sees a plain float slider from 0 to 1 whose value is the grab's position, so its
    // mouse and keyboard handling work unchanged and the curve is applied on either side of the
    // call.
    const POWER_CURVE curve(ReadDecimal(dataType, minimum), ReadDecimal(dataType, maximum), power);
    const double before = ReadDecimal(dataType, value);
    float t = static_cast<float>(curve.ToPosition(before));
    const float zero = 0.0f, one = 1.0f;
    // Rounding is turned off here because the format's precision applies to the value, not to the
    // position. When nothing moved, the value is left untouched, so an idle slider doesn't rewrite
    // it with the small error of a trip through the curve. The grab rectangle is filled in either
    // way.
    if (!ImGui::SliderBehavior(frame, id, ImGuiDataType_Float, &t, &zero, &one, "%f", ImGuiSliderFlags_NoRoundToFormat,
                               grab))
        return false;
    double after = curve.ToValue(t);
    // With "%.1f" a value of 3.14159 is scaled to 31.4159, rounded to 31 and stored as 3.1. A
    // format without a precision counts as 3 decimals; a precision outside 0 to 15 leaves the
    // value unrounded.
    const int precision = ImParseFormatPrecision(format, 3);
    if (precision >= 0 && precision < 16) {
        const double scale = std::pow(10.0, precision);
        after = std::round(after * scale) / scale;
    }
    // A small movement can round back to the old value, which is not reported as a change.
    if (after == before)
        return false;
    WriteDecimal(dataType, value, after);
    return true;
}

// The library's slider covers half of each type's range only (it refuses
// wider bounds): the bounds handed to it are cut to that half.
void HalfRangeBounds(int32_t dataType, const void* minimum, const void* maximum, ImGuiDataTypeTempStorage* lo,
                     ImGuiDataTypeTempStorage* hi)
{
    // All three arguments must have the same type, which is why each case passes limits of its own
    // type. The results go into local storage in that type's layout, and the caller's bounds are
    // not changed.
    auto cut = [](auto v, auto least, auto most) { return v < least ? least : (v > most ? most : v); };
    switch (dataType) {
    // Full 32-bit bounds become -1073741824 and 1073741823, so the distance between them still
    // fits the type.
    case SLIDER_S32:
        *reinterpret_cast<int32_t*>(lo->Data) = cut(*static_cast<const int32_t*>(minimum), INT32_MIN / 2, INT32_MAX / 2);
        *reinterpret_cast<int32_t*>(hi->Data) = cut(*static_cast<const int32_t*>(maximum), INT32_MIN / 2, INT32_MAX / 2);
        break;
    // Unsigned types give up the upper half: a maximum of 4294967295 becomes 2147483647.
    case SLIDER_U32:
        *reinterpret_cast<uint32_t*>(lo->Data) = cut(*static_cast<const uint32_t*>(minimum), 0u, UINT32_MAX / 2);
        *reinterpret_cast<uint32_t*>(hi->Data) = cut(*static_cast<const uint32_t*>(maximum), 0u, UINT32_MAX / 2);
        break;
    case SLIDER_S64:
        *reinterpret_cast<int64_t*>(lo->Data) = cut(*static_cast<const int64_t*>(minimum), INT64_MIN / 2, INT64_MAX / 2);
        *reinterpret_cast<int64_t*>(hi->Data) = cut(*static_cast<const int64_t*>(maximum), INT64_MIN / 2, INT64_MAX / 2);
        break;
    case SLIDER_U64:
        *reinterpret_cast<uint64_t*>(lo->Data) = cut(*static_cast<const uint64_t*>(minimum), uint64_t(0), UINT64_MAX / 2);
        *reinterpret_cast<uint64_t*>(hi->Data) = cut(*static_cast<const uint64_t*>(maximum), uint64_t(0), UINT64_MAX / 2);
        break;
    // Halving keeps the difference between the two bounds finite, where the full range would
    // overflow to infinity.
    case SLIDER_FLOAT:
        *reinterpret_cast<float*>(lo->Data) = cut(*static_cast<const float*>(minimum), -FLT_MAX / 2, FLT_MAX / 2);
        *reinterpret_cast<float*>(hi->Data) = cut(*static_cast<const float*>(maximum), -FLT_MAX / 2, FLT_MAX / 2);
        break;
    default:
        *reinterpret_cast<double*>(lo->Data) = cut(*static_cast<const double*>(minimum), -DBL_MAX / 2, DBL_MAX / 2);
        *reinterpret_cast<double*>(hi->Data) = cut(*static_cast<const double*>(maximum), -DBL_MAX / 2, DBL_MAX / 2);
        break;
    }
}

// Gives the bounds to the frame callback, which takes floats for every type. Large integers lose
// their last digits: 16777217 arrives as 16777216.
float AsFloat(int32_t dataType, const void* p)
{
    switch (dataType) {
    case SLIDER_S32: return static_cast<float>(*static_cast<const int32_t*>(p));
    case SLIDER_U32: return static_cast<float>(*static_cast<const uint32_t*>(p));
    case SLIDER_S64: return static_cast<float>(*static_cast<const int64_t*>(p));
    case SLIDER_U64: return static_cast<float>(*static_cast<const uint64_t*>(p));
    case SLIDER_FLOAT: return *static_cast<const float*>(p);
    default: return static_cast<float>(*static_cast<const double*>(p));
    }
}

} // namespace

// Each component runs through the same steps: lay out, activate, then either text entry or the
// slider with its frame, grab and value text. The value is edited in place, and the result says
// whether any component changed in this frame.
bool SliderFromDesc(ImGuiContext* ctx, const SLIDER_DESC_t& desc)
{
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return false;
    // Nothing to move without a value and its bounds, or with an unknown type.
    if (!desc.value || !desc.minimum || !desc.maximum || desc.dataType < SLIDER_S32 || desc.dataType > SLIDER_DOUBLE)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const ImGuiDataType libraryType = kLibraryDataType[desc.dataType];
    // Also the step from one component to the next, so the values must lie next to each other in
    // memory.
    const size_t valueSize = ImGui::DataTypeGetInfo(libraryType)->Size;
    // A count of 0 or less is treated as a single component.
    const int components = ImMax(1, desc.componentCount);
    const uint8_t flags = desc.flags;
    const bool textEntry = (flags & SLIDER_NO_TEXT_ENTRY) == 0;
    // Affects colours only: the slider still moves and still takes text entry.
    const bool disabledLook = (flags & SLIDER_DISABLED_LOOK) != 0;
    // A power of 1 would give the same straight scale at a higher cost, and 0 or less has no
    // usable root. Those cases, like the integer types, take the library's own behaviour.
    const bool power = IsDecimalType(desc.dataType) && desc.power != 1.0f && desc.power > 0.0f;

    ImGuiDataTypeTempStorage minimum, maximum;
    HalfRangeBounds(desc.dataType, desc.minimum, desc.maximum, &minimum, &maximum);

    // Lives as long as the loop below, since format may point into it.
    char formatBuffer[64];
    const char* format = SliderFormat(desc.dataType, desc.format, formatBuffer, sizeof(formatBuffer));
    const char* shownLabel = UiText(desc.label);
    const ImVec2 labelSize = ImGui::CalcTextSize(shownLabel, nullptr, true);
    float width = desc.width;
    // A negative width asks for the default: the item width less two spacings, shared among the
    // components. With 208 available, a spacing of 4 and two components, each is 100 wide.
    if (width < 0.0f)
        width = (ImGui::CalcItemWidth() - 2.0f * style.ItemSpacing.x) / components;
    // A width of 0 would make an empty frame, so each component keeps at least one pixel.
    width = ImMax(width, 1.0f);

    // With SLIDER_POINTER_ID the value's address makes the ID, so sliders with equal labels stay
    // apart as long as their values differ.
    const ImGuiID baseId = (flags & SLIDER_POINTER_ID) ? window->GetID(static_cast<const void*>(desc.value))
                                                       : WidgetId(window, desc.idText, desc.label);
    bool changed = false;
    bool anyHovered = false;
    // The group makes several components count as one item for the layout and for item queries
    // after the widget.
    if (components > 1)
        ImGui::BeginGroup();
    for (int i = 0; i < components; ++i) {
        void* value = static_cast<char*>(desc.value) + i * valueSize;
        // Each component needs an ID of its own, or dragging one would drag them all. The index is
        // hashed on top of the widget's ID; a single component keeps that ID as it is.
        const ImGuiID id = components == 1 ? baseId : ImHashData(&i, sizeof(i), baseId);
        const bool last = i == components - 1;
        if (i > 0)
            ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
        const ImVec2 pos = window->DC.CursorPos;
        const ImRect frame(pos, ImVec2(pos.x + width, pos.y + labelSize.y + style.FramePadding.y * 2.0f));
        ImRect total = frame;
        // The label belongs to the last component's rectangle. It counts for layout and clipping,
        // but hovering and dragging use the frame alone.
        if (last && labelSize.x > 0.0f)
            total.Max.x += style.ItemInnerSpacing.x + labelSize.x;
        ImGui::ItemSize(total, style.FramePadding.y);
        // A clipped component is skipped without ending the loop, because the others may be
        // visible and the group still has to be closed. The inputable flag lets the Tab key stop
        // at a component that accepts text.
        if (!ImGui::ItemAdd(total, id, &frame, textEntry ? ImGuiItemFlags_Inputable : 0))
            continue;

        const bool hovered = ImGui::ItemHoverable(frame, id);
        anyHovered |= hovered;
        // Once opened, text entry stays active over many frames, so this is asked before any new
        // click or key is looked at.
        bool textEntryActive = textEntry && ImGui::TempInputIsActive(id);
        if (!textEntryActive) {
            const bool tabbed = textEntry && (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
            const bool clicked = hovered && g.IO.MouseClicked[0];
            // The library's slider reacts only while its ID is active, so a click, a Tab stop or
            // keyboard activation has to claim that first.
            if (tabbed || clicked || g.NavActivateId == id || g.NavActivateInputId == id) {
                ImGui::SetActiveID(id, window);
                ImGui::SetFocusID(id, window);
                ImGui::FocusWindow(window);
                // Reserves the left and right keys for moving the grab; otherwise they would take
                // the focus to a neighbouring item.
                g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
                // Tab, Ctrl with a click, or the navigation's input key open the text field. A
                // plain click starts a drag.
                if (textEntry && (tabbed || (clicked && g.IO.KeyCtrl) || g.NavActivateInputId == id))
                    textEntryActive = true;
            }
        }
        if (textEntryActive) {
            // The text field takes the place of the frame, grab and value text in this frame. No
            // bounds are passed, so a typed number isn't held to the slider's range.
            changed |= ImGui::TempInputScalar(frame, id, shownLabel, libraryType, value, format);
        } else {
            const bool active = g.ActiveId == id;
            const ImU32 frameColour = ImGui::GetColorU32((active && !disabledLook) ? ImGuiCol_FrameBgActive
                                                         : hovered                 ? ImGuiCol_FrameBgHovered
                                                                                   : ImGuiCol_FrameBg);
            ImGui::RenderNavHighlight(frame, id);
            // A callback draws the frame in place of the standard one. The bounds it gets are the
            // ones cut by HalfRangeBounds, not the record's own.
            if (desc.frameCallback)
                desc.frameCallback(desc.frameUser, AsFloat(desc.dataType, minimum.Data),
                                   AsFloat(desc.dataType, maximum.Data), frame.Min, frame.Max, frameColour,
                                   style.FrameRounding);
            else
                ImGui::RenderFrame(frame.Min, frame.Max, frameColour, true, style.FrameRounding);

            // Starts out empty and is filled by the slider behaviour, whether or not the value
            // moved.
            ImRect grab;
            const bool moved = power ? PowerSliderBehaviour(frame, id, desc.dataType, value, minimum.Data,
                                                            maximum.Data, desc.power, format, &grab)
                                     : ImGui::SliderBehavior(frame, id, libraryType, value, minimum.Data, maximum.Data,
                                                             format, ImGuiSliderFlags_None, &grab);
            if (moved) {
                ImGui::MarkItemEdited(id);
                changed = true;
            }
            // An empty rectangle means there is no grab to draw.
            if (grab.Max.x > grab.Min.x) {
                grab.Min = ImVec2(IM_ROUND(grab.Min.x), IM_ROUND(grab.Min.y));
                grab.Max = ImVec2(IM_ROUND(grab.Max.x), IM_ROUND(grab.Max.y));
                // Adds 4 pixels above and below, after the rounding, so the grab still ends on
                // whole pixels.
                if (flags & SLIDER_TALL_GRAB) {
                    grab.Min.y -= 4.0f;
                    grab.Max.y += 4.0f;
                }
                // Replaces the width by 2 pixels around the centre: a grab from 40 to 52 becomes
                // 45 to 47.
                if (flags & SLIDER_THIN_GRAB) {
                    const float centre = IM_ROUND(grab.GetCenter().x);
                    grab.Min.x = centre - 1.0f;
                    grab.Max.x = centre + 1.0f;
                }
                // The active ID is read again here instead of using active from above, because the
                // slider behaviour gives it up when the mouse button is released.
                const ImU32 grabColour =
                    ImGui::GetColorU32(g.ActiveId == id ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab);
                if (flags & SLIDER_BEVEL) {
                    window->DrawList->AddRectFilled(grab.Min, grab.Max, grabColour, ImMin(style.FrameRounding, 2.0f));
                    DrawBevel(window->DrawList, grab.Min, grab.Max, g.ActiveId == id);
                } else {
                    window->DrawList->AddRectFilled(grab.Min, grab.Max, grabColour, style.GrabRounding);
                }
            }

            // Formatted after the behaviour has run, so the text shows the new value in the frame
            // of the change. Text longer than the buffer is cut.
            char valueText[64];
            const int length = ImGui::DataTypeFormatString(valueText, IM_ARRAYSIZE(valueText), libraryType, value, format);
            if (g.LogEnabled)
                ImGui::LogSetNextTextDecoration("{", "}");
            ImGui::PushStyleColor(ImGuiCol_Text,
                                  ImGui::GetColorU32(disabledLook ? ImGuiCol_TextDisabled : ImGuiCol_Text));
            ImGui::RenderTextClipped(frame.Min, frame.Max, valueText, valueText + ImMax(0, length), nullptr,
                                     ImVec2(0.5f, 0.5f));
            ImGui::PopStyleColor();
        }
        // Stands outside the branches above, so the label stays visible while the text field is
        // open.
        if (last && labelSize.x > 0.0f)
            ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, frame.Min.y + style.FramePadding.y),
                              shownLabel);
    }
    if (components > 1)
        ImGui::EndGroup();
    // The extra test on HoveredId matters because DelayedTooltip reads the timer of the hovered
    // ID, which tells nothing while no item holds the hover.
    DelayedTooltip(anyHovered && g.HoveredId != 0, desc.tooltip);
    return changed;
}

//-------------------------------------------------------------------------
// [SECTION] Separator
//-------------------------------------------------------------------------

void LabelledSeparator(ImGuiContext* ctx, const char* label, int columnClip, int thick)
{
    CONTEXT_SCOPE scope(ctx);
    ImGuiWindow* window = scope.DrawingWindow();
    if (!window)
        return;
    // In a horizontal layout such as a menu bar the separator is an upright line, and the label
    // and thickness are ignored.
    if (window->DC.LayoutType == ImGuiLayoutType_Horizontal) {
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
        return;
    }
    ImGuiContext& g = *GImGui;
    ImGuiOldColumns* columns = window->DC.CurrentColumns;
    // Clipping to a column has an effect only while the library's older columns are in use;
    // elsewhere the argument is ignored. The same flag guards the pop at the end, so the clip
    // stack stays balanced.
    const bool clipToColumn = columnClip && columns;
    if (clipToColumn)
        ImGui::PushColumnClipRect(columns->Current);

    const bool labelled = label && label[0];
    // The height adds up from both options: 1 for a plain line, 2 for a thick one, and 10 more
    // with a label, so a thick labelled separator takes 12.
    const float lineHeight = thick ? 2.0f : 1.0f;
    const float height = lineHeight + (labelled ? 10.0f : 0.0f);
    const float x1 = window->Pos.x;
    const float x2 = window->Pos.x + window->Size.x;
    const float y = window->DC.CursorPos.y;
    const ImRect bb(ImVec2(x1, y), ImVec2(x2, y + height));
    // Zero width is reported although the line spans the window. Otherwise a window that sizes
    // itself to its content would count its own width as content.
    ImGui::ItemSize(ImVec2(0.0f, height));
    // An ID of 0 makes this an item for display, without hover or keyboard focus.
    if (ImGui::ItemAdd(bb, 0)) {
        const ImVec4 separator = g.Style.Colors[ImGuiCol_Separator];
        // The second line of a thick separator contrasts with the first. A colour whose largest
        // channel is above 0.5 is darkened by half, so 0.8 becomes 0.4; a darker one goes halfway
        // to white, so 0.2 becomes 0.6. Alpha stays the same.
        const float shadeValue = ImMax(separator.x, ImMax(separator.y, separator.z));
        ImVec4 shade = separator;
        auto shadeChannel = [shadeValue](float c) { return shadeValue > 0.5f ? c * 0.5f : c + (1.0f - c) * 0.5f; };
        shade.x = shadeChannel(shade.x);
        shade.y = shadeChannel(shade.y);
        shade.z = shadeChannel(shade.z);
        const ImU32 lineColour = ImGui::GetColorU32(separator);
        const ImU32 shadeColour = ImGui::GetColorU32(shade);
        // Draws nothing for an empty or reversed span, which happens when the label is as wide as
        // the window. The half-pixel offsets put each line in the middle of its pixel row.
        auto drawLines = [&](float from, float to, float lineY) {
            if (to <= from)
                return;
            window->DrawList->AddLine(ImVec2(from, lineY + 0.5f), ImVec2(to, lineY + 0.5f), lineColour);
            if (thick)
                window->DrawList->AddLine(ImVec2(from, lineY + 1.5f), ImVec2(to, lineY + 1.5f), shadeColour);
        };
        if (labelled) {
            const char* shown = UiText(label);
            const ImVec2 labelSize = ImGui::CalcTextSize(shown, nullptr, true);
            const float centre = (window->WorkRect.Min.x + window->WorkRect.Max.x) * 0.5f;
            // The label is centred in the work area while the lines run across the whole window.
            // In a work area from 0 to 200, a label 60 wide starts at 70, and the left line stops
            // one gap before it.
            const float labelX = IM_FLOOR(centre - labelSize.x * 0.5f);
            const float gap = g.Style.ItemInnerSpacing.x;
            // Five pixels down is half of the extra height given to a label, so the lines run
            // beside the text rather than above it.
            drawLines(x1, labelX - gap, y + 5.0f);
            drawLines(labelX + labelSize.x + gap, x2, y + 5.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
            ImGui::RenderText(ImVec2(labelX, y), shown);
            ImGui::PopStyleColor();
        } else {
            drawLines(x1, x2, y);
            // A logged separator is written as a row of dashes. The labelled kind needs no such
            // step, as RenderText logs the label itself.
            if (g.LogEnabled)
                ImGui::LogRenderedText(&bb.Min, "--------------------------------\n");
        }
    }
    if (clipToColumn)
        ImGui::PopClipRect();
}
