// Escape and the UI's open popups: an Escape closes the innermost open menu,
// combo list or popup at the next frame and is the UI's; with none open (or
// only a modal window, which takes its own keys), or with each already being
// closed by an earlier Escape, it is left to the window.
#include "gui_backend_fixture.h"

#include "imgui_internal.h"

#include <string>
#include <vector>

namespace {

class EscapePopup : public GUI_BACKEND_TEST {
protected:
    // One frame that keeps the popups of `open` open (outermost first; a
    // name starting with '!' is a modal window) and returns the names of
    // those still open at its end.
    std::vector<std::string> Frame(const std::vector<std::string>& open, bool openNow)
    {
        EXPECT_TRUE(gui.NewFrame(input, 640, 480));
        ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
        std::vector<std::string> shown;
        size_t depth = 0;
        for (; depth < open.size(); ++depth) {
            const std::string& name = open[depth];
            const bool modal = name[0] == '!';
            if (openNow)
                ImGui::OpenPopup(name.c_str());
            const bool begun = modal ? ImGui::BeginPopupModal(name.c_str()) : ImGui::BeginPopup(name.c_str());
            if (!begun)
                break;
            shown.push_back(name);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            ImGui::EndPopup();
        ImGui::End();
        gui.EndFrame();
        return shown;
    }
};

TEST_F(EscapePopup, ClosesTheInnermostFirst)
{
    struct Case {
        const char* label;
        std::vector<std::string> open;
        std::vector<bool> escapes;        // what each Escape, sent before the next frame, answers
        std::vector<std::string> after;   // what is open after that frame
    } cases[] = {
        {"nothing open", {}, {false}, {}},
        {"a combo's list", {"list"}, {true}, {}},
        {"a menu and its submenu", {"menu", "submenu"}, {true}, {"menu"}},
        {"two Escapes, two popups", {"menu", "submenu"}, {true, true}, {}},
        {"two Escapes, one popup", {"options"}, {true, false}, {}},
        {"a modal window", {"!modal"}, {false}, {"!modal"}},
        {"a popup over a modal window", {"!modal", "options"}, {true, false}, {"!modal"}},
    };
    for (const Case& c : cases) {
        Frame(c.open, true);
        ASSERT_EQ(Frame(c.open, false), c.open) << c.label << ": the popups are open";
        for (size_t i = 0; i < c.escapes.size(); ++i)
            EXPECT_EQ(gui.CloseInnermostPopup(), c.escapes[i]) << c.label << ", Escape " << i + 1;
        EXPECT_EQ(Frame(c.open, false), c.after) << c.label;
        EXPECT_EQ(Frame(c.open, false), c.after) << c.label << ", a frame later";
        // Nothing is left for the next case.
        ImGui::SetCurrentContext(gui.context);
        if (gui.context->OpenPopupStack.Size > 0)
            ImGui::ClosePopupToLevel(0, false);
        Frame({}, false);
    }
}

} // namespace
