// Palette, theme and style of the UI: the constants, the theme installation,
// the style values and the colour routines.
//
// Index of this file:
// [SECTION] Palette
// [SECTION] Theme
// [SECTION] Style
// [SECTION] Colour routines
// [SECTION] Mathematical constants
#include "shell/ui/ui_theme.h"

#include "imgui.h"

#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] Palette
//-------------------------------------------------------------------------

const uint32_t COLOR_DARK_GREY = 0xFF1A1A1Au;
// Packed as 0xAABBGGRR: the opacity here is 0x4D, or 77 of 255, about 30 percent.
const uint32_t COLOR_SHADOW = 0x4D666666u;
const uint32_t COLOR_GREY = 0xFF808080u;
const uint32_t COLOR_LIGHT_GREY = 0xFFCCCCCCu;
const uint32_t COLOR_WHITE = 0xFFFFFFFFu;
const uint32_t COLOR_LIGHT_BLUE = 0xFFFFCCCCu;
const uint32_t COLOR_SOFT_BLUE = 0xFFFF8080u;
const uint32_t COLOR_BLUE = 0xFFFF0000u;
const uint32_t COLOR_DEEP_SKY = 0xFFFF4D00u;
const uint32_t COLOR_AZURE = 0xFFFF8000u;
const uint32_t COLOR_CYAN = 0xFFFFFF00u;
const uint32_t COLOR_GREEN = 0xFF00FF00u;
const uint32_t COLOR_LIGHT_GREEN = 0xFF33FF33u;
const uint32_t COLOR_PALE_GREEN = 0xEEEEFFEEu;
const uint32_t COLOR_LIME = 0xFF00FFB2u;
const uint32_t COLOR_YELLOW = 0xFF00FFFFu;
const uint32_t COLOR_PALE_YELLOW = 0xEEAAEEFFu;
// Reads backwards from the usual web order: red is the lowest byte, 0xFF, then green 0xB2 and blue
// 0x33.
const uint32_t COLOR_ORANGE = 0xFF33B2FFu;
const uint32_t COLOR_SCARLET = 0xFF334DFFu;
const uint32_t COLOR_RED = 0xFF0000FFu;
const uint32_t COLOR_MAGENTA = 0xFFFF00FFu;

//-------------------------------------------------------------------------
// [SECTION] Theme
//-------------------------------------------------------------------------

const uint32_t kThemeColors[THEME_SLOT_COUNT] = {
    0xFFCFCFCFu, 0x40CFCFCFu, 0xFF464646u, 0xFF313131u, 0xFF464646u, 0xFF1B1B1Bu, 0xFF000000u, 0xFF232323u,
    0xFF3B3B3Bu, 0xFF636363u, 0xFF616161u, 0xFF757575u,
    0x00000000u, // 12 TitleBgCollapsed: left to the library
    0x80808080u, 0x80A0A0A0u, 0xFF000000u, 0xFF464646u, 0xFF2D2D2Du, 0xFF666666u, 0xFF666666u, 0xFFCCCCCCu,
    0xFF5B5B5Bu, 0xFF5C5C5Cu, 0xFF7C7C7Cu, 0xFF585858u, 0xFF686868u, 0xFF585858u, 0x20CCCCCCu, 0x20FFFFFFu,
    0x80B89269u, 0x80000000u, 0x40000000u, 0x10000000u, 0x4CFFFFFFu, 0x99FFFFFFu, 0xE5FFFFFFu, 0xFF585858u,
    0xFF686868u, 0xFF464646u, 0xFF251911u, 0xFF6B4222u, 0xFFFFFFFFu, 0xFF00E5B2u, 0xFF00E5B2u, 0xFF00FF99u,
    0xFFFF0000u, 0xFF00FFFFu, 0xFFFA9642u, 0xFFFFFFFFu, 0xFFCCCCCCu, 0xFFFFFFFFu,
};

// The collapsed title slot has a table entry just to keep the later slots at their numbers; its
// zero must not be installed as a colour.
bool ThemeSetsSlot(int32_t slot)
{
    return slot >= 0 && slot < THEME_SLOT_COUNT && slot != THEME_TITLE_BG_COLLAPSED;
}

// Maps by ranges in ascending order: each test relies on the earlier ones having taken the lower
// slots, so they cannot be reordered. A result of -1 means that the library has no such colour,
// either because the slot is out of range or because it is one of the title slots kept in
// GUI_STYLE_EXTRA.
int32_t ThemeSlotToLibraryColor(int32_t slot)
{
    if (slot < 0 || slot >= THEME_SLOT_COUNT)
        return -1;
    if (slot <= THEME_TITLE_BG_COLLAPSED)
        return slot; // Text .. TitleBgCollapsed share their numbers
    if (slot <= THEME_TITLE_TEXT)
        return -1;
    // The three title slots before this range have no library colour, so the numbers shift down by
    // three.
    if (slot <= THEME_RESIZE_GRIP_ACTIVE)
        return slot - 3; // MenuBarBg .. ResizeGripActive
    // From here on the offset is counted from a library constant, so the mapping follows the
    // library if colours are inserted ahead of that group. Within a group the order must match the
    // library's.
    if (slot <= THEME_PROGRAM_40)
        return ImGuiCol_Tab + (slot - THEME_PROGRAM_36);
    if (slot <= THEME_PLOT_HISTOGRAM_HOVERED)
        return ImGuiCol_PlotLines + (slot - THEME_PLOT_LINES);
    // The stock library's table colours come in between: they keep its own.
    return ImGuiCol_TextSelectedBg + (slot - THEME_TEXT_SELECTED_BG);
}

void InstallTheme(ImGuiStyle* style, GUI_STYLE_EXTRA* extra)
{
    if (style) {
        for (int32_t slot = 0; slot < THEME_SLOT_COUNT; ++slot) {
            const int32_t col = ThemeSlotToLibraryColor(slot);
            // Both tests are needed: the title slots give -1, which would index before the array,
            // while the collapsed title slot has a valid index but must keep the colour already in
            // the style.
            if (col >= 0 && ThemeSetsSlot(slot))
                style->Colors[col] = ImGui::ColorConvertU32ToFloat4(kThemeColors[slot]);
        }
    }
    // These stay packed, unlike the library's colours, which are converted to floats above.
    if (extra) {
        extra->titleBarColors[0] = kThemeColors[THEME_TITLE_BAR_A];
        extra->titleBarColors[1] = kThemeColors[THEME_TITLE_BAR_B];
        extra->titleTextColor = kThemeColors[THEME_TITLE_TEXT];
    }
}

uint32_t ScaleColorAlpha(uint32_t color, float globalAlpha)
{
    // The half rounds to nearest, since the cast below truncates: opacity 255 at 0.5 gives 127.5 +
    // 0.5 = 128, or 0x80.
    float a = static_cast<float>(color >> 24) * globalAlpha + 0.5f;
    if (!(a > 0.0f)) // NaN too
        a = 0.0f;
    // Both limits are applied before the cast, because converting a float outside the target's
    // range is undefined.
    if (a > 255.0f)
        a = 255.0f;
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24);
}

uint32_t GetThemeColor(int32_t slot)
{
    // The style belongs to the current context, so without one there is nothing to read; the
    // answer 0 is fully transparent.
    if (slot < 0 || slot >= THEME_SLOT_COUNT || !ImGui::GetCurrentContext())
        return 0;
    const ImGuiStyle& style = ImGui::GetStyle();
    uint32_t color;
    const int32_t col = ThemeSlotToLibraryColor(slot);
    if (col >= 0) {
        // Read from the live style and not from kThemeColors, so a colour changed after
        // InstallTheme is seen, and the collapsed title slot gives the library's own value.
        color = ImGui::ColorConvertFloat4ToU32(style.Colors[col]);
    } else {
        // Without the extra style the title slots fall back to the theme table.
        const GUI_STYLE_EXTRA* extra = GetGuiStyleExtra();
        if (slot == THEME_TITLE_TEXT)
            color = extra ? extra->titleTextColor : kThemeColors[slot];
        else
            color = extra ? extra->titleBarColors[slot - THEME_TITLE_BAR_A] : kThemeColors[slot];
    }
    // Applied to both sources, so title colours fade with the global opacity just as library
    // colours do.
    return ScaleColorAlpha(color, style.Alpha);
}

//-------------------------------------------------------------------------
// [SECTION] Style
//-------------------------------------------------------------------------

void ApplyStyleValues(ImGuiStyle* style, GUI_STYLE_EXTRA* extra, bool recentSystem)
{
    // Either pointer may be null and its half is skipped. No colour is written here and
    // InstallTheme writes nothing but colours, so the two can run in either order.
    if (style) {
        ImGuiStyle& s = *style;
        s.Alpha = 1.0f;
        s.WindowPadding = ImVec2(8, 8);
        s.WindowRounding = 4.0f;
        s.WindowBorderSize = recentSystem ? 1.0f : 4.0f;
        s.WindowMinSize = ImVec2(32, 32);
        s.WindowTitleAlign = ImVec2(0.0f, 0.5f);
        s.ChildRounding = 0.0f;
        s.ChildBorderSize = 1.0f;
        s.PopupRounding = 0.0f;
        s.PopupBorderSize = 1.0f;
        s.FramePadding = ImVec2(0, 0);
        s.FrameRounding = 2.0f;
        s.FrameBorderSize = 0.0f;
        s.ItemSpacing = ImVec2(4, 4);
        s.ItemInnerSpacing = ImVec2(4, 4);
        s.TouchExtraPadding = ImVec2(0, 0);
        s.IndentSpacing = 22.0f;
        s.ColumnsMinSpacing = 6.0f;
        s.ScrollbarSize = 15.0f;
        s.ScrollbarRounding = 9.0f;
        s.GrabMinSize = 10.0f;
        s.GrabRounding = 4.0f;
        s.ButtonTextAlign = ImVec2(0.5f, 0.5f);
        s.DisplayWindowPadding = ImVec2(22, 22);
        s.DisplaySafeAreaPadding = ImVec2(4, 4);
        s.MouseCursorScale = 1.0f;
        s.AntiAliasedLines = true;
        s.AntiAliasedFill = true;
        // Textured line edges need a bilinear font texture; ours is sampled
        // nearest, so lines keep the geometric anti-aliasing.
        s.AntiAliasedLinesUseTex = false;
        s.CurveTessellationTol = 1.25f;
    }
    // Copied field by field: assigning the whole default object would wipe the title colours that
    // InstallTheme stores in the same structure.
    if (extra) {
        const GUI_STYLE_EXTRA defaults;
        extra->buttonPadding[0] = defaults.buttonPadding[0];
        extra->buttonPadding[1] = defaults.buttonPadding[1];
        extra->comboPadding[0] = defaults.comboPadding[0];
        extra->comboPadding[1] = defaults.comboPadding[1];
        extra->menuBarPaddingY = defaults.menuBarPaddingY;
        extra->titleBarPaddingY = defaults.titleBarPaddingY;
        extra->titleButtonsInsideBorder = 1;
        extra->checkboxKeepsPopupOpen = 1;
        extra->olderSystemFrame = recentSystem ? 0 : 1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Colour routines
//-------------------------------------------------------------------------

namespace {

// The low 8 bits of a value truncated towards zero; values far outside the
// byte range are cut first so that the conversion stays defined.
uint32_t Byte(float v)
{
    // NaN is the one value that differs from itself; it has no defined conversion to an integer.
    if (!(v == v))
        return 0;
    if (v > 1e9f)
        v = 1e9f;
    if (v < -1e9f)
        v = -1e9f;
    // Goes through a signed integer because a negative float has no defined conversion to an
    // unsigned one. The result wraps and does not saturate: 300.7 gives 300 and then 44, and -1.5
    // gives -1 and then 255.
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
}

} // namespace

// Answers 0x00RRGGBB, with red high and no opacity, unlike the palette's order. Hue 0.25 at full
// saturation and value gives h6 = 1.5, so sector 1 with V = 255 and L = 0; red is (2 - 1.5) * 255,
// cut to 127, and the result is 0x7FFF00.
uint32_t HsvToPackedRgb(float hue, float saturation, float value)
{
    const float h6 = hue * 6.0f;
    // A hue just below 0 would truncate into sector 0: every negative hue
    // gives 0, as a hue above 7/6 does.
    if (!(hue >= 0.0f) || !(h6 < 7.0f))
        return 0;
    const int sector = static_cast<int>(h6);
    const uint32_t V = Byte(value * 255.0f);
    // Derived from the already truncated V, so that the ramps below run exactly between the two
    // bytes used for the flat channels.
    const uint32_t L = Byte(static_cast<float>(V) * (1.0f - saturation));
    const float d = static_cast<float>(V) - static_cast<float>(L);
    const float l = static_cast<float>(L);
    uint32_t r, g, b;
    // In each sector from 0 to 5 one channel is V, one is L and the third moves: up from L to V in
    // even sectors, down from V to L in odd ones. Neighbouring sectors therefore meet without a
    // jump.
    switch (sector) {
    case 0: r = V; g = Byte(l + d * h6); b = L; break;
    case 1: r = Byte(l + (2.0f - h6) * d); g = V; b = L; break;
    case 2: r = L; g = V; b = Byte(l + (h6 - 2.0f) * d); break;
    case 3: r = L; g = Byte(l + (4.0f - h6) * d); b = V; break;
    case 4: r = Byte(l + (h6 - 4.0f) * d); g = L; b = V; break;
    case 5: r = V; g = L; b = Byte(l + (6.0f - h6) * d); break;
    default: r = V; g = L; b = L; break; // 6: hue 1 (up to 7/6)
    }
    return r << 16 | g << 8 | b;
}

// Bends the hue along straight segments between fixed points on a 0 to 255 scale. Hue 0.1 gives x
// = 25.5, between (5, 10) and (45, 30): 10 + 20.5 * 20 / 40 = 20.25, so the answer is about 0.079.
float RemapHue(float hue)
{
    // The first column must rise strictly: the search stops at the first point not below x, and
    // the interpolation divides by the distance between neighbours.
    static const float kPoints[][2] = {
        {0, 0}, {5, 10}, {45, 30}, {70, 50}, {94, 70}, {100, 110}, {115, 125},
        {148, 145}, {177, 160}, {179, 182}, {185, 188}, {225, 210}, {255, 250},
    };
    constexpr int kCount = static_cast<int>(sizeof(kPoints) / sizeof(kPoints[0]));
    const float x = hue * 255.0f;
    if (x > 255.0f)
        return 1.0f;
    if (!(x > 0.0f)) // below the first point (and NaN): the curve starts at 0
        return 0.0f;
    for (int i = 1; i < kCount; ++i) {
        if (x == kPoints[i][0])
            return kPoints[i][1] / 255.0f;
        if (x < kPoints[i][0]) {
            const float x0 = kPoints[i - 1][0], y0 = kPoints[i - 1][1];
            const float x1 = kPoints[i][0], y1 = kPoints[i][1];
            return (y0 + (x - x0) * (y1 - y0) / (x1 - x0)) / 255.0f;
        }
    }
    return kPoints[kCount - 1][1] / 255.0f;
}

// Spreads colours over the steps: the hue moves evenly through hueSpan, while saturation and value
// cycle in steps of 0.1. When an argument is refused, *out is left as it was, so callers should
// give it a value first.
void DistinctColour(uint32_t* out, uint32_t step, uint32_t stepCount, float hueStart, float hueSpan,
                    float saturationMin, float saturationMax, float valueMin, float valueMax)
{
    if (!out || stepCount == 0)
        return;
    // Written as negated range tests so that NaN, which fails every comparison, is refused as
    // well.
    if (!(hueStart >= 0.0f && hueStart <= 1.0f) || !(hueSpan >= -1.0f && hueSpan <= 1.0f))
        return;
    if (!(saturationMin >= 0.0f && saturationMin <= 1.0f && saturationMin <= saturationMax && saturationMax <= 1.0f))
        return;
    if (!(valueMin >= 0.0f && valueMin <= 1.0f && valueMin <= valueMax && valueMax <= 1.0f))
        return;
    // Taking away the floor on the next line wraps the hue into one turn, so a negative span or a
    // step beyond stepCount still works. Start 0.5, span 1, step 3 of 4 gives 2.25, hence 0.25
    // before the remapping.
    const float h = hueStart + static_cast<float>(step) * hueSpan / static_cast<float>(stepCount) + 1.0f;
    const float hue = RemapHue(h - std::floor(h));
    float saturation = saturationMin;
    const float sRange = saturationMax - saturationMin;
    // A range of 0.1 or less keeps the minimum, which also keeps a zero divisor away from fmod.
    // With a range of 0.5 to 0.8, step 4 adds the remainder of 0.4 by 0.3, giving about 0.6.
    if (sRange > 0.1f)
        saturation += std::fmod(0.1f * static_cast<float>(step), sRange);
    float value = valueMin;
    const float vRange = valueMax - valueMin;
    // Driven by the same step as the saturation, so with equal ranges both rise and wrap together.
    if (vRange > 0.1f)
        value += std::fmod(0.1f * static_cast<float>(step), vRange);
    *out = HsvToPackedRgb(hue, saturation, value);
}

uint32_t DistinctUiColour(uint32_t step, uint32_t stepCount, float hueStart, float hueSpan, float saturationMin,
                          float saturationMax, float valueMin, float valueMax)
{
    // Stays 0 when DistinctColour refuses its arguments, so the caller then gets opaque black,
    // 0xFF000000. An accepted 0x7FFF00 becomes 0xFF00FF7F.
    uint32_t rgb = 0;
    DistinctColour(&rgb, step, stepCount, hueStart, hueSpan, saturationMin, saturationMax, valueMin, valueMax);
    // 0x00RRGGBB to the UI's 0xAABBGGRR: OR-ing the opacity alone would show
    // red as blue and blue as red.
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// Moves each colour byte the given share of its way to 255: 0x80 at 0.5 gives 128 + 63.5 + 0.5 =
// 192, or 0xC0. An amount of 1 or more gives white.
uint32_t LightenColor(uint32_t color, float amount)
{
    // Zero, negative and NaN amounts leave the colour unchanged.
    if (!(amount > 0.0f))
        return color;
    if (amount > 1.0f)
        amount = 1.0f;
    // The opacity is carried over untouched; the loop fills just the three lower bytes, and their
    // order does not matter since all are treated alike.
    uint32_t result = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = static_cast<float>(color >> shift & 0xFF);
        const float lit = c + (255.0f - c) * amount + 0.5f;
        result |= (lit >= 255.0f ? 255u : static_cast<uint32_t>(lit)) << shift;
    }
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Mathematical constants
//-------------------------------------------------------------------------

const float kInvSqrt2f = 0.70710678f;
const double kInvSqrt2 = 0.70710678118654752;
const double kEpsilon6 = 1e-6;
// Entry i is the radians of 10^-(i+1) degrees, so entry 0 stands for a tenth of a degree. The
// factor is a float widened to double and keeps float precision; a double literal in its place
// would change the low digits of every entry.
const double kDegToRadTenths[6] = {
    static_cast<double>(0.017453293f) * 0.1,     static_cast<double>(0.017453293f) * 0.01,
    static_cast<double>(0.017453293f) * 0.001,   static_cast<double>(0.017453293f) * 0.0001,
    static_cast<double>(0.017453293f) * 0.00001, static_cast<double>(0.017453293f) * 0.000001,
};
