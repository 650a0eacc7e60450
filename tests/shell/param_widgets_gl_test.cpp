// The program's widgets rendered through the UI backend on a GL context (run
// under Xvfb): what reaches the screen for a disabled check box, a bevelled
// button, a radio button's dot, the plot's bars and a menu item's icon.
#include "gui_gl_test.h"

#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/plot_ex.h"
#include "shell/ui/ui_icons.h"
#include "shell/viewer/shader_program.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class WidgetScreenshot : public GUI_GL_TEST {
protected:
    // Two UI frames of body inside a borderless panel filling the target (the
    // first one lays the window out); the second is drawn and read back.
    void Shoot(const std::function<void()>& body)
    {
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
            ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight), ImGuiCond_Always);
            ImGui::Begin("Widgets", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            body();
            ImGui::End();
            gui.EndFrame();
        }
        DrawAndReadBack();
    }

    // Red, green and blue of the pixel at UI position (x, y), as 0x00BBGGRR.
    uint32_t Rgb(float x, float y) const { return RgbAtPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)); }

    static int Brightness(uint32_t rgb) { return int(rgb & 0xFF) + int((rgb >> 8) & 0xFF) + int((rgb >> 16) & 0xFF); }

};

} // namespace

TEST_F(WidgetScreenshot, DisabledCheckBoxShowsItsBoxAndMarkColours)
{
    int32_t on = 1, off = 0;
    ImRect first, second;
    Shoot([&] {
        CheckboxEx(nullptr, "Locked on", nullptr, &on, 0);
        first = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        CheckboxEx(nullptr, "Locked off", nullptr, &off, 0);
        second = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    const float box = first.GetHeight(); // the box is as tall as the line, and square
    struct {
        const char* name;
        float x, y;
        uint32_t rgb;
    } cases[] = {
        {"mark of the set box", first.Min.x + box / 2, first.Min.y + box / 2, kDisabledMarkColour & 0xFFFFFF},
        {"frame of the set box", first.Min.x + 1, first.Min.y + box / 2, kDisabledFrameColour & 0xFFFFFF},
        {"centre of the clear box", second.Min.x + box / 2, second.Min.y + box / 2, kDisabledFrameColour & 0xFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(c.x, c.y), c.rgb) << c.name << std::hex << ": 0x" << Rgb(c.x, c.y);
}

TEST_F(WidgetScreenshot, BevelIsLightTopLeftAndDarkBottomRight)
{
    ImRect button;
    Shoot([&] {
        DrawButton(nullptr, "Re-do votes");
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    const float midX = button.GetCenter().x, midY = button.GetCenter().y;
    // Inside the frame away from the label: the button colour.
    const int face = Brightness(Rgb(button.Min.x + 2, midY));
    EXPECT_GT(Brightness(Rgb(midX, button.Min.y)), face) << "top edge";
    EXPECT_GT(Brightness(Rgb(button.Min.x, midY)), face) << "left edge";
    EXPECT_LT(Brightness(Rgb(midX, button.Max.y - 1)), face) << "bottom edge";
    EXPECT_LT(Brightness(Rgb(button.Max.x - 1, midY)), face) << "right edge";
}

TEST_F(WidgetScreenshot, RadioButtonDotShowsOnlyWhenActive)
{
    ImRect active, inactive;
    Shoot([&] {
        RadioButton(nullptr, "Plural", 1);
        active = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        RadioButton(nullptr, "Borda", 0);
        inactive = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    const float half = active.GetHeight() / 2;
    EXPECT_EQ(Rgb(active.Min.x + half, active.Min.y + half), kThemeColors[THEME_CHECK_MARK] & 0xFFFFFF);
    EXPECT_EQ(Rgb(inactive.Min.x + half, inactive.Min.y + half), kThemeColors[THEME_FRAME_BG] & 0xFFFFFF);
}

TEST_F(WidgetScreenshot, PlotBarsRiseFromTheBottom)
{
    const float values[4] = {1, 4, 2, 3};
    ImVec2 at;
    Shoot([&] {
        at = ImGui::GetCursorScreenPos();
        PLOT_BAR_DESC_t desc;
        desc.Init();
        desc.kind = PLOT_BARS;
        desc.values = values;
        desc.count = 4;
        desc.scaleMin = 0;
        desc.scaleMax = 4;
        desc.graphWidth = 200;
        desc.graphHeight = 80;
        PlotEx(nullptr, desc);
    });
    const uint32_t bar = kThemeColors[THEME_PLOT_HISTOGRAM] & 0xFFFFFF;
    const uint32_t frame = kThemeColors[THEME_FRAME_BG] & 0xFFFFFF;
    struct {
        const char* name;
        float x, y;
        uint32_t rgb;
    } cases[] = {
        {"tall bar near the top", at.x + 75, at.y + 2, bar},
        {"short bar near the bottom", at.x + 25, at.y + 78, bar},
        {"above the short bar", at.x + 25, at.y + 40, frame},
        {"third bar at half height", at.x + 125, at.y + 42, bar},
        {"above the third bar", at.x + 125, at.y + 38, frame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(c.x, c.y), c.rgb) << c.name << std::hex << ": 0x" << Rgb(c.x, c.y);
}

// A menu item's icon reaches the screen as its picture in the text colour, in
// the icon column; the label of an item without icon lines up with the label
// of the item with one.
TEST_F(WidgetScreenshot, MenuIconIsItsPictureInTheTextColourAndLabelsLineUp)
{
    ImVec2 plainAt, iconAt;
    float fontSize = 0.0f;
    Shoot([&] {
        ImGui::PushStyleColor(ImGuiCol_Text, 0xFF0000FFu);
        fontSize = ImGui::GetFontSize();
        plainAt = ImGui::GetCursorScreenPos();
        MENU_ITEM_DESC_t plain;
        plain.label = "Add parent";
        MenuItemFromDesc(nullptr, plain);
        iconAt = ImGui::GetCursorScreenPos();
        MENU_ITEM_DESC_t item;
        item.label = "Add link";
        item.icon = UiIconMenuCallback;
        item.iconUser = UI_ICON_LINK;
        MenuItemFromDesc(nullptr, item);
        ImGui::PopStyleColor();
    });
    EXPECT_NE(KeepScreenshot("shell", "menu_icon.png"), "");
    const uint32_t background = Rgb(kWidth / 2.0f, kHeight - 10.0f); // the panel, below the items
    const int x0 = static_cast<int>(iconAt.x);
    const int y0 = static_cast<int>(iconAt.y) + std::max(0, static_cast<int>((fontSize - UI_ICON_PIXELS) / 2));
    const char* const* rows = UiIconRows(UI_ICON_LINK);
    ASSERT_NE(rows, nullptr);
    // Channel tolerance 8: the picture is sampled texel for texel.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    int wrong = 0;
    for (int y = 0; y < UI_ICON_PIXELS; ++y)
        for (int x = 0; x < UI_ICON_PIXELS; ++x) {
            const uint32_t expected = rows[y][x] == '#' ? 0x0000FFu : background;
            const uint32_t seen = RgbAtPixel(x0 + x, y0 + y);
            if (!near(seen, expected)) {
                ++wrong;
                ADD_FAILURE() << "icon pixel (" << x << ", " << y << "): 0x" << std::hex << seen << " not 0x" << expected;
            }
            if (wrong > 5)
                return;
        }
    // The first pixel of each label: the same column for both items, right of
    // the icon.
    auto firstTextColumn = [&](ImVec2 at) {
        for (int x = static_cast<int>(at.x); x < kWidth; ++x)
            for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + fontSize); ++y)
                if (RgbAtPixel(x, y) != background)
                    return x;
        return -1;
    };
    const int plainLabel = firstTextColumn(plainAt);
    const int iconLabel = firstTextColumn(ImVec2(iconAt.x + UI_ICON_PIXELS, iconAt.y));
    ASSERT_GE(plainLabel, 0);
    EXPECT_EQ(plainLabel, iconLabel);
    EXPECT_GT(plainLabel, x0 + UI_ICON_PIXELS) << "the labels start right of the icon column";
}
