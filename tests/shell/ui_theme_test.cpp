// Palette, theme and style: the colour routines by tables, the palette's
// bytes, the theme's slots in the library's numbering, the style values and
// the global alpha of theme colours.
#include "shell/ui/gui_backend.h"
#include "shell/ui/ui_theme.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the UI colour and style routines against tables of worked values, mostly without a UI
// context. Two colour layouts meet here: HsvToPackedRgb and DistinctColour give 0x00RRGGBB, while
// palette, theme and DistinctUiColour values keep red in the low byte and alpha in the high one.
// DistinctColour's results are checked by way of RemapHue and HsvToPackedRgb, so a fault in either
// of those shows up in its test too. InstallTheme and ApplyStyleValues write into a library style
// plus an extra block for what the library has no field for, and GetThemeColor reads from the
// current context.
TEST(UiTheme, HsvToPackedRgbBySector)
{
    // The sector is the whole part of hue times 6. Hue 0.1 gives 0.6, so sector 0 with fraction
    // 0.6: at saturation 0.5 and value 0.8, red is 0.8 (204, CC), green 0.8 * (1 - 0.5 * 0.4) =
    // 0.64 (A3) and blue 0.4 (66). Channels are cut, not rounded: 127.5 becomes 7F. Sector 6 does
    // not repeat sector 0: at hue 1.1 green stays level with blue at 7F instead of rising.
    struct {
        const char* name;
        float h, s, v;
        uint32_t rgb;
    } cases[] = {
        {"white (no saturation)", 0.0f, 0.0f, 1.0f, 0x00FFFFFFu},
        {"black (no value)", 0.3f, 1.0f, 0.0f, 0x00000000u},
        {"red at hue 0", 0.0f, 1.0f, 1.0f, 0x00FF0000u},
        {"sector 0 rising green", 0.1f, 0.5f, 0.8f, 0x00CCA366u},
        {"sector 1 falling red", 0.25f, 1.0f, 1.0f, 0x007FFF00u},
        {"sector 2 at its start: green", 1.0f / 3.0f, 1.0f, 1.0f, 0x0000FF00u},
        {"sector 3 at its start: cyan", 0.5f, 1.0f, 1.0f, 0x0000FFFFu},
        {"sector 4 at its start: blue", 2.0f / 3.0f, 1.0f, 1.0f, 0x000000FFu},
        {"sector 5 falling blue", 0.9f, 1.0f, 1.0f, 0x00FF0099u},
        {"hue 1 is sector 6", 1.0f, 1.0f, 1.0f, 0x00FF0000u},
        {"sector 6 up to 7/6", 1.1f, 0.5f, 1.0f, 0x00FF7F7Fu},
        {"hue above 7/6 gives 0", 1.2f, 1.0f, 1.0f, 0u},
        {"a negative hue gives 0", -0.01f, 1.0f, 1.0f, 0u},
        {"NaN hue gives 0", std::nanf(""), 1.0f, 1.0f, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HsvToPackedRgb(c.h, c.s, c.v), c.rgb) << c.name;
}

TEST(UiTheme, RemapHueFollowsItsPoints)
{
    // Hues are written as n/255 to match the points of the curve, which is linear between them.
    // For 60, between (45, 30) and (70, 50), the result is 30 + 15 * 20 / 25 = 42. The curve ends
    // at 250/255 for hue 1, yet anything above 1 answers 1, so there is a jump just past the end.
    struct {
        const char* name;
        float hue;
        float expected;
    } cases[] = {
        {"0 maps to 0", 0.0f, 0.0f},
        {"1.0 maps to 250/255", 1.0f, 250.0f / 255.0f},
        {"a point's x returns its y", 100.0f / 255.0f, 110.0f / 255.0f},
        {"another point", 179.0f / 255.0f, 182.0f / 255.0f},
        {"halfway on the first segment", 2.5f / 255.0f, 5.0f / 255.0f},
        {"between (45, 30) and (70, 50)", 60.0f / 255.0f, 42.0f / 255.0f},
        {"on the steep segment", 178.0f / 255.0f, 171.0f / 255.0f},
        {"above 1 answers 1", 1.5f, 1.0f},
        {"below 0 stays at the start", -0.5f, 0.0f},
    };
    // The interpolation is done in floats, so the results are compared with a small tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR(RemapHue(c.hue), c.expected, 1e-5f) << c.name;
}

TEST(UiTheme, DistinctColourRefusesBadArgumentsAndStepsItsRanges)
{
    // A packed colour here has a zero top byte, so this marker cannot be mistaken for a computed
    // one.
    constexpr uint32_t kUntouched = 0xDEADBEEFu;
    // Each row spoils one condition and keeps the rest acceptable, so a refusal can be traced to
    // that condition. Refusing means leaving the output as it was; there is no return value to
    // test.
    struct {
        const char* name;
        uint32_t count;
        float hueStart, hueSpan, sMin, sMax, vMin, vMax;
    } refused[] = {
        {"no steps", 0, 0.42f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f},
        {"hue start above 1", 5, 1.5f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f},
        {"hue start below 0", 5, -0.1f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f},
        {"hue span below -1", 5, 0.42f, -2.0f, 0.9f, 0.9f, 0.8f, 0.8f},
        {"saturation minimum above maximum", 5, 0.42f, 1.0f, 0.9f, 0.5f, 0.8f, 0.8f},
        {"saturation maximum above 1", 5, 0.42f, 1.0f, 0.5f, 1.5f, 0.8f, 0.8f},
        {"value minimum below 0", 5, 0.42f, 1.0f, 0.9f, 0.9f, -0.2f, 0.8f},
        {"value maximum above 1", 5, 0.42f, 1.0f, 0.9f, 0.9f, 0.2f, 1.2f},
    };
    for (const auto& c : refused) {
        uint32_t out = kUntouched;
        DistinctColour(&out, 1, c.count, c.hueStart, c.hueSpan, c.sMin, c.sMax, c.vMin, c.vMax);
        EXPECT_EQ(out, kUntouched) << c.name;
    }
    // The panels' series: saturation and value fixed, the hue walks the circle.
    for (uint32_t step = 0; step < 6; ++step) {
        uint32_t out = kUntouched;
        DistinctColour(&out, step, 6, 0.42f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f);
        // Step 4 gives 0.42 + 0.667 + 1 = 2.087, and dropping the whole part leaves 0.087. The
        // division is by the count, not the count less one, so with a span of 1 step 5 does not
        // land on step 0's hue again.
        const float h = 0.42f + static_cast<float>(step) / 6.0f + 1.0f;
        EXPECT_EQ(out, HsvToPackedRgb(RemapHue(h - std::floor(h)), 0.9f, 0.8f)) << "step " << step;
    }
    // A range wider than 0.1 steps by 0.1 per step, wrapping inside the range.
    struct {
        // The saturation range 0.2 to 0.8 is 0.6 wide. Step 2 gives 0.2 + 0.2 = 0.4; step 7 moves
        // 0.7, which wraps to 0.1 and gives 0.3.
        uint32_t step;
        float saturation;
    } stepped[] = {{0, 0.2f}, {2, 0.4f}, {7, 0.3f}};
    for (const auto& c : stepped) {
        uint32_t out = kUntouched;
        DistinctColour(&out, c.step, 10, 0.0f, 0.5f, 0.2f, 0.8f, 0.7f, 0.7f);
        // The hue still moves by span over count: step 7 is at 7 * 0.5 / 10 = 0.35.
        const float h = static_cast<float>(c.step) * 0.5f / 10.0f + 1.0f;
        EXPECT_EQ(out, HsvToPackedRgb(RemapHue(h - std::floor(h)), c.saturation, 0.7f)) << "step " << c.step;
    }
    // As a UI colour the red and blue bytes trade places and it is opaque.
    uint32_t rgb = 0;
    DistinctColour(&rgb, 2, 6, 0.42f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f);
    const uint32_t ui = DistinctUiColour(2, 6, 0.42f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f);
    // Shifts bind tighter than &, so the right side is (rgb >> 16) & 0xFF, the red byte of
    // 0x00RRGGBB.
    EXPECT_EQ(ui & 0xFF, rgb >> 16 & 0xFF) << "red in the low byte";
    EXPECT_EQ(ui >> 16 & 0xFF, rgb & 0xFF) << "blue in the third byte";
    EXPECT_EQ(ui >> 8 & 0xFF, rgb >> 8 & 0xFF);
    EXPECT_EQ(ui >> 24, 0xFFu);
}

TEST(UiTheme, PaletteBytesAreTheirRgba)
{
    // The expected channels are listed in decimal and compared byte by byte, red lowest.
    // COLOR_DEEP_SKY, with 0, 77, 255, 255, is therefore 0xFFFF4D00; its unequal red and blue
    // would expose a swapped order.
    struct {
        const char* name;
        uint32_t color;
        uint8_t r, g, b, a;
    } cases[] = {
        {"COLOR_DARK_GREY", COLOR_DARK_GREY, 26, 26, 26, 255},
        {"COLOR_SHADOW", COLOR_SHADOW, 102, 102, 102, 77},
        {"COLOR_GREY", COLOR_GREY, 128, 128, 128, 255},
        {"COLOR_LIGHT_GREY", COLOR_LIGHT_GREY, 204, 204, 204, 255},
        {"COLOR_WHITE", COLOR_WHITE, 255, 255, 255, 255},
        {"COLOR_LIGHT_BLUE", COLOR_LIGHT_BLUE, 204, 204, 255, 255},
        {"COLOR_SOFT_BLUE", COLOR_SOFT_BLUE, 128, 128, 255, 255},
        {"COLOR_BLUE", COLOR_BLUE, 0, 0, 255, 255},
        {"COLOR_DEEP_SKY", COLOR_DEEP_SKY, 0, 77, 255, 255},
        {"COLOR_AZURE", COLOR_AZURE, 0, 128, 255, 255},
        {"COLOR_CYAN", COLOR_CYAN, 0, 255, 255, 255},
        {"COLOR_GREEN", COLOR_GREEN, 0, 255, 0, 255},
        {"COLOR_LIGHT_GREEN", COLOR_LIGHT_GREEN, 51, 255, 51, 255},
        {"COLOR_PALE_GREEN", COLOR_PALE_GREEN, 238, 255, 238, 238},
        {"COLOR_LIME", COLOR_LIME, 178, 255, 0, 255},
        {"COLOR_YELLOW", COLOR_YELLOW, 255, 255, 0, 255},
        {"COLOR_PALE_YELLOW", COLOR_PALE_YELLOW, 255, 238, 170, 238},
        {"COLOR_ORANGE", COLOR_ORANGE, 255, 178, 51, 255},
        {"COLOR_SCARLET", COLOR_SCARLET, 255, 77, 51, 255},
        {"COLOR_RED", COLOR_RED, 255, 0, 0, 255},
        {"COLOR_MAGENTA", COLOR_MAGENTA, 255, 0, 255, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color & 0xFF, c.r) << c.name;
        EXPECT_EQ(c.color >> 8 & 0xFF, c.g) << c.name;
        EXPECT_EQ(c.color >> 16 & 0xFF, c.b) << c.name;
        EXPECT_EQ(c.color >> 24, c.a) << c.name;
    }
}

TEST(UiTheme, SlotsLandOnTheLibrarysColoursByRole)
{
    ImGuiStyle style;
    // Taken before InstallTheme so that the two entries it must not touch can be compared byte for
    // byte afterwards.
    const ImVec4 collapsedBefore = style.Colors[ImGuiCol_TitleBgCollapsed];
    const ImVec4 tableBefore = style.Colors[ImGuiCol_TableRowBg];
    GUI_STYLE_EXTRA extra;
    // Cleared first, so the opaque black expected at the end must have been written by
    // InstallTheme.
    extra.titleTextColor = 0;
    InstallTheme(&style, &extra);
    // Slot numbers and library numbers drift apart: three program slots with no library colour
    // come before the menu bar, and the library has table colours that the theme lacks. The rows
    // sit on both sides of those gaps, where a wrong offset would show.
    struct {
        const char* name;
        int32_t slot;
        int col;
        uint32_t color;
    } cases[] = {
        {"Text", THEME_TEXT, ImGuiCol_Text, 0xFFCFCFCFu},
        {"WindowBg", THEME_WINDOW_BG, ImGuiCol_WindowBg, 0xFF464646u},
        {"FrameBg", THEME_FRAME_BG, ImGuiCol_FrameBg, 0xFF232323u},
        {"TitleBgActive", THEME_TITLE_BG_ACTIVE, ImGuiCol_TitleBgActive, 0xFF757575u},
        {"MenuBarBg after the three program slots", THEME_MENU_BAR_BG, ImGuiCol_MenuBarBg, 0xFF464646u},
        {"ScrollbarGrabActive", THEME_SCROLLBAR_GRAB_ACTIVE, ImGuiCol_ScrollbarGrabActive, 0xFFCCCCCCu},
        {"Button", THEME_BUTTON, ImGuiCol_Button, 0xFF585858u},
        {"HeaderActive", THEME_HEADER_ACTIVE, ImGuiCol_HeaderActive, 0x80B89269u},
        {"ResizeGripActive", THEME_RESIZE_GRIP_ACTIVE, ImGuiCol_ResizeGripActive, 0xE5FFFFFFu},
        {"program colour 36 on the first tab colour", THEME_PROGRAM_36, ImGuiCol_Tab, 0xFF585858u},
        {"program colour 40 on the last tab colour", THEME_PROGRAM_40, ImGuiCol_TabUnfocusedActive, 0xFF6B4222u},
        {"PlotLines after the five program slots", THEME_PLOT_LINES, ImGuiCol_PlotLines, 0xFFFFFFFFu},
        {"PlotHistogramHovered", THEME_PLOT_HISTOGRAM_HOVERED, ImGuiCol_PlotHistogramHovered, 0xFF00FF99u},
        {"TextSelectedBg past the table colours", THEME_TEXT_SELECTED_BG, ImGuiCol_TextSelectedBg, 0xFFFF0000u},
        {"ModalWindowDimBg, the last slot", THEME_MODAL_WINDOW_DIM_BG, ImGuiCol_ModalWindowDimBg, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThemeSlotToLibraryColor(c.slot), c.col) << c.name;
        // The style keeps colours as four floats, so each is packed back to bytes before
        // comparing.
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[c.col]), c.color) << c.name;
    }
    // The casts give the list a single element type. -1 and THEME_SLOT_COUNT are the values just
    // outside the valid range.
    for (int32_t slot : {int32_t(THEME_TITLE_BAR_A), int32_t(THEME_TITLE_BAR_B), int32_t(THEME_TITLE_TEXT), -1,
                         int32_t(THEME_SLOT_COUNT)})
        EXPECT_EQ(ThemeSlotToLibraryColor(slot), -1) << "slot " << slot << " has no library colour";
    EXPECT_EQ(std::memcmp(&style.Colors[ImGuiCol_TitleBgCollapsed], &collapsedBefore, sizeof(ImVec4)), 0)
        << "slot 12 is left to the library";
    EXPECT_EQ(std::memcmp(&style.Colors[ImGuiCol_TableRowBg], &tableBefore, sizeof(ImVec4)), 0)
        << "the library's own table colours are kept";
    EXPECT_EQ(extra.titleBarColors[0], 0x80808080u);
    EXPECT_EQ(extra.titleBarColors[1], 0x80A0A0A0u);
    EXPECT_EQ(extra.titleTextColor, 0xFF000000u);
}

TEST(UiTheme, StyleValuesFollowTheSystemAge)
{
    // Only the border and the older-system flag depend on the age; the other values checked below
    // must be the same in both rows.
    struct {
        const char* name;
        bool recent;
        float border;
        int32_t olderFrame;
    } cases[] = {{"recent system", true, 1.0f, 0}, {"older system", false, 4.0f, 1}};
    for (const auto& c : cases) {
        ImGuiStyle style;
        GUI_STYLE_EXTRA extra;
        // Starts from the opposite value, so the 1 expected below has to come from
        // ApplyStyleValues.
        extra.checkboxKeepsPopupOpen = 0;
        ApplyStyleValues(&style, &extra, c.recent);
        EXPECT_EQ(style.WindowBorderSize, c.border) << c.name;
        EXPECT_EQ(extra.olderSystemFrame, c.olderFrame) << c.name;
        EXPECT_EQ(extra.checkboxKeepsPopupOpen, 1) << c.name;
        EXPECT_EQ(style.FramePadding.x, 0.0f) << c.name;
        EXPECT_EQ(style.FramePadding.y, 0.0f) << c.name;
        EXPECT_EQ(style.ItemSpacing.x, 4.0f) << c.name;
        EXPECT_EQ(style.WindowRounding, 4.0f) << c.name;
        EXPECT_EQ(style.FrameRounding, 2.0f) << c.name;
        EXPECT_EQ(style.IndentSpacing, 22.0f) << c.name;
        EXPECT_EQ(style.ScrollbarSize, 15.0f) << c.name;
        EXPECT_EQ(style.CurveTessellationTol, 1.25f) << c.name;
        EXPECT_EQ(style.DisplayWindowPadding.x, 22.0f) << c.name;
        EXPECT_FALSE(style.AntiAliasedLinesUseTex) << c.name << ": the font texture is sampled nearest";
        EXPECT_EQ(extra.buttonPadding[0], 4.0f) << c.name;
        EXPECT_EQ(extra.buttonPadding[1], 3.0f) << c.name;
        EXPECT_EQ(extra.menuBarPaddingY, 1.0f) << c.name;
    }
}

TEST(UiTheme, ThemeColoursCarryTheGlobalAlpha)
{
    // Only the top byte is scaled: 0x40 is 64, and half of it is 32, or 0x20. The result is held
    // within 0 to 255, so 192 * 2 = 384 becomes FF and a negative factor gives 00.
    struct {
        const char* name;
        uint32_t color;
        float alpha;
        uint32_t expected;
    } cases[] = {
        {"alpha 0x40 at 0.5", 0x40CFCFCFu, 0.5f, 0x20CFCFCFu},
        {"opaque at 1", 0xFF464646u, 1.0f, 0xFF464646u},
        {"clamped to 255", 0xC0000000u, 2.0f, 0xFF000000u},
        {"0 global alpha", 0xFF123456u, 0.0f, 0x00123456u},
        {"negative global alpha", 0xFF123456u, -1.0f, 0x00123456u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleColorAlpha(c.color, c.alpha), c.expected) << c.name;

    // Needs to run while no context is current, so it comes before the GUI is made; an earlier
    // test that left its own context current would upset it.
    EXPECT_EQ(GetThemeColor(THEME_TEXT), 0u) << "no context, no colour";
    GUI gui;
    ASSERT_TRUE(gui.CreateContext());
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui.context);
    // No theme is installed by hand here: the colours read below are already in place after
    // CreateContext. Halving the alpha makes the scaling visible.
    ImGui::GetStyle().Alpha = 0.5f;
    EXPECT_EQ(GetThemeColor(THEME_TEXT_DISABLED), 0x20CFCFCFu) << "a library slot";
    // Half of 255 is 127.5, which comes out as 0x80, so the alpha is rounded to nearest, unlike
    // the channels of HsvToPackedRgb.
    EXPECT_EQ(GetThemeColor(THEME_TITLE_TEXT), 0x80000000u) << "a program slot";
    EXPECT_EQ(GetThemeColor(THEME_TITLE_BAR_A), 0x40808080u);
    EXPECT_EQ(GetThemeColor(THEME_SLOT_COUNT), 0u);
    ASSERT_NE(GetGuiStyleExtra(), nullptr);
    // The stored colour keeps its full alpha of 0x80 although the global alpha is 0.5: scaling
    // happens on reading and does not alter the theme.
    EXPECT_EQ(GetGuiStyleExtra()->titleBarColors[1], 0x80A0A0A0u);
    ImGui::SetCurrentContext(previous);
}

TEST(UiTheme, LightenMovesTowardsWhiteAndKeepsAlpha)
{
    // Each colour channel moves by amount times its distance to 255. From black, 0.33 * 255 =
    // 84.15 gives 84, or 0x54, in all three, while the top byte stays as it was. An amount of 5
    // acts as 1 and gives plain white instead of overflowing the channels.
    struct {
        const char* name;
        uint32_t color;
        float amount;
        uint32_t expected;
    } cases[] = {
        {"nothing", 0x80585858u, 0.0f, 0x80585858u},
        {"all the way", 0x80585858u, 1.0f, 0x80FFFFFFu},
        {"a third of black", 0xFF000000u, 0.33f, 0xFF545454u},
        {"amount cut to 1", 0x10204060u, 5.0f, 0x10FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LightenColor(c.color, c.amount), c.expected) << c.name;
}

} // namespace
