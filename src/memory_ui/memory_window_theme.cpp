// MEMORY_WINDOW's theme: the UI colour table derived from three colours
// (texts, backgrounds, objects) and the "Style" menu that picks them.
//
// Index of this file:
// [SECTION] Colour arithmetic
// [SECTION] Theme table
// [SECTION] Style menu
#include "memory_ui/memory_window_base.h"

#include "shell/ui/param_widgets.h"
#include "shell/ui/ui_theme.h"

#include "imgui.h"
#include "imgui_internal.h"

// Derives a whole UI colour table from a window's three packed colours and lets the user edit them
// in a menu. ScaleColor and BlendColor do the channel arithmetic, and ComputeThemeEntries applies
// them slot by slot. ComputeTheme reads the context's current entries, has the derived ones
// written over them, and stores the table back through SetThemeEntry. DrawStyleMenu runs that
// cycle again when an edit changes a colour. The contrast defined here is shared by the whole
// process and takes no part in the table.
float g_InterfaceableDefaultContrast = 0.0f;

//-------------------------------------------------------------------------
// [SECTION] Colour arithmetic
//-------------------------------------------------------------------------

uint32_t ScaleColor(uint32_t colour, float factor)
{
    uint32_t result = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        uint32_t channel = (colour >> shift) & 0xFF;
        float f = factor;
        // Scaling black would leave it black, so a darkened black channel turns into a grey
        // instead: with factor 0.9 it becomes 255 * 0.1 = 25.5, stored as 25. This keeps derived
        // entries distinguishable on a black theme.
        if ((channel == 0 && f < 1.0f) || (channel == 255 && f > 1.0f)) {
            channel = 255;
            f = 1.0f - f;
        }
        float scaled = static_cast<float>(channel) * f;
        scaled = scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled);
        // The cast drops the fraction: 0x33 (51) times 0.9 is 45.9 and is stored as 45.
        result |= static_cast<uint32_t>(scaled) << shift;
    }
    return result;
}

uint32_t BlendColor(uint32_t a, uint32_t b, float t)
{
    constexpr int64_t kScale = 65025;
    // The weight becomes an integer from 0 to 65025, clamped below, so a t outside 0 to 1 gives
    // one of the two ends. With t = 0.6, k is 39015, and channels 100 and 200 blend to (100 *
    // 26010 + 200 * 39015) / 65025 = 160.
    int64_t k = static_cast<int64_t>(t * static_cast<float>(kScale));
    k = k < 0 ? 0 : (k > kScale ? kScale : k);
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int64_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        result |= static_cast<uint32_t>((x * (kScale - k) + y * k) / kScale) << shift;
    }
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Theme table
//-------------------------------------------------------------------------

void ComputeThemeEntries(uint32_t text, uint32_t backgrounds, uint32_t objects, uint32_t e[51])
{
    const uint32_t T = text, B = backgrounds, O = objects;
    // In this order: an entry derived from another takes that one's new value.
    e[0] = T;
    e[4] = ScaleColor(B, 0.9f);
    e[7] = ScaleColor(O, 0.9f);
    e[21] = e[22] = e[24] = e[27] = O;
    e[10] = ScaleColor(B, 0.8f);
    e[13] = ScaleColor(B, 0.5f);
    e[18] = ScaleColor(O, 0.7f);
    e[15] = T;
    e[2] = B;
    e[3] = ScaleColor(B, 0.9f);
    e[49] = e[50] = ScaleColor(B, 0.3f);
    e[16] = ScaleColor(B, 0.85f);
    e[17] = ScaleColor(B, 0.95f);
    e[12] = B;
    // Scaling twice truncates twice, so this is not the same as one scaling of O. An O channel of
    // 85 gives e[7] = 76 and then e[8] = 60, while 85 * 0.72 in one step would give 61.
    e[8] = ScaleColor(e[7], 0.8f);
    e[25] = ScaleColor(e[24], 0.8f);
    e[28] = ScaleColor(e[27], 0.8f);
    e[19] = ScaleColor(e[18], 0.8f);
    e[26] = ScaleColor(e[24], 0.9f);
    e[29] = ScaleColor(e[27], 0.9f);
    e[9] = ScaleColor(e[7], 0.9f);
    e[11] = ScaleColor(e[10], 0.9f);
    e[14] = ScaleColor(e[13], 0.9f);
    e[20] = ScaleColor(e[18], 0.9f);
    e[45] = e[46] = ScaleColor(O, 0.8f);
    e[1] = ScaleColor(T, 0.56f);
    e[5] = ScaleColor(O, 0.7f);
    // Fully transparent: alpha is zero here too, while scaled entries keep the alpha of their
    // source.
    e[6] = 0;
    e[30] = ScaleColor(O, 0.4f);
    e[33] = ScaleColor(O, 0.55f);
    e[31] = ScaleColor(e[30], 0.8f);
    e[32] = ScaleColor(e[30], 0.9f);
    e[34] = ScaleColor(e[33], 0.8f);
    e[35] = ScaleColor(e[33], 0.9f);
    // The blends chain: e[39] needs e[36], e[40] needs e[38], and both take e[10] as their far
    // end. Moving one of these lines up would blend whatever the caller's table held before.
    e[36] = BlendColor(e[27], e[11], 0.9f);
    e[37] = e[28];
    e[38] = BlendColor(e[29], e[11], 0.6f);
    e[39] = BlendColor(e[36], e[10], 0.8f);
    e[40] = BlendColor(e[38], e[10], 0.4f);
    e[41] = ScaleColor(O, 0.4f);
    e[47] = e[28];
    e[48] = ScaleColor(O, 0.7f);
}

uint32_t GetThemeEntry(ImGuiContext* ctx, int32_t slot)
{
    if (!ctx)
        return 0;
    // Without the extra record, the title slots fall through to the library mapping below, just
    // like other slots.
    if (GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(ctx)) {
        if (slot == THEME_TITLE_BAR_A || slot == THEME_TITLE_BAR_B)
            return extra->titleBarColors[slot - THEME_TITLE_BAR_A];
        if (slot == THEME_TITLE_TEXT)
            return extra->titleTextColor;
    }
    const int32_t col = ThemeSlotToLibraryColor(slot);
    if (col < 0)
        return 0;
    // Read from the context itself: the library's current context is one
    // for the whole process, and another window's thread may switch it.
    return ImGui::ColorConvertFloat4ToU32(ctx->Style.Colors[col]);
}

void SetThemeEntry(ImGuiContext* ctx, int32_t slot, uint32_t colour)
{
    if (!ctx)
        return;
    if (GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(ctx)) {
        if (slot == THEME_TITLE_BAR_A || slot == THEME_TITLE_BAR_B) {
            extra->titleBarColors[slot - THEME_TITLE_BAR_A] = colour;
            return;
        }
        if (slot == THEME_TITLE_TEXT) {
            extra->titleTextColor = colour;
            return;
        }
    }
    const int32_t col = ThemeSlotToLibraryColor(slot);
    if (col < 0)
        return;
    ctx->Style.Colors[col] = ImGui::ColorConvertU32ToFloat4(colour);
}

void MEMORY_WINDOW::ComputeTheme(ImGuiContext* ctx)
{
    // Filled from the context first, because ComputeThemeEntries leaves some slots unassigned;
    // those must go back as they were read, not as uninitialised values. A slot with no place
    // reads as 0, and its write is ignored.
    uint32_t entries[THEME_SLOT_COUNT];
    for (int32_t slot = 0; slot < THEME_SLOT_COUNT; ++slot)
        entries[slot] = GetThemeEntry(ctx, slot);
    ComputeThemeEntries(textColour, backgroundsColour, objectsColour, entries);
    for (int32_t slot = 0; slot < THEME_SLOT_COUNT; ++slot)
        SetThemeEntry(ctx, slot, entries[slot]);
}

//-------------------------------------------------------------------------
// [SECTION] Style menu
//-------------------------------------------------------------------------

namespace {

// A packed colour's editor without alpha; true when changed.
bool EditColour(const char* label, uint32_t* colour)
{
    ImVec4 value = ImGui::ColorConvertU32ToFloat4(*colour);
    float rgb[3] = {value.x, value.y, value.z};
    // While nothing is edited the packed colour is not rewritten. After an edit its own alpha byte
    // is kept, since the editor handles only the other three channels.
    if (!ImGui::ColorEdit3(label, rgb, ImGuiColorEditFlags_NoAlpha))
        return false;
    *colour = (*colour & 0xFF000000u) | (ImGui::ColorConvertFloat4ToU32(ImVec4(rgb[0], rgb[1], rgb[2], 1.0f)) & 0x00FFFFFFu);
    return true;
}

} // namespace

void MEMORY_WINDOW::DrawStyleMenu(ImGuiContext* ctx)
{
    // The menu stays readable whatever the theme: three entries are fixed
    // while it is drawn.
    const int32_t fixedSlots[3] = {THEME_TEXT, THEME_POPUP_BG, THEME_FRAME_BG};
    // The same values as the default text, backgrounds and objects colours of MEMORY_WINDOW. They
    // are applied before BeginMenu so that the menu's popup is already drawn with them.
    const uint32_t fixedColours[3] = {0xFFFFFFFFu, 0xFF333333u, 0xFF555555u};
    uint32_t saved[3];
    for (int32_t i = 0; i < 3; ++i) {
        saved[i] = GetThemeEntry(ctx, fixedSlots[i]);
        SetThemeEntry(ctx, fixedSlots[i], fixedColours[i]);
    }
    bool changed = false;
    if (ImGui::BeginMenu("Style", true)) {
        // The |= form calls each editor whatever changed already holds; a short-circuiting ||
        // would stop drawing the later editors in a frame where an earlier one was edited.
        changed |= EditColour("Texts color", &textColour);
        changed |= EditColour("Backgrounds color", &backgroundsColour);
        changed |= EditColour("Objetcs color", &objectsColour);
        // The contrast is read where colours are drawn: no theme to recompute.
        static const float kLowest = -1.0f, kHighest = 0.0f;
        SLIDER_DESC_t slider;
        slider.Init();
        FillSliderFloatDesc(slider, "Interfaceable default contrast", &g_InterfaceableDefaultContrast, &kLowest,
                            &kHighest, "%.3f", 1.0f, -1.0f, nullptr, 0, slider.flags);
        SliderFromDesc(ctx, slider);
        ImGui::EndMenu();
    }
    // Runs whether or not the menu was open, and before ComputeTheme. In the other order the saved
    // entries would overwrite three slots of the newly computed theme.
    for (int32_t i = 0; i < 3; ++i)
        SetThemeEntry(ctx, fixedSlots[i], saved[i]);
    if (changed)
        ComputeTheme(ctx);
}
