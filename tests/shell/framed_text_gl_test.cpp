// Text in framed widgets on a GL context (run under Xvfb): a menu of the menu
// bar, a button, a text box and a collapsing header whose labels have the
// descenders of g, p, q and y show every row of their ink inside their frame,
// as many rows as the same label drawn with no clipping at all, in the
// program's style (no frame padding) with the library's default font and the
// memory viewer's font at its two sizes.
#include "gui_gl_test.h"

#include "shell/ui/gui_font.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstring>
#include <string>

namespace {

class FramedText : public GUI_GL_TEST_SIZED<400, 400> {
protected:
    // The rows (top and bottom, UI coordinates) holding ink (any green) in
    // columns x0 .. x1 - 1 and rows y0 .. y1 - 1; top > bottom when none.
    void InkRows(int x0, int x1, int y0, int y1, int* top, int* bottom) const
    {
        *top = y1;
        *bottom = y0 - 1;
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x)
                if ((RgbAtPixel(x, y) >> 8) & 0xFF) {
                    *top = std::min(*top, y);
                    *bottom = std::max(*bottom, y);
                }
    }
};

struct FRAMED {
    const char* kind;
    const char* label;
    ImRect frame;
    ImVec2 reference; // where the label is drawn unclipped
};

TEST_F(FramedText, DescendersShowWholeInsideTheFrame)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path, sizeof(path)));
    struct {
        const char* name;
        float memoryFontSize; // 0: the context's default font
    } fonts[] = {{"default font", 0.0f}, {"memory font 9 px", 9.0f}, {"memory font 13 px", 13.0f}};
    for (const auto& f : fonts) {
        ImFont* font = f.memoryFontSize > 0.0f ? GetOrLoadFont(path, gui.context, f.memoryFontSize, &device) : nullptr;
        if (f.memoryFontSize > 0.0f) {
            ASSERT_NE(font, nullptr) << f.name;
        }
        FRAMED items[] = {
            {"menu", "gypsy", {}, {10, 230}},
            {"button", "Typing query", {}, {10, 270}},
            {"text box", "gyp quay", {}, {10, 310}},
            {"collapsing header", "Grouping qy", {}, {10, 350}},
        };
        char text[32];
        std::strcpy(text, items[2].label);
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
            ImGuiStyle& style = ImGui::GetStyle();
            const ImGuiStyle kept = style;
            // Ink is green; nothing else has any.
            for (ImVec4& colour : style.Colors)
                colour = ImVec4(0.25f, 0.0f, 0.3f, 1.0f);
            style.Colors[ImGuiCol_WindowBg] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
            style.Colors[ImGuiCol_Text] = ImVec4(0.0f, 1.0f, 0.0f, 1.0f);
            if (font)
                ImGui::PushFont(font);
            ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(kWidth, 210), ImGuiCond_Always);
            ImGui::Begin("Framed", nullptr,
                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_MenuBar);
            if (ImGui::BeginMenuBar()) {
                if (ImGui::BeginMenu(items[0].label))
                    ImGui::EndMenu();
                items[0].frame = ImGui::GetCurrentWindow()->MenuBarRect();
                ImGui::EndMenuBar();
            }
            // Widgets kept apart: the rows looked at around one hold no other.
            ImGui::Dummy(ImVec2(0, 16));
            ImGui::Button(items[1].label);
            items[1].frame = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::Dummy(ImVec2(0, 16));
            ImGui::SetNextItemWidth(150);
            ImGui::InputText("##box", text, sizeof text);
            items[2].frame = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::Dummy(ImVec2(0, 16));
            ImGui::CollapsingHeader(items[3].label);
            items[3].frame = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::End();
            // The same labels below the window, with no clip rectangle.
            ImDrawList* list = ImGui::GetForegroundDrawList();
            ImFont* drawn = font ? font : ImGui::GetFont();
            list->PushTextureID(drawn->ContainerAtlas->TexID);
            for (const FRAMED& item : items)
                list->AddText(drawn, drawn->FontSize, item.reference, 0xFF00FF00u, item.label);
            list->PopTextureID();
            if (font)
                ImGui::PopFont();
            style = kept;
            gui.EndFrame();
        }
        DrawAndReadBack();
        KeepScreenshot("framed_text", (std::string(f.name) + ".png").c_str());
        for (const FRAMED& item : items) {
            const float width = ImGui::CalcTextSize(item.label).x; // the context's font: a generous width
            int refTop, refBottom;
            InkRows(static_cast<int>(item.reference.x), static_cast<int>(item.reference.x + 4 * width + 40),
                    static_cast<int>(item.reference.y) - 8, static_cast<int>(item.reference.y) + 32, &refTop,
                    &refBottom);
            ASSERT_LE(refTop, refBottom) << f.name << ", " << item.kind << ": the unclipped label shows";
            // Rows above and below the frame are looked at too: ink there is
            // text drawn outside its frame.
            const int frameTop = static_cast<int>(item.frame.Min.y), frameBottom = static_cast<int>(item.frame.Max.y);
            int top, bottom;
            InkRows(static_cast<int>(item.frame.Min.x), static_cast<int>(item.frame.Max.x), frameTop - 8,
                    frameBottom + 8, &top, &bottom);
            EXPECT_LT(frameBottom - frameTop, 40) << f.name << ", " << item.kind << ": the frame is one line";
            ASSERT_LE(top, bottom) << f.name << ", " << item.kind << ": the label shows";
            EXPECT_GE(top, frameTop) << f.name << ", " << item.kind;
            EXPECT_LT(bottom, frameBottom) << f.name << ", " << item.kind << ": ink under the frame";
            EXPECT_GE(bottom - top, refBottom - refTop)
                << f.name << ", " << item.kind << ": rows of the label are cut (frame " << item.frame.Min.y << " to "
                << item.frame.Max.y << ", ink " << top << " to " << bottom << ", unclipped " << refBottom - refTop + 1
                << " rows)";
        }
    }
}

} // namespace
